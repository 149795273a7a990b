#pragma once
// Clips a branch to its element's rectangle: nothing under it is hit outside
// that rectangle (and the front end draws nothing of it there). The viewport
// of a scroll view carries one.
#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class RectMask : public engine::Behaviour {};

}  // namespace plexo::ui
