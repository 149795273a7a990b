#pragma once
// The window's main loop: events → the frame source → renderer → picture
// requests → swap, at 60 frames a second.
#include "app/core/Options.h"

namespace plexo::app {

int RunApp(const Options& options);

}  // namespace plexo::app
