#pragma once
// Kept only for the services records that still include it; new code maps
// records with PLEXO_JSON_RECORD (platform/json/JsonRecord.h).
// Field-by-name mapping between plain records and JSON, shared by the player
// record, the item data asset and the configuration records. Included from
// .cpp files only (it pulls in nlohmann/json).
//
// A record type opts in with a free function found by lookup:
//     template <class V> void Fields(MyRecord& r, V&& v) { v("a", r.a); v("b", r.b); }
// Reading: a member absent (or null) leaves the field as it is; members the
// record does not know are ignored; a member of the wrong kind makes the whole
// read fail. Writing keeps declaration order.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

namespace plexo::recordjson {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

template <class T, class = void>
struct HasFields : std::false_type {};
template <class T>
struct HasFields<T, std::void_t<decltype(Fields(std::declval<T&>(), std::declval<void (*)(const char*, int&)>()))>>
    : std::true_type {};

inline bool ReadValue(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
bool ReadValue(const Json& j, I& out) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
            out = static_cast<I>(v);
            return true;
        }
        auto v = j.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is accepted as 3; 3.5 is not an integer.
        double v = j.get<double>();
        if (!std::isfinite(v) || v != std::floor(v)) return false;
        if (v < static_cast<double>(std::numeric_limits<I>::min()) ||
            v > static_cast<double>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    return false;
}

inline bool ReadValue(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(v);
    return true;
}

inline bool ReadValue(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

template <class E>
    requires std::is_enum_v<E>
bool ReadValue(const Json& j, E& out) {
    std::underlying_type_t<E> v{};
    if (!ReadValue(j, v)) return false;
    out = static_cast<E>(v);
    return true;
}

template <class R>
    requires HasFields<R>::value
bool ReadValue(const Json& j, R& out);

template <class T>
bool ReadValue(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    std::vector<T> items;
    items.reserve(j.size());
    for (const Json& e : j) {
        T item{};
        if (!e.is_null() && !ReadValue(e, item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// While set, a record member of the wrong kind is skipped (the field keeps
// its value) and counted here instead of failing the whole read.
inline thread_local int* lenientSkips = nullptr;

template <class R>
    requires HasFields<R>::value
bool ReadValue(const Json& j, R& out) {
    if (!j.is_object()) return false;
    bool ok = true;
    Fields(out, [&](const char* name, auto& field) {
        if (!ok) return;
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return;
        auto saved = field;
        if (ReadValue(*it, field)) return;
        if (lenientSkips) {
            field = std::move(saved);
            ++*lenientSkips;
        } else {
            ok = false;
        }
    });
    return ok;
}

inline OrderedJson WriteValue(bool v) { return v; }
template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
OrderedJson WriteValue(I v) {
    return v;
}
// Floats are written in their shortest form (0.3, not 0.30000001192092896);
// whole values keep a decimal point (2.0).
inline OrderedJson WriteValue(float v) {
    if (!std::isfinite(v)) return 0.0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::stod(std::string(buf, res.ptr));
}
inline OrderedJson WriteValue(const std::string& v) { return v; }
template <class E>
    requires std::is_enum_v<E>
OrderedJson WriteValue(E v) {
    return static_cast<std::underlying_type_t<E>>(v);
}
template <class R>
    requires HasFields<R>::value
OrderedJson WriteValue(const R& r);
template <class T>
OrderedJson WriteValue(const std::vector<T>& items) {
    OrderedJson a = OrderedJson::array();
    for (const T& e : items) a.push_back(WriteValue(e));
    return a;
}
template <class R>
    requires HasFields<R>::value
OrderedJson WriteValue(const R& r) {
    OrderedJson o = OrderedJson::object();
    Fields(const_cast<R&>(r), [&](const char* name, auto& field) {
        o[name] = WriteValue(field);
    });
    return o;
}

// Parses text and maps it onto a new record; false when it does not map.
template <class R>
bool FromText(std::string_view text, R& out) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return false;
    R r{};
    if (!ReadValue(j, r)) return false;
    out = std::move(r);
    return true;
}

// As FromText, but members of the wrong kind are left at the new-record
// value; `skipped` counts them. False only when the text is not a JSON object.
template <class R>
bool FromTextLenient(std::string_view text, R& out, int& skipped) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return false;
    R r{};
    skipped = 0;
    lenientSkips = &skipped;
    bool ok = ReadValue(j, r);
    lenientSkips = nullptr;
    if (!ok) return false;
    out = std::move(r);
    return true;
}

template <class R>
std::string ToText(const R& r) {
    return WriteValue(r).dump();
}

}  // namespace plexo::recordjson
