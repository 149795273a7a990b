/*
 * Refuses every request for a game source with a null pointer and a message.
 */
#include "app/core/GameSource.h"

namespace plexo::app {

std::unique_ptr<FrameSource> MakeGameSource(const Options&, AudioDevice*, std::string* error) {
    *error = "this build has no game scene linked in (run with --demo to see the renderer's test board)";
    return nullptr;
}

}  // namespace plexo::app
