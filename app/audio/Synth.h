#pragma once
// The game's short sound clips, synthesised at start-up so no sound files
// need shipping: each clip name maps to a little recipe of tones and noise.
#include <cstdint>
#include <string>
#include <vector>

namespace plexo::app {

constexpr int kSynthRate = 44100;

// Mono 16-bit PCM at kSynthRate. Known names (PickPin, CollectVora, Click,
// Win, Lose, Coin, Cut, Unlock, Shuffle, Freeze, RefusedDrop, Error,
// Music) get their own
// recipe; any other name a soft blip pitched from the name, so a new clip
// still sounds and always the same.
std::vector<int16_t> SynthesiseClip(const std::string& name);

}  // namespace plexo::app
