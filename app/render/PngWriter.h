#pragma once
// PNG pictures of what the window shows (8-bit RGBA, no interlace).
#include <cstdint>
#include <string>
#include <vector>

namespace plexo::app {

// rgba holds width × height pixels, top row first. Returns the file bytes.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height);

// Writes through a temporary file and a rename, so a reader never sees half
// a picture. Returns false (and says why in error) when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error);

// Reads back the PNGs EncodePng writes (8-bit RGBA, filters of any kind); for
// tests and the picture checks. Returns false on anything else.
bool DecodePng(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba);

}  // namespace plexo::app
