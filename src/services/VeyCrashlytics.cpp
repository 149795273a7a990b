#include "services/VeyCrashlytics.h"

#include <stdexcept>

namespace plexo {

void VeyCrashlytics::Awake() {
    if (!LogQueue) LogQueue = std::make_unique<std::deque<std::string>>();
    // The log-message handler does nothing further: crash reports are
    // collected by the platform, not from our log.
}

void VeyCrashlytics::ExceptionTest() { throw std::runtime_error("test exception please ignore"); }

}  // namespace plexo
