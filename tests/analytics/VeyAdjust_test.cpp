/*
 * Checks how event tokens are looked up and parsed, how a fetched record changes the token tables
 * and the app token, and what the attribution unit then reports. The fixture tests call StartUnits
 * first, then feed records through Fetched or call the unit directly. They read the outcome from
 * the token tables, the stored attribution records and the log. Two plain tests cover the token
 * table and the record parser without any units.
 */
#include "analytics/VeyAdjust.h"

#include "analytics/AnalyticsFixture.h"
#include "platform/engine/Clock.h"

namespace plexo {
namespace {

using testing::AnalyticsFixture;
using Json = nlohmann::json;

class VeyAdjustTest : public AnalyticsFixture {
protected:
    // The record goes into the dictionary before the event is raised, because listeners look it up
    // there. Pending update work is run afterwards, so a test can check the effects as soon as
    // this returns.
    void Fetched(const std::string& record) {
        remotePtr->RemoteDict["adjust_events_config"] = record;
        VeyRemoteConfig::OnFetchComplete.Invoke(true);
        ExecuteInUpdate::RunPending();
    }
};

TEST(AdjustEventTokenDB, FirstEntryWinsAndNamesMustMatchExactly) {
    AdjustEventTokenDB db;
    db.EventTokens = {{EventName::Rating, "first"}, {EventName::Rating, "second"}};
    db.OnLoaded();
    EXPECT_EQ(db.GetToken(EventName::Rating), "first");
    EXPECT_EQ(db.GetToken("Rating"), "first");
    // Lookup by text is case sensitive, and a miss gives an empty string rather than an error.
    EXPECT_EQ(db.GetToken("rating"), "");
    EXPECT_EQ(db.GetToken(EventName::Banner_5), "");
}

TEST(AdjustEventConfigModule, TokenEntriesSplitAtTheBar) {
    AdjustEventConfigModule m;
    // By index: 0 parses; 1 fails because the case differs; 2 has no bar; 3 yields tok and ignores
    // the third part; 4 has an empty name and fails; 5 is accepted with an empty token. Indexes 6
    // and -1 lie outside the list and give no value.
    m.EventTokens = {"Tuto_Completed|abc", "tuto_completed|x", "NoBar", "Rating|tok|extra", "|tok", "Rating|"};
    struct Case {
        int index;
        bool present;
        EventName name;
        const char* token;
    };
    const Case cases[] = {
        {0, true, EventName::Tuto_Completed, "abc"}, {1, false, {}, ""}, {2, false, {}, ""},
        {3, true, EventName::Rating, "tok"},         {4, false, {}, ""}, {5, true, EventName::Rating, ""},
        {6, false, {}, ""},                          {-1, false, {}, ""},
    };
    for (const auto& c : cases) {
        auto entry = m.GetEventTokenAt(c.index);
        ASSERT_EQ(entry.has_value(), c.present) << c.index;
        if (entry) {
            EXPECT_EQ(entry->eventName, c.name) << c.index;
            EXPECT_EQ(entry->token, c.token) << c.index;
        }
    }
}

TEST_F(VeyAdjustTest, RecordTokensExtendTheTableSkippingMalformedAndKnownNames) {
    StartUnits(true);
    // The Android table starts with three entries. Of the five in the record only the first
    // Banner_5 is added, which makes four: Tuto_Completed is already known, two entries are
    // malformed and the last repeats Banner_5.
    Fetched(R"({"Android":{"EventTokens":["Tuto_Completed|remote","tuto_completed|bad","Banner_5|b5",)"
            R"("garbage","Banner_5|later"]},"IOS":{"EventTokens":["Rating|ios"]}})");
    EXPECT_EQ(db.GetToken(EventName::Tuto_Completed), "scene-tuto");  // the asset's token stays
    EXPECT_EQ(db.GetToken(EventName::Banner_5), "b5");                // first wins
    EXPECT_EQ(db.EventTokens.size(), 4u);
    EXPECT_EQ(iosDb.GetToken(EventName::Rating), "ios");
    // A token taken from an earlier record is kept as well, so a later fetch cannot replace b5.
    Fetched(R"({"Android":{"EventTokens":["Banner_5|third"]}})");
    EXPECT_EQ(db.GetToken(EventName::Banner_5), "b5");
}

TEST_F(VeyAdjustTest, ServiceStartsAtTheFirstFetchThatBringsAnAppTokenAndOnlyOnce) {
    // The scene gives no app token, so Init leaves the service unstarted, yet the environment is
    // already chosen from the test flag.
    StartUnits(true, /*test=*/true);
    EXPECT_FALSE(adjustPtr->inited);
    EXPECT_EQ(adjustPtr->environment, AdjustEnvironment::Sandbox);
    Fetched(R"({"Android":{"appToken":"remote-token"}})");
    EXPECT_TRUE(adjustPtr->inited);
    EXPECT_EQ(adjustPtr->AppToken_Android, "remote-token");
    // The service is running by now, so this token is ignored and no second start is recorded.
    Fetched(R"({"Android":{"appToken":"another"}})");
    EXPECT_EQ(adjustPtr->AppToken_Android, "remote-token");
    auto starts = AttributionOf("start");
    ASSERT_EQ(starts.size(), 1u);
    auto start = Json::parse(starts[0].payload);
    EXPECT_EQ(start["appToken"], "remote-token");
    EXPECT_EQ(start["environment"], "sandbox");
}

TEST_F(VeyAdjustTest, SceneTokenStartsAtInitInProduction) {
    // Set before StartUnits, because Init starts the service at once when it finds a token.
    adjustPtr->AppToken_Android = "scene-token";
    StartUnits(true, /*test=*/false);
    EXPECT_TRUE(adjustPtr->inited);
    EXPECT_EQ(adjustPtr->environment, AdjustEnvironment::Production);
    // Another round of pending work is run before the log is searched for the session line.
    ExecuteInUpdate::RunPending();
    bool sessionLine = false;
    for (const auto& l : LogManager::Lines())
        if (l.text.rfind("Adjust Session Success ", 0) == 0) sessionLine = true;
    EXPECT_TRUE(sessionLine);
}

TEST_F(VeyAdjustTest, EventsWithoutATokenAreNotReported) {
    StartUnits(true);
    // One call names the event by enum and one by text. Both end in the same message, in call
    // order, as the last two log lines.
    adjustPtr->LogEvent(EventName::Banner_5, 0, "USD", {});
    adjustPtr->LogEvent("NotAnEvent", 0, "USD", {});
    EXPECT_TRUE(AttributionOf("event").empty());
    auto lines = LogManager::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, "Chưa set event token cho event name Banner_5 này");
    EXPECT_EQ(lines.back().text, "Chưa set event token cho event name NotAnEvent này");
}

TEST_F(VeyAdjustTest, RevenueAndTransactionIdAreSetAsLogged) {
    StartUnits(true);
    // The transaction id is the tick count of the current time, so the clock is frozen at a known
    // value. A zero offset keeps local time equal to UTC.
    engine::Clock::UseVirtual(engine::DateTime(638000000000000000LL, engine::DateTimeKind::Utc));
    engine::Clock::SetLocalOffsetOverride(0);
    adjustPtr->LogEvent(EventName::Rating, 0.5, "EUR", {Param(ParaName::Star_Number, 5u)});
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the virtual clock for later tests.
    engine::Clock::Reset();
    auto events = AttributionOf("event");
    ASSERT_EQ(events.size(), 1u);
    auto e = Json::parse(events[0].payload);
    EXPECT_EQ(e["token"], "rate1");
    EXPECT_DOUBLE_EQ(e["revenue"].get<double>(), 0.5);
    EXPECT_EQ(e["currency"], "EUR");
    EXPECT_EQ(e["transactionId"], "638000000000000000");
    auto lines = LogManager::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, "Log Adjust event Ratingtoken : rate1 rev là : 0.5");
    EXPECT_EQ(lines.back().text, "Giá trị rev set cho event Rating là : 0.5");
}

