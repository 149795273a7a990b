#include "platform/sdk/AttributionService.h"

#include <gtest/gtest.h>

#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

TEST(AttributionService, StartsOnceAndKeepsEventsAndRevenue) {
    testing::MainThreadPump pump;
    testing::TempDir dir("plexo_attr");
    AttributionService service(dir.File("attribution.db"));
    AttributionConfig config;
    config.appToken = "tok";
    config.environment = AttributionEnvironment::Sandbox;
    config.appSecret = {7, 11, 22, 33, 44};
    std::vector<std::string> sessions;
    AttributionService::Callbacks cb;
    cb.sessionSuccess = [&](const std::string& s) { sessions.push_back(s); };
    service.Start(config, cb);
    config.appToken = "other";
    service.Start(config, cb);
    pump.RunOnce();
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(service.Started());

    AttributionEvent e;
    e.token = "abc123";
    e.partnerParameters = {{"Revenue", "0.5"}};
    e.callbackParameters = {{"Revenue", "0.5"}};
    e.revenue = 0.5;
    e.currency = "USD";
    e.transactionId = "638000000000000000";
    service.TrackEvent(e);
    AdRevenueRecord r;
    r.source = "admob_sdk";
    r.revenue = 0.001;
    r.currency = "USD";
    r.impressionCount = 1;
    r.placement = "Level_Interstitial";
    r.partnerParameters = {{"Precision", "Precise"}};
    service.TrackAdRevenue(r);

    auto stored = service.Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].kind, "start");
    EXPECT_NE(stored[0].payload.find("\"appToken\":\"tok\""), std::string::npos);
    EXPECT_NE(stored[0].payload.find("\"environment\":\"sandbox\""), std::string::npos);
    // The app secret never reaches the disk.
    EXPECT_EQ(stored[0].payload.find("22"), std::string::npos);
    EXPECT_EQ(stored[1].payload,
              R"({"token":"abc123","partnerParameters":{"Revenue":"0.5"},"callbackParameters":{"Revenue":"0.5"},)"
              R"("revenue":0.5,"currency":"USD","transactionId":"638000000000000000","started":true})");
    EXPECT_EQ(stored[2].kind, "ad_revenue");
    EXPECT_NE(stored[2].payload.find("\"placement\":\"Level_Interstitial\""), std::string::npos);
}

TEST(AttributionService, EventsBeforeStartAreKeptAndMarked) {
    AttributionService service("");
    AttributionEvent e;
    e.token = "t";
    service.TrackEvent(e);
    auto stored = service.Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].payload.find("\"started\":false"), std::string::npos);
    EXPECT_EQ(stored[0].payload.find("revenue"), std::string::npos);
}

}  // namespace
}  // namespace plexo::sdk
