#pragma once
// Puts events into SDL's own queue as the desktop or a phone would send them,
// so a script can check the window's whole path (SDL queue, EventTranslator,
// the game) in a live window. Points are the engine's: pixels of a drawable
// of drawableW x drawableH, origin at the BOTTOM-LEFT corner.
#include <string>

namespace plexo::app {

enum class InjectPhase { Down, Move, Up };

// Escape, back, backspace, return / enter; false for another name.
bool InjectKey(const std::string& name);
// UTF-8 text as the keyboard types it (split into SDL's event-sized pieces).
void InjectText(const std::string& text);
// A finger of the touch screen, plus the mouse event SDL makes up from it
// (SDL_TOUCH_MOUSEID), which the window must not count a second time.
void InjectTouch(InjectPhase phase, float x, float y, long long finger, int drawableW, int drawableH);
// The real mouse, button 0.
void InjectMouse(InjectPhase phase, float x, float y, int drawableW, int drawableH);
// focus-lost, focus-gained, minimize, restore, hide, show, close (the
// window's close button: SDL_QUIT); false for another name.
bool InjectWindowEvent(const std::string& name);

}  // namespace plexo::app