TEST_F(VeyAdjustTest, AdRevenueRecordsCarryEveryField) {
    StartUnits(true);
    adjustPtr->LogRevenue("admob_sdk", "GoogleAdapter", 0.002, "USD", 1, "Level_Interstitial", "unit-1",
                      {{"Precision", "Precise"}});
    auto records = AttributionOf("ad_revenue");
    ASSERT_EQ(records.size(), 1u);
    // The payload is compared as text, so field order matters too. No app token was given, hence
    // started is false.
    EXPECT_EQ(records[0].payload,
              R"({"source":"admob_sdk","revenue":0.002,"currency":"USD","network":"GoogleAdapter",)"
              R"("impressionCount":1,"adUnit":"unit-1","placement":"Level_Interstitial",)"
              R"("partnerParameters":{"Precision":"Precise"},"started":false})");
}

TEST_F(VeyAdjustTest, FetchWithoutARecordLogsNullAndStops) {
    StartUnits(true);
    remotePtr->RemoteDict.erase("adjust_events_config");
    VeyRemoteConfig::OnFetchComplete.Invoke(false);
    // No pending work is run after the Invoke, so the line has to be written while the event is
    // being handled.
    EXPECT_EQ(LogManager::Lines().back().text, "EventRemote là null");
    EXPECT_FALSE(adjustPtr->inited);
}

}  // namespace
}  // namespace plexo
