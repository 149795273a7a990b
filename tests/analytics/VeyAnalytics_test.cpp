/*
 * Checks what the analytics unit sends to the analytics service and which events it also hands to
 * attribution. StartUnits decides whether set-up succeeds, and most logging depends on that.
 * General events go to both services, level events and paid ad events to analytics alone. Each
 * test compares stored payloads, often as exact text, so field order and number format are part of
 * what is checked. The last test covers the text form of parameters and the name conversions.
 */
#include "analytics/VeyAnalytics.h"

#include "analytics/AnalyticsFixture.h"
#include "platform/engine/Clock.h"

namespace plexo {
namespace {

using testing::AnalyticsFixture;
using Json = nlohmann::json;

class VeyAnalyticsTest : public AnalyticsFixture {};

TEST_F(VeyAnalyticsTest, SetUpEnablesCollectionAndSetsTheUserId) {
    StartUnits(true, true);
    EXPECT_TRUE(VeyAnalytics::firebaseInitialized);
    auto stored = sdk::Sdk::Analytics().Stored();
    ASSERT_GE(stored.size(), 2u);
    // Collection is switched on before the user id is set, and both come ahead of other stored
    // records.
    EXPECT_EQ(stored[0].kind, "collection");
    EXPECT_EQ(stored[1].kind, "user_id");
    EXPECT_EQ(Json::parse(stored[1].payload)["value"], sdk::Sdk::Analytics().DeviceUniqueIdentifier());
    // The log is shared with other units, so only matching lines are kept. The search text leaves
    // out the first letter of collection, which lets it match in either case. The comparison then
    // also fixes the order of the three lines.
    std::vector<std::string> ours;
    for (const auto& l : LogManager::Lines())
        if (l.text.find("ollection") != std::string::npos || l.text.find("user prop") != std::string::npos ||
            l.text.find("firebase analytics") != std::string::npos)
            ours.push_back(l.text);
    EXPECT_EQ(ours, (std::vector<std::string>{"Enabling data collection.", "Set user properties.",
                                              "Init firebase analytics success "}));
}

TEST_F(VeyAnalyticsTest, WithoutSetUpEventsAreDroppedAndNeverReachAttribution) {
    // With the dependency check failed, set-up does not take place, and the three calls below
    // leave nothing in either service.
    StartUnits(false, true);
    analyticsPtr->LogEvent(EventName::Tuto_Completed, {});
    analyticsPtr->LogEventLevelStart(3, "Normal");
    analyticsPtr->LogEventLevelEnd(3, "Normal", true);
    EXPECT_TRUE(AnalyticsEvents().empty());
    EXPECT_TRUE(AttributionOf("event").empty());
    EXPECT_EQ(LogManager::Lines().back().text, "Can't log");
}

TEST_F(VeyAnalyticsTest, GeneralEventGoesOutAndIsForwardedWithItsRevenue) {
    StartUnits(true);
    analyticsPtr->LogEvent(EventName::Tuto_Completed, {});
    // Revenue has two roles: its value becomes the amount of the attribution event, and it still
    // travels as an ordinary parameter.
    analyticsPtr->LogEvent(EventName::Tuto_Completed, {Param(ParaName::Revenue, 0.25), Param(ParaName::Level, 4u)});
    auto events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Tuto_Completed");
    EXPECT_EQ(events[0].payload, "{}");
    // General events carry their values as text, so even the number 4 is quoted.
    EXPECT_EQ(events[1].payload, R"({"Revenue":"0.25","Level":"4"})");
    auto forwarded = AttributionOf("event");
    ASSERT_EQ(forwarded.size(), 2u);
    auto bare = Json::parse(forwarded[0].payload);
    EXPECT_EQ(bare["token"], "scene-tuto");
    EXPECT_FALSE(bare.contains("revenue"));  // revenue 0 carries none
    auto paid = Json::parse(forwarded[1].payload);
    EXPECT_DOUBLE_EQ(paid["revenue"].get<double>(), 0.25);
    EXPECT_EQ(paid["currency"], "USD");
    // Attribution gets the parameters as both partner and callback parameters; one of each is
    // sampled here.
    EXPECT_EQ(paid["partnerParameters"]["Revenue"], "0.25");
    EXPECT_EQ(paid["callbackParameters"]["Level"], "4");
}

TEST_F(VeyAnalyticsTest, RevenueThatIsNotANumberStopsTheEvent) {
    StartUnits(true);
    // The amount is read before anything is sent, so text that does not parse keeps the event from
    // both services and leaves an error line.
    analyticsPtr->LogEvent(EventName::Tuto_Completed, {Param(ParaName::Revenue, "lots")});
    EXPECT_TRUE(AnalyticsEvents().empty());
    EXPECT_TRUE(AttributionOf("event").empty());
    EXPECT_TRUE(LogManager::Lines().back().error);
}

TEST_F(VeyAnalyticsTest, LevelEventsUseThePredefinedNames) {
    StartUnits(true);
    analyticsPtr->LogEventLevelStart(12, "Normal");
    analyticsPtr->LogEventLevelEnd(12, "Normal", false);
    analyticsPtr->LogEventLevelEnd(13, "Normal", true);
    auto events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "level_start");
    // Unlike general events, level events keep the level as a JSON number. Only the success flag
    // is turned into text, with a capital letter.
    EXPECT_EQ(events[0].payload, R"({"level":12,"level_mode":"Normal"})");
    EXPECT_EQ(events[1].name, "level_end");
    EXPECT_EQ(events[1].payload, R"({"level":12,"level_mode":"Normal","success":"False"})");
    EXPECT_EQ(Json::parse(events[2].payload)["success"], "True");
    // Level events are not handed to attribution, even though set-up succeeded.
    EXPECT_TRUE(AttributionOf("event").empty());
}

TEST_F(VeyAnalyticsTest, PaidAdEventIsSentEvenWithoutSetUp) {
    StartUnits(false);
    // This call does not check for set-up, unlike the general and level events, which are dropped
    // in the same state.
    analyticsPtr->TrackPaidAdEvent(0.0125, "inter", 7);
    auto events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "ad_revenue_sdk");
    EXPECT_EQ(events[0].payload, R"({"value":0.0125,"currency":"USD","ad_format":"inter","level":7})");
}

