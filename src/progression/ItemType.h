/*
 * Defines the booster kinds with their numbers, names and list. A new kind needs an entry in the
 * enum, both name functions and kBoosterTypes.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace plexo {

// Booster kinds. The gaps (2-5, 7) are reserved values that no booster uses.
enum class ItemType : int32_t {
    Scissors = 0,
    Freeze = 1,
    Shuffle = 6,
    Moves = 8,
};

constexpr std::string_view ItemTypeName(ItemType t) {
    switch (t) {
        case ItemType::Scissors: return "Scissors";
        case ItemType::Freeze: return "Freeze";
        case ItemType::Shuffle: return "Shuffle";
        case ItemType::Moves: return "Moves";
    }
    // Reached by a number outside the enumerators, such as a cast 3.
    return "";
}

// The match is exact: "freeze" in lower case gives nullopt.
constexpr std::optional<ItemType> ItemTypeFromName(std::string_view name) {
    if (name == "Scissors") return ItemType::Scissors;
    if (name == "Freeze") return ItemType::Freeze;
    if (name == "Shuffle") return ItemType::Shuffle;
    if (name == "Moves") return ItemType::Moves;
    return std::nullopt;
}

constexpr ItemType kBoosterTypes[] = {ItemType::Scissors, ItemType::Freeze, ItemType::Shuffle, ItemType::Moves};

}  // namespace plexo
