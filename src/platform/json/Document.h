#pragma once
// Loosely typed JSON documents for code that reads values by key rather than
// mapping a record (remote configuration values, ad counters, web replies).
// Pulls in nlohmann/json: include from .cpp files only.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace plexo::json {

// Deeper nesting than this is refused before parsing: the parser recurses per
// level and outside text must not be able to exhaust the stack.
inline constexpr int kMaxDepth = 200;

// Parses outside text without throwing. On failure out is null and *error (if
// given) holds a readable reason such as "not JSON: syntax error at byte 7 ...".
bool ParseDocument(std::string_view text, nlohmann::json& out, std::string* error = nullptr);

// Compact text of a document; never throws (invalid UTF-8 is replaced).
std::string DumpDocument(const nlohmann::json& doc);
std::string DumpDocument(const nlohmann::ordered_json& doc);

}  // namespace plexo::json
