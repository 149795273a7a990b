#pragma once
// Between the generator's picture and the game's level record: the record the
// game reads (with the rope shapes the solver settled to), its compact JSON
// text, and the picture read back from a record.
#include <string>
#include <vector>

#include "Layout.h"
#include "game/LevelCreatorSaveData.h"

namespace plexo::levels {

using Shape = std::vector<engine::Vec3>;  // 25 points, point 0 at rope.a, point 24 at rope.b

// Shapes for the drop: each rope straight on the board, lifted over the ropes
// made before it where it crosses them, so it falls onto them.
std::vector<Shape> DropShapes(const Layout& l);

LevelCreatorSaveData ToRecord(const Layout& l, const std::vector<Shape>& shapes);
// Compact JSON, members in the record's order, coordinates to 1/1000 of a slot.
std::string RecordJson(const LevelCreatorSaveData& r);
// The picture of a record; empty string on success, else why it has none.
std::string FromRecord(const LevelCreatorSaveData& r, Layout& out);

// Which rope lies on which where their pin-to-pin segments cross, read from
// the shapes (the higher one at the crossing of the two point chains). A pair
// whose chains do not cross is reported in `unclear`.
std::vector<std::pair<int, int>> OverFromShapes(const Layout& l, const std::vector<Shape>& shapes,
                                                std::vector<std::pair<int, int>>* unclear = nullptr);

// Coordinates as stored (what a reload sees).
float Quantize(float v);

}  // namespace plexo::levels
