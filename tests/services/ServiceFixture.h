#pragma once
// A fresh service layer per test: statics reset, completions routed to the
// main-thread queue, an in-memory settings store, services on a temp folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/net/Reachability.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/MainThreadPump.h"
#include "platform/sdk/Sdk.h"
#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStatics.h"
#include "services/ServiceTimer.h"

namespace plexo::testing {

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServiceStatics();
        sdk::MainThread::SetPoster([](sdk::Action a) { ExecuteInUpdate::ExecuteInNextFrame(std::move(a)); });
        ServiceSettings::Set(&settings);
        LogManager::SetSink(nullptr);  // keep test output quiet; lines are still recorded
        net::Reachability::SetOverride(true);
        source = std::make_shared<sdk::ScriptedRemoteConfigSource>();
        Configure();
    }
    void TearDown() override {
        ResetServiceStatics();
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster(nullptr);
        ServiceSettings::Set(nullptr);
        net::Reachability::SetOverride(std::nullopt);
    }
    // A new run of the services on the same data folder.
    void Configure(std::shared_ptr<sdk::RemoteConfigSource> src = nullptr) {
        sdk::Sdk::Config c;
        c.dataDir = dir.Path();
        c.remoteSource = src ? src : source;
        c.minimumFetchInterval = std::chrono::milliseconds(0);
        sdk::Sdk::Configure(c);
    }
    // One frame of `dt` seconds.
    void Frame(double dt = 1.0 / 60.0) {
        ExecuteInUpdate::RunPending();
        ServiceTimer::Tick(dt, dt);
    }
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : LogManager::Lines())
            if (l.text == text) return true;
        return false;
    }

    TempDir dir{"plexo_services"};
    MemorySettingsStore settings;
    std::shared_ptr<sdk::ScriptedRemoteConfigSource> source;
};

}  // namespace plexo::testing
