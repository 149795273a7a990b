#pragma once
// Makes a JSON-mapped record loadable with Resources::Load<T>. Put this after
// the record's declaration, at global scope, and link plexo_json:
//     PLEXO_JSON_ASSET_IN(plexo, LevelCreatorSaveData)
// It declares ParseAsset in the record's namespace, so Load<T> finds it.
#include <string>
#include <string_view>

#include "platform/json/Json.h"

#define PLEXO_JSON_ASSET_IN(Namespace, Type)                                                   \
    namespace Namespace {                                                                      \
    inline bool ParseAsset(std::string_view text, Type& out, std::string& error) {            \
        return ::plexo::json::TryFromJson<Type>(text, out, &error);                            \
    }                                                                                          \
    }                                                                                          \
    static_assert(true, "")
