#pragma once
// The real game as a frame source: boots the game's scenes, feeds them the
// window's input and application events, and reads their objects into the
// draw list each frame.
#include <memory>
#include <string>

#include "app/core/FrameSource.h"
#include "app/core/Options.h"

namespace plexo::app {

class AudioDevice;

// Returns nothing, with a message in error, when the game cannot start.
std::unique_ptr<FrameSource> MakeGameSource(const Options& options, AudioDevice* audio, std::string* error);

}  // namespace plexo::app
