#include "platform/sdk/AnalyticsService.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

TEST(AnalyticsService, DependencyCheckCompletesOffTheCallersThread) {
    AnalyticsService service("");
    std::promise<std::pair<DependencyStatus, std::thread::id>> p;
    service.CheckAndFixDependenciesAsync(
        [&](DependencyStatus s) { p.set_value({s, std::this_thread::get_id()}); });
    auto [status, thread] = p.get_future().get();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());

    service.SetDependencyFailure(DependencyStatus::UnavailableMissing);
    std::promise<DependencyStatus> q;
    service.CheckAndFixDependenciesAsync([&](DependencyStatus s) { q.set_value(s); });
    EXPECT_EQ(q.get_future().get(), DependencyStatus::UnavailableMissing);
}

TEST(AnalyticsService, StatusNamesRoundTrip) {
    for (int i = 0; i < 8; ++i) {
        auto s = static_cast<DependencyStatus>(i);
        EXPECT_EQ(DependencyStatusFromString(ToString(s)), s);
    }
    EXPECT_FALSE(DependencyStatusFromString("available").has_value());
}

TEST(AnalyticsService, EventsLandInTheStoreInOrderWithTypedParameters) {
    testing::TempDir dir("plexo_analytics");
    {
        AnalyticsService service(dir.File("analytics.db"));
        service.SetUserId("u1");
        service.SetUserProperty("TestUsers", "true");
        service.LogEvent("level_start", {{"level", std::int64_t{4}}, {"level_mode", std::string("Normal")}});
        service.LogEvent("ad_revenue_sdk", {{"value", 0.25}});
    }
    AnalyticsService reopened(dir.File("analytics.db"));
    auto stored = reopened.Stored();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].kind, "user_id");
    EXPECT_EQ(stored[1].name, "TestUsers");
    EXPECT_EQ(stored[2].name, "level_start");
    EXPECT_EQ(stored[2].payload, R"({"level":4,"level_mode":"Normal"})");
    EXPECT_EQ(stored[3].payload, R"({"value":0.25})");
}

TEST(AnalyticsService, CollectionSwitchedOffDropsEventsAndIsRemembered) {
    testing::TempDir dir("plexo_analytics_off");
    {
        AnalyticsService service(dir.File("a.db"));
        service.SetAnalyticsCollectionEnabled(false);
        service.LogEvent("dropped");
    }
    AnalyticsService again(dir.File("a.db"));
    EXPECT_FALSE(again.CollectionEnabled());
    for (const auto& e : again.Stored()) EXPECT_NE(e.name, "dropped");
}

TEST(AnalyticsService, DeviceIdentifierIsStablePerDataDirectory) {
    testing::TempDir dir("plexo_analytics_id");
    std::string first;
    {
        AnalyticsService service(dir.File("a.db"));
        first = service.DeviceUniqueIdentifier();
    }
    AnalyticsService again(dir.File("a.db"));
    EXPECT_EQ(again.DeviceUniqueIdentifier(), first);
    EXPECT_EQ(first.size(), 32u);
}

}  // namespace
}  // namespace plexo::sdk
