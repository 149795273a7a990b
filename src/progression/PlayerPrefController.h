#pragma once

namespace plexo {

// Scene marker kept for the scene layout; it carries no behaviour.
class PlayerPrefController {};

}  // namespace plexo
