/*
 * Builds a node tree in which a host owns the remote configuration, analytics and attribution
 * units, and wires their static links to members of the fixture. SetUp only assembles the tree; a
 * test calls StartUnits to run Init, then acts through the unit pointers. Results are read back
 * from what the SDK stored, filtered by AnalyticsEvents and AttributionOf.
 */
#pragma once
// Host with remote configuration, analytics and attribution, services in memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/Sdk.h"
#include "services/VeyClock.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo::testing {

class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Static state outlives a single test, so it is reset before new nodes are made.
        engine::ResetRegistry::ResetAll();
        engine::Log::ClearLines();
        engine::Log::SetStderr(false);
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster([](sdk::Action a) { engine::MainThreadQueue::Post(std::move(a)); });
        ServiceSettings::store = &settings;
        // Rating is listed twice on purpose of lookup order: rate1 comes first and is the token
        // tests expect.
        db.EventTokens = {{EventName::Tuto_Completed, "scene-tuto"}, {EventName::Rating, "rate1"},
                          {EventName::Rating, "rate2"}};
        // db is a plain member here, so OnLoaded is called by hand, once the entries are in place.
        db.OnLoaded();
        engine::AwakeBatch batch;
        auto* node = engine::Node::Create("VeyGame");
        hostPtr = node->AddBehaviour<VeyGame>();
        remotePtr = engine::Node::Create("VeyRemoteConfig", node)->AddBehaviour<VeyRemoteConfig>();
        analyticsPtr = engine::Node::Create("VeyAnalytics", node)->AddBehaviour<VeyAnalytics>();
        adjustPtr = engine::Node::Create("VeyAdjust", node)->AddBehaviour<VeyAdjust>();
        adjustPtr->EventTokenDB_Android = &db;
        adjustPtr->EventTokenDB_IOS = &iosDb;
        hostPtr->units = {remotePtr, analyticsPtr, adjustPtr};
    }
    void TearDown() override {
        engine::ResetRegistry::ResetAll();
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster(nullptr);
        // settings dies with the fixture, so the static pointer must not outlast it.
        ServiceSettings::store = nullptr;
        engine::Log::SetStderr(true);
    }
    // Starts the units as the host does once the check has answered.
    void StartUnits(bool dependencies, bool test = false) {
        // The statics are set before Init runs, so the units start with the chosen dependency
        // result.
        VeyGame::instance = hostPtr;
        VeyGame::haveDependencies = dependencies;
        hostPtr->isTestMode = test;
        hostPtr->Init();
        // No frame loop runs in a test, so work queued for the update step is run here.
        ExecuteInUpdate::RunPending();
    }
    std::vector<sdk::StoredEvent> AnalyticsEvents() const {
        std::vector<sdk::StoredEvent> out;
        for (auto& e : sdk::Sdk::Analytics().Stored())
            if (e.kind == "event") out.push_back(e);
        return out;
    }
    std::vector<sdk::StoredEvent> AttributionOf(const std::string& kind) const {
        std::vector<sdk::StoredEvent> out;
        for (auto& e : sdk::Sdk::Attribution().Stored())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    storage::Settings settings;  // in memory
    VeyGame* hostPtr = nullptr;
    VeyRemoteConfig* remotePtr = nullptr;
    VeyAnalytics* analyticsPtr = nullptr;
    VeyAdjust* adjustPtr = nullptr;
    VeyRemoteConfig& remote() { return *remotePtr; }
    AdjustEventTokenDB db, iosDb;
};

}  // namespace plexo::testing
