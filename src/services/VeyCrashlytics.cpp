#include "services/VeyCrashlytics.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace plexo {

void VeyCrashlytics::Awake() {
    if (!LogQueue) LogQueue = std::make_unique<std::deque<std::string>>();
    // The handler does nothing further: crash reports are collected by the
    // platform, not from our log.
    logHandler_ = engine::Log::AddHandler([](const engine::LogLine&) {});
}

void VeyCrashlytics::OnDestroy() {
    if (logHandler_) engine::Log::RemoveHandler(logHandler_);
    logHandler_ = 0;
}

void VeyCrashlytics::ExceptionTest() { throw std::runtime_error("test exception please ignore"); }

}  // namespace plexo
