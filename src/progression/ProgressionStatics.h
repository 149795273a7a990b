#pragma once

namespace plexo {

// Every process-wide value of the screens back to a fresh start: the player
// record and wallet, lives, sound, popups, the level bar, the boosters. Also
// registered with the engine's reset registry, so a restart clears it.
void ResetProgressionStatics();

}  // namespace plexo
