#pragma once
// SHA-256 of a byte string, as 64 lower-case hex digits (for the manifest).
#include <string>
#include <string_view>

namespace plexo::levels {
std::string Sha256Hex(std::string_view data);
}
