#pragma once
#include "platform/engine/Behaviour.h"

namespace plexo {

// Scene marker kept for the scene layout; it carries no behaviour.
class PlayerPrefController : public engine::Behaviour {};

}  // namespace plexo
