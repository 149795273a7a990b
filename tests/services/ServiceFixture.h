/*
 * Drives services frame by frame without a real application loop. SetUp builds the state in order:
 * reset, main-thread routing, settings, then outside services; TearDown takes it apart. Tests
 * create behaviours with Make and then advance time with Frames or Seconds, or use RunUntil for
 * work finishing on other threads.
 */
#pragma once
// A fresh engine and service layer per test: process-wide state reset,
// completions routed to the engine's main-thread queue, settings in a temp
// folder, the outside services on that folder too.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Resources.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/MainThreadPump.h"
#include "platform/sdk/Sdk.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"

namespace plexo::testing {

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        engine::Clock::Reset();
        engine::Log::ClearLines();
        engine::Log::SetStderr(false);
        sdk::MainThread::SetPoster([](sdk::Action a) { engine::MainThreadQueue::Post(std::move(a)); });
        OpenSettings();
        net::Reachability::SetOverride(true);
        source = std::make_shared<sdk::ScriptedRemoteConfigSource>();
        // Must follow the creation of source, which Configure falls back on when it is given none.
        Configure();
    }
    void TearDown() override {
        engine::ResetRegistry::ResetAll();
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster(nullptr);
        // The shared pointer is cleared before the settings object it points to is destroyed.
        ServiceSettings::store = nullptr;
        settings.reset();
        net::Reachability::SetOverride(std::nullopt);
        engine::Log::SetStderr(true);
    }
    // The settings file as a new process would open it.
    void OpenSettings() {
        ServiceSettings::store = nullptr;
        // Closes the old store first; assigning directly would open the same file a second time
        // while the old one is still open.
        settings.reset();
        settings = std::make_unique<storage::Settings>(dir.File("settings.db"));
        ServiceSettings::store = settings.get();
    }
    // New outside services on the same data folder.
    void Configure(std::shared_ptr<sdk::RemoteConfigSource> src = nullptr,
                   std::chrono::milliseconds minimumFetchInterval = std::chrono::milliseconds(0)) {
        sdk::Sdk::Config c;
        c.dataDir = dir.Path();
        c.remoteSource = src ? src : source;
        c.minimumFetchInterval = minimumFetchInterval;
        sdk::Sdk::Configure(c);
    }
    // A node holding one behaviour, wired by `setup` before it wakes.
    template <class T>
    static T* Make(const std::string& name, const std::function<void(T&)>& setup = {}) {
        // Holds back the wake-up until this scope ends, so setup can fill in fields first and the
        // caller receives a behaviour that is already awake.
        engine::AwakeBatch batch;
        auto* b = engine::Node::Create(name)->AddBehaviour<T>();
        if (setup) setup(*b);
        return b;
    }
    void Frame(double dt = 1.0 / 60.0) { engine::Engine::Tick(dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame: 1.2 s gives 72.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 5.0) {
        // The limit is real time, not frame time, because the awaited work may run on other
        // threads; the short sleep below gives them room.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Logged(const std::string& text) const {
        // The whole line has to match, not a part of it.
        for (const auto& l : LogManager::Lines())
            if (l.text == text) return true;
        return false;
    }

    TempDir dir{"plexo_services"};
    std::unique_ptr<storage::Settings> settings;
    std::shared_ptr<sdk::ScriptedRemoteConfigSource> source;
};

}  // namespace plexo::testing
