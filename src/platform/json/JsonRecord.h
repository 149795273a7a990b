#pragma once
// The record mapping behind Json.h. Include from .cpp files only (it pulls in
// nlohmann/json). One line per record type, at global scope, fully qualified:
//
//     PLEXO_JSON_RECORD(plexo::ItemModule, Numb, isLock);
//     PLEXO_JSON_RECORD(plexo::DataModule, difficult_level, currentLevel, ..., shuffleItem);
//
// The field list is the JSON order. A record used inside another record must be
// declared before the outer line: either its own PLEXO_JSON_RECORD line comes
// first in the same file, or PLEXO_JSON_DECLARE(Type) (Json.h) is visible, e.g.
// from the record's header. See README.md.
#include "platform/json/Document.h"
#include "platform/json/ForEach.h"
#include "platform/json/Json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plexo::json::detail {

struct ReadNode {
    const nlohmann::json& value;
};
struct WriteNode {
    nlohmann::ordered_json& value;
};
// path is built back to front as a failure unwinds ("freezeItem.Numb", "list[3].a").
struct ReadError {
    std::string path;
    std::string what;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

const char* KindName(const nlohmann::json& j);
bool Fail(ReadError& err, const char* expected, const nlohmann::json& got);
bool ReadBool(const nlohmann::json& j, bool& out, ReadError& err);
bool ReadSigned(const nlohmann::json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out, ReadError& err);
bool ReadUnsigned(const nlohmann::json& j, std::uint64_t hi, std::uint64_t& out, ReadError& err);
bool ReadDouble(const nlohmann::json& j, double& out, ReadError& err);
bool ReadFloat(const nlohmann::json& j, float& out, ReadError& err);
bool ReadString(const nlohmann::json& j, std::string& out, ReadError& err);
void WriteFloat(nlohmann::ordered_json& j, float v);
void WriteDouble(nlohmann::ordered_json& j, double v);
void PrefixMember(ReadError& err, const char* name);
void PrefixIndex(ReadError& err, std::size_t index);
std::string Dump(const nlohmann::ordered_json& j);

template <class T>
bool ReadValue(const nlohmann::json& j, T& out, ReadError& err) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(j, out, err);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t v = 0;
        if (!ReadSigned(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, err)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t v = 0;
        if (!ReadUnsigned(j, std::numeric_limits<T>::max(), v, err)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadFloat(j, out, err);
    } else if constexpr (std::is_same_v<T, double>) {
        return ReadDouble(j, out, err);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(j, out, err);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadValue(j, raw, err)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (IsVector<T>::value) {
        // null stands for "no list", the same as an absent member.
        if (j.is_null()) return true;
        if (!j.is_array()) return Fail(err, "an array", j);
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Read into a plain element first: std::vector<bool> has no element references.
            typename T::value_type item{};
            if (!ReadValue(j[i], item, err)) {
                PrefixIndex(err, i);
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else {
        static_assert(std::is_class_v<T>, "field type has no JSON mapping");
        // null stands for "no object", the same as an absent member.
        if (j.is_null()) return true;
        if (!j.is_object()) return Fail(err, "an object", j);
        // Found by lookup in this namespace: the PLEXO_JSON_RECORD / PLEXO_JSON_DECLARE line of T.
        return ReadRecord(ReadNode{j}, out, err);
    }
}

template <class T>
void WriteValue(nlohmann::ordered_json& j, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        j = v;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        j = static_cast<std::int64_t>(v);
    } else if constexpr (std::is_integral_v<T>) {
        j = static_cast<std::uint64_t>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        WriteFloat(j, v);
    } else if constexpr (std::is_same_v<T, double>) {
        WriteDouble(j, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        j = v;
    } else if constexpr (std::is_enum_v<T>) {
        WriteValue(j, static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (IsVector<T>::value) {
        j = nlohmann::ordered_json::array();
        for (const auto& item : v) {
            nlohmann::ordered_json element;
            WriteValue<typename T::value_type>(element, item);
            j.push_back(std::move(element));
        }
    } else {
        static_assert(std::is_class_v<T>, "field type has no JSON mapping");
        j = nlohmann::ordered_json::object();
        WriteNode node{j};
        WriteRecord(node, v);
    }
}

template <class T>
bool ReadMember(const nlohmann::json& object, const char* name, T& field, ReadError& err) {
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (ReadValue(*it, field, err)) return true;
    PrefixMember(err, name);
    return false;
}

template <class T>
void WriteMember(nlohmann::ordered_json& object, const char* name, const T& field) {
    WriteValue(object[name], field);
}

}  // namespace plexo::json::detail

namespace plexo::json {

// Maps an already parsed document (e.g. one value of a loosely typed reply)
// onto a new record, with the same rules as TryFromJson.
template <class T>
bool TryFromDocument(const nlohmann::json& doc, T& out, std::string* error = nullptr) {
    detail::ReadError err;
    T fresh{};
    bool ok = false;
    if (!doc.is_object()) {
        detail::Fail(err, "an object", doc);
    } else {
        try {
            ok = detail::ReadValue(doc, fresh, err);
        } catch (const std::exception& e) {
            err.what = e.what();
        }
    }
    if (ok) {
        out = std::move(fresh);
        return true;
    }
    out = T{};
    if (error) *error = err.path.empty() ? err.what : err.path + ": " + err.what;
    return false;
}

template <class T>
bool TryFromJson(std::string_view text, T& out, std::string* error) {
    nlohmann::json doc;
    if (!ParseDocument(text, doc, error)) {
        out = T{};
        return false;
    }
    return TryFromDocument(doc, out, error);
}

template <class T>
T FromJson(std::string_view text) {
    T out{};
    TryFromJson(text, out, nullptr);
    return out;
}

template <class T>
std::string ToJson(const T& value) {
    try {
        nlohmann::ordered_json j;
        detail::WriteValue(j, value);
        return detail::Dump(j);
    } catch (const std::exception&) {
        // Only allocation failure can land here; an empty object keeps callers' text valid.
        return "{}";
    }
}

}  // namespace plexo::json

#define PLEXO_JSON_DETAIL_READ_FIELD(f) &&::plexo::json::detail::ReadMember(node.value, #f, out.f, err)
#define PLEXO_JSON_DETAIL_WRITE_FIELD(f) ::plexo::json::detail::WriteMember(node.value, #f, value.f);

// Defines the mapping of Type (fields in JSON order) and instantiates
// TryFromJson / FromJson / ToJson for it. Global scope, fully qualified Type.
#define PLEXO_JSON_RECORD(Type, ...)                                                                        \
    PLEXO_JSON_DECLARE(Type);                                                                               \
    namespace plexo::json::detail {                                                                         \
    bool ReadRecord(const ReadNode& node, Type& out, ReadError& err) {                                      \
        return true PLEXO_JSON_FOR_EACH(PLEXO_JSON_DETAIL_READ_FIELD, __VA_ARGS__);                         \
    }                                                                                                       \
    void WriteRecord(WriteNode& node, const Type& value) {                                                  \
        PLEXO_JSON_FOR_EACH(PLEXO_JSON_DETAIL_WRITE_FIELD, __VA_ARGS__)                                     \
    }                                                                                                       \
    }                                                                                                       \
    template bool plexo::json::TryFromJson<Type>(std::string_view, Type&, std::string*);                    \
    template Type plexo::json::FromJson<Type>(std::string_view);                                            \
    template std::string plexo::json::ToJson<Type>(const Type&);                                            \
    static_assert(true, "")