TEST_F(VeyAnalyticsTest, FreeNamedEventsWithAndWithoutParameters) {
    StartUnits(true, true);
    analyticsPtr->LogEvent("custom_event");
    // A name given as text is forwarded when parameters come with it, and its token is found by
    // the same exact spelling as the enum name.
    analyticsPtr->LogEvent("Tuto_Completed", {Param(ParaName::ID, 5)});
    auto events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "custom_event");
    auto forwarded = AttributionOf("event");
    ASSERT_EQ(forwarded.size(), 1u);  // the bare one is not handed on
    EXPECT_EQ(Json::parse(forwarded[0].payload)["token"], "scene-tuto");
    bool line = false;
    for (const auto& l : LogManager::Lines())
        if (l.text == "**********************************************  Log event custom_event") line = true;
    EXPECT_TRUE(line);
}

// The game names its milestones by text; they must still reach attribution.
TEST_F(VeyAnalyticsTest, GameEventsNamedByTextReachAttributionLikeGeneralEvents) {
    // Each case gives the name, the analytics log line that shows which path it took, and the
    // token it should reach. A null token means the attribution unit must log that none is set.
    struct Case {
        const char* name;
        const char* logLine;     // the analytics line the send writes
        const char* forwarded;   // the attribution token it reaches, or null
    };
    const Case cases[] = {
        {"Tuto_Completed", "Log firebase event : Tuto_Completed", "scene-tuto"},
        // No token configured for it: handed over, and the attribution unit says so.
        {"Level_Up_4", "Log firebase event : Level_Up_4", nullptr},
        // Not an EventName member: a free name, still bare.
        {"tuto_completed", "**********************************************  Log event tuto_completed", nullptr},
    };
    StartUnits(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events and lines pile up across the cases, so each one is judged by what it adds to
        // these earlier sizes.
        const auto eventsBefore = AnalyticsEvents().size();
        const auto forwardedBefore = AttributionOf("event").size();
        const auto linesBefore = LogManager::Lines().size();
        analyticsPtr->LogGameEvent(c.name);
        auto events = AnalyticsEvents();
        ASSERT_EQ(events.size(), eventsBefore + 1);
        EXPECT_EQ(events.back().name, c.name);
        EXPECT_EQ(events.back().payload, "{}");
        bool line = false, noToken = false;
        auto lines = LogManager::Lines();
        // Starting at linesBefore keeps a line from an earlier case from satisfying this one.
        for (auto i = linesBefore; i < lines.size(); ++i) {
            if (lines[i].text == c.logLine) line = true;
            if (lines[i].text == std::string("Chưa set event token cho event name ") + c.name + " này") noToken = true;
        }
        EXPECT_TRUE(line);
        auto forwarded = AttributionOf("event");
        if (c.forwarded) {
            ASSERT_EQ(forwarded.size(), forwardedBefore + 1);
            auto e = Json::parse(forwarded.back().payload);
            EXPECT_EQ(e["token"], c.forwarded);
            EXPECT_FALSE(e.contains("revenue"));
        } else {
            EXPECT_EQ(forwarded.size(), forwardedBefore);
            // Even the free name gets this message, which shows that it was handed over and not
            // just dropped by analytics.
            EXPECT_TRUE(noToken);
        }
    }
}

TEST(Param, ValuesTravelAsText) {
    // 0.25 is exact in binary, so the float gains no stray digits when turned into text.
    EXPECT_EQ(Param(ParaName::Value, 0.25f).ValueText(), "0.25");
    EXPECT_EQ(Param(ParaName::Value, 0.1).ValueText(), "0.1");
    // Large values switch to an exponent with a capital E and a plus sign.
    EXPECT_EQ(Param(ParaName::Value, 1e20).ValueText(), "1E+20");
    // 4000000000 is above 2147483647, so passing through a signed 32-bit integer would turn it
    // negative.
    EXPECT_EQ(Param(ParaName::Count, std::uint32_t{4000000000u}).ValueText(), "4000000000");
    EXPECT_EQ(Param(ParaName::ID, std::int64_t{-3}).ValueText(), "-3");
    // A named variable is passed here, where the other integer cases pass temporaries.
    int level = 12;
    EXPECT_EQ(Param(ParaName::Level, level).ValueText(), "12");
    EXPECT_EQ(Param(ParaName::Type, "banner").ValueText(), "banner");
    EXPECT_EQ(ToString(ParaName::Action_Show_Ads), "Action_Show_Ads");
    EXPECT_EQ(ToString(EventName::paid_ad_impression_rewarded_inter), "paid_ad_impression_rewarded_inter");
    // The conversion is case sensitive, and empty text gives no value instead of a default event.
    EXPECT_FALSE(EventNameFromString("tuto_completed").has_value());
    EXPECT_FALSE(EventNameFromString("").has_value());
}

}  // namespace
}  // namespace plexo
