#pragma once
// Host with remote configuration, analytics and attribution, services in memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/Sdk.h"
#include "services/VeyClock.h"
#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStatics.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo::testing {

class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServiceStatics();
        VeyAnalytics::ResetStatics();
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster([](sdk::Action a) { ExecuteInUpdate::ExecuteInNextFrame(std::move(a)); });
        ServiceSettings::Set(&settings);
        LogManager::SetSink(nullptr);
        db.EventTokens = {{EventName::Tuto_Completed, "scene-tuto"}, {EventName::Rating, "rate1"},
                          {EventName::Rating, "rate2"}};
        db.OnLoaded();
        adjust.EventTokenDB_Android = &db;
        adjust.EventTokenDB_IOS = &iosDb;
        host.units = {&remote, &analytics, &adjust};
        VeyGame::instance = &host;
    }
    void TearDown() override {
        ResetServiceStatics();
        sdk::Sdk::Reset();
        sdk::MainThread::SetPoster(nullptr);
        ServiceSettings::Set(nullptr);
    }
    // Starts the units as the host does once the check has answered.
    void StartUnits(bool dependencies, bool test = false) {
        VeyGame::haveDependencies = dependencies;
        host.isTestMode = test;
        host.Init();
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

    MemorySettingsStore settings;
    VeyGame host;
    VeyRemoteConfig remote;
    VeyAnalytics analytics;
    VeyAdjust adjust;
    AdjustEventTokenDB db, iosDb;
};

}  // namespace plexo::testing
