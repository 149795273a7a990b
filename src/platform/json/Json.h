#pragma once
// Plain records <-> JSON text, by field name. This header is light on purpose:
// record headers and their users include it; the mapping itself is written once
// per record type with PLEXO_JSON_RECORD (JsonRecord.h) in a .cpp file, which
// also instantiates the three functions below for that type.
//
// Reading rules:
// - member names equal field names exactly (case-sensitive);
// - a member absent from the text leaves the field at the value a new record has;
// - members the record does not know are ignored;
// - nested records and std::vector of records or values map recursively;
// - a text that does not map (not JSON, not an object, a member of the wrong
//   kind, a number that does not fit the field) yields the new record as a
//   whole: the game never runs on half a record.
// Writing: members in declaration order, compact, nested records as objects.
#include <string>
#include <string_view>

namespace plexo::json {

// Maps text onto a new record. On failure out = T{} and *error (if given) says
// where and why, e.g. "scissorItem.Numb: expected an integer, got string".
template <class T>
bool TryFromJson(std::string_view text, T& out, std::string* error = nullptr);

// The mapped record, or the new record when the text does not map.
template <class T>
T FromJson(std::string_view text);

// The record's JSON text. Never throws; invalid UTF-8 in strings is replaced.
template <class T>
std::string ToJson(const T& value);

namespace detail {
struct ReadNode;
struct WriteNode;
struct ReadError;
}  // namespace detail

}  // namespace plexo::json

// Declares the mapping functions of a record type whose PLEXO_JSON_RECORD line
// lives in another .cpp file, so that records holding it (as a field or in a
// std::vector) map it too. Use at global scope with the fully qualified type,
// e.g. after the record's namespace in its header:
//     namespace plexo { struct ItemModule { int32_t Numb = 0; bool isLock = false; }; }
//     PLEXO_JSON_DECLARE(plexo::ItemModule)
#define PLEXO_JSON_DECLARE(Type)                                                                          \
    namespace plexo::json::detail {                                                                       \
    bool ReadRecord(const ::plexo::json::detail::ReadNode& node, Type& out, ::plexo::json::detail::ReadError& err); \
    void WriteRecord(::plexo::json::detail::WriteNode& node, const Type& value);                          \
    }                                                                                                     \
    static_assert(true, "")
