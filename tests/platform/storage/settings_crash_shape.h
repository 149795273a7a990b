#pragma once
// The state one generation of the crash test leaves in the store, shared by the
// child that writes it and the test that checks it.
#include <cstdint>
#include <string>

#include "platform/storage/Settings.h"

namespace plexo::storage::testing {

inline constexpr int kCrashKeys = 60;

// Values change length with the generation so pages split and merge.
inline std::string CrashValue(std::int64_t gen, int key) {
    return "g" + std::to_string(gen) + ":k" + std::to_string(key) + ":" +
           std::string(static_cast<std::size_t>(20 + (gen * 37 + key * 11) % 400), static_cast<char>('a' + key % 26));
}

inline void WriteGeneration(Settings& s, std::int64_t gen) {
    for (int k = 0; k < kCrashKeys; ++k) s.SetString("key" + std::to_string(k), CrashValue(gen, k));
    if (gen % 3 == 0) {
        s.DeleteKey("extra");
    } else {
        s.SetInt("extra", static_cast<std::int32_t>(gen));
    }
    s.SetFloat("genf", static_cast<float>(gen));
    s.SetInt64("gen", gen);
}

// The generation the store holds as a whole, 0 for an empty store, -1 for a mix.
inline std::int64_t CheckGeneration(const Settings& s) {
    if (!s.HasKey("gen")) {
        for (int k = 0; k < kCrashKeys; ++k)
            if (s.HasKey("key" + std::to_string(k))) return -1;
        return s.HasKey("extra") || s.HasKey("genf") ? -1 : 0;
    }
    std::int64_t gen = s.GetInt64("gen", -1);
    for (int k = 0; k < kCrashKeys; ++k)
        if (s.GetString("key" + std::to_string(k)) != CrashValue(gen, k)) return -1;
    if (s.GetFloat("genf", -1.0f) != static_cast<float>(gen)) return -1;
    if (gen % 3 == 0 ? s.HasKey("extra") : s.GetInt("extra", -1) != gen) return -1;
    return gen;
}

}  // namespace plexo::storage::testing
