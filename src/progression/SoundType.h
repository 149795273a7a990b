/*
 * Numbers the game's sound effects and gives each one a printable name.
 */
#pragma once
#include <cstdint>
#include <string_view>

namespace plexo {

enum class SoundType : int32_t {
    PickPin = 0,
    CollectVora = 1,
    ScissorsCut = 2,
    FreezeTime = 3,  // declared; nothing plays it
};

constexpr std::string_view SoundTypeName(SoundType t) {
    switch (t) {
        case SoundType::PickPin: return "PickPin";
        case SoundType::CollectVora: return "CollectVora";
        case SoundType::ScissorsCut: return "ScissorsCut";
        case SoundType::FreezeTime: return "FreezeTime";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

}  // namespace plexo
