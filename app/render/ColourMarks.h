#pragma once
// The colour-blind marks: a small flat shape per rope colour slot, on every
// pin head of that colour and repeated along its ropes, so ropes can be told
// apart by shape as well as by colour. Built on the CPU each frame.
#include "app/render/DrawList.h"
#include "app/render/Meshes.h"

namespace plexo::app {

inline constexpr int kColourMarkCount = 12;

// Adds mark `mark` (0..11, the order of game/ColourMarks.h) lying on the
// plane y = 0 of `at`, about `size` across, its length along local x.
void AddColourMark(MeshData& mesh, const glm::mat4& at, int mark, float size, glm::vec4 colour);

// The ink of a mark on colour c: white on dark colours, near-black on light ones.
glm::vec4 ColourMarkInk(Rgba c);
// Whether mark `mark` covers its own centre (a dot does, a ring does not).
bool ColourMarkInkedAtCentre(int mark);
// Where a pin's mark sits, in the pin's frame: on top of its head.
inline constexpr float kColourMarkPinTop = 0.795f;

// Every mark the board shows this frame: on the heads of the pins and along
// the ropes that carry one (mark >= 0), winding fixed for the board's culling.
MeshData ColourMarkMesh(const BoardDraw& board);

}  // namespace plexo::app
