#pragma once
// The crash-reporting unit. Crash reports come from the crash-reporting
// platform itself; the unit only listens to log messages.
#include <deque>
#include <memory>
#include <string>

#include "services/BaseVEYUnit.h"

namespace plexo {

class VeyCrashlytics : public BaseVEYUnit {
public:
    std::unique_ptr<std::deque<std::string>> LogQueue;

    void Awake() override;
    void OnDestroy() override;
    void Init(bool) override {}
    // A manual test hook: raises "test exception please ignore".
    [[noreturn]] void ExceptionTest();

private:
    int logHandler_ = 0;
};

}  // namespace plexo
