/*
 * Follows remote values from the scene's defaults through the settings cache and the fetch to the
 * typed getters. StartRun imitates a process start with fresh state over the same settings file,
 * and Wake puts the unit under a host and waits for the first announced outcome. Later updates
 * append to the same outcomes list, so tests wait for its size to grow. Served records pass
 * through range rules whatever their source, and a failed fetch leaves the current values in place
 * while its cause is logged.
 */
#include "services/VeyRemoteConfig.h"

#include "ads/Ads_Config.h"
#include "platform/json/JsonRecord.h"
#include "platform/net/LocalHttpServer.h"
#include "services/General_Config.h"
#include "services/ServiceFixture.h"
#include "services/ServiceStatics.h"
#include "services/VeyGame.h"

namespace plexo {
namespace {

// Serves as the fallback text in most comparisons, so its id of 1 and life_config of 30 tell a
// default from a fetched or cached value.
constexpr const char* kDefaultGeneral =
    R"({"id":1,"difficult_level":0,"life_config":30,"loading_config":{"loading_time":2.0},)"
    R"("rating_config":{"level_show":5,"show_each":10,"on":true}})";

// A small record to watch GetValue keep its object.
struct Probe {
    int id = 0;
    int extra = 0;
};

}  // namespace
}  // namespace plexo

// Stands outside the namespaces and names Probe in full. Only the members listed here can be
// filled from JSON.
PLEXO_JSON_RECORD(plexo::Probe, id, extra);

namespace plexo {
namespace {

class VeyRemoteConfigTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // These hooks are set before StartRun and have to survive its reset, because the tests
        // count on them in every run.
        VeyRemoteConfig::SetLoadingFetched = [this] { ++loadingReleased; };
        VeyRemoteConfig::SetUserProperty = [this](const std::string& k, const std::string& v) {
            userProperties.push_back(k + "=" + v);
        };
        StartRun();
    }
    void TearDown() override {
        VeyRemoteConfig::SetLoadingFetched = nullptr;
        VeyRemoteConfig::SetUserProperty = nullptr;
        ServiceFixture::TearDown();
    }
    // A new run: fresh process-wide state and objects; the settings file carries over.
    void StartRun() {
        // The reset comes first: it drops the state of the previous run, so the settings, the
        // subscription and the unit must all be made again after it. In the other order the new
        // subscription would be lost.
        engine::ResetRegistry::ResetAll();
        OpenSettings();
        outcomes.clear();
        VeyRemoteConfig::OnFetchComplete.Subscribe([this](bool ok) { outcomes.push_back(ok); });
        unit = Make<VeyRemoteConfig>("VeyRemoteConfig", [](VeyRemoteConfig& u) {
            // The three names given here are the only ones this unit knows before a fetch; any
            // other name counts as absent.
            u.RemoteData = {{RemoteConfigName::general_config, kDefaultGeneral},
                            {RemoteConfigName::force_wifi, "0"},
                            {RemoteConfigName::ads_config, R"({"id":2})"}};
        });
    }
    void Wake(bool testMode = true) {
        // The unit must already exist, since the host receives it in its list. This helper waits
        // for an outcome, so it suits only runs in which one is announced. A fatal assertion in it
        // ends the helper, not the calling test.
        Make<VeyGame>("VeyGame", [this, testMode](VeyGame& h) {
            h.isTestMode = testMode;
            h.units = {unit};
        });
        ASSERT_TRUE(RunUntil([this] { return !outcomes.empty(); }));
    }

    VeyRemoteConfig* unit = nullptr;
    std::vector<bool> outcomes;
    int loadingReleased = 0;
    std::vector<std::string> userProperties;
};

TEST_F(VeyRemoteConfigTest, FirstRunOfflineServesDefaultsAndAnnouncesAFailedFetch) {
    net::Reachability::SetOverride(false);
    Wake();
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(unit->firstFetchOutcome, std::optional<bool>(false));
    // Loading is released after a failed fetch too; otherwise an offline player would stay on the
    // loading screen.
    EXPECT_EQ(loadingReleased, 1);
    EXPECT_EQ(unit->GetStringValue(RemoteConfigName::general_config), kDefaultGeneral);
    auto general = unit->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config);
    EXPECT_EQ(general.life_config, 30);
    EXPECT_EQ(general.rating_config.level_show, 5);
    EXPECT_FLOAT_EQ(general.loading_config.loading_time, 2.0f);
    // The two flags differ on purpose: initialisation finishes whatever the fetch brings, while
    // fetchComplete stays false after a failure.
    EXPECT_TRUE(unit->initCompleted);
    EXPECT_FALSE(unit->fetchComplete);
    EXPECT_TRUE(Logged("Fetch encountered an error."));
    EXPECT_TRUE(Logged("Fetch failed for unknown reason"));
    Frames(10);
    EXPECT_EQ(outcomes.size(), 1u);  // announced once
}

TEST_F(VeyRemoteConfigTest, SecondRunServesWhatTheFirstFetchedFromARealServer) {
    // Set before Wake, because the user properties are sent while the values are being taken in.
    unit->setPropertyForJsonID = true;
    testing::LocalHttpServer server;
    server.server.Get("/rc.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("ETag", "\"1\"");
        // Each value is itself a string, so the JSON record is escaped inside the outer document.
        // Once unpacked, general_config is the text {"id":7,"life_config":45}, which is also what
        // reaches the settings.
        res.set_content(R"({"general_config":"{\"id\":7,\"life_config\":45}","force_wifi":"1"})", "application/json");
    });
    server.Start();
    Configure(std::make_shared<sdk::HttpRemoteConfigSource>(server.Url("/rc.json")));
    Wake();
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(loadingReleased, 1);
    EXPECT_TRUE(unit->fetchComplete);
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>("general_config").life_config, 45);
    EXPECT_TRUE(unit->GetBoolValue(RemoteConfigName::force_wifi));
    EXPECT_EQ(settings->GetString("general_config"), R"({"id":7,"life_config":45})");
    // JSON values with an id member name a user property (the ads default has
    // one too); the plain value does not.
    EXPECT_EQ(userProperties, (std::vector<std::string>{"ads_config=2", "general_config=7"}));
    EXPECT_TRUE(Logged("data của key force_wifi không phải json"));

    // Next start: offline, and a fresh service with no address at all.
    StartRun();
    Configure(std::make_shared<sdk::HttpRemoteConfigSource>(""));
    net::Reachability::SetOverride(false);
    Wake();
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config).life_config, 45);
    // The scene's default is "0", so "1" shows that a cached value takes precedence over a
    // default.
    EXPECT_EQ(unit->GetStringValue(RemoteConfigName::force_wifi), "1");
}

// A value cached by an earlier run is served before any fetch: it goes
// through the same range rules as a fetched one, so a bad value the server
// once sent cannot keep the game stuck after the server is mended.
TEST_F(VeyRemoteConfigTest, CachedRecordsAreCheckedForRangeWhenServed) {
    settings->SetString("general_config",
                        R"({"life_config":0,"loading_config":{"loading_time":1e9},"coin_config":{"coin_reward":-5000}})");
    settings->SetString("ads_config", R"({"id":3,"interstitial":{"level_start":-4,"capping_time":-30}})");
    // StartRun opens the settings again from their file, so values not yet written out would be
    // lost to the new run.
    settings->Flush();
    StartRun();
    net::Reachability::SetOverride(false);
    Wake();
    ASSERT_EQ(outcomes, std::vector<bool>{false});
    const General_Config general = unit->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config);
    // The two ways of putting a value right meet here: 1e9 is cut to the upper end 10 and -5000 is
    // raised to 0, whereas a life_config of 0 is replaced by 30, which is not an end of its range.
    EXPECT_FLOAT_EQ(general.loading_config.loading_time, 10.0f);
    EXPECT_EQ(general.coin_config.coin_reward, 0);
    EXPECT_EQ(general.life_config, 30);
    const std::shared_ptr<Ads_Config> ads = unit->GetJsonValueAsType<Ads_Config>(RemoteConfigName::ads_config);
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->id, 3);
    EXPECT_EQ(ads->interstitial.level_start, 0);
    EXPECT_EQ(ads->interstitial.capping_time, 0);
    std::shared_ptr<General_Config> held;
    // GetValue hands out a shared record by another route than the by-value getter, so the range
    // rules have to apply there as well.
    ASSERT_TRUE(unit->GetValue(RemoteConfigName::general_config, held));
    EXPECT_FLOAT_EQ(held->loading_config.loading_time, 10.0f);
    // Always written, test mode or not.
    EXPECT_TRUE(Logged("general_config: loading_config.loading_time = 1000000000 is outside 0..10; using 10"));
    EXPECT_TRUE(Logged("ads_config: interstitial.capping_time = -30 is outside 0..2147483647; using 0"));
}

TEST_F(VeyRemoteConfigTest, RealTimeUpdateAnnouncesSuccessAgain) {
    source->Set("general_config", R"({"id":1})");
    Wake();
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    // The source changes without any request from the unit; CheckForUpdate then plays the part of
    // the service noticing the new value.
    source->Set("general_config", R"({"id":2,"life_config":10})");
    sdk::Sdk::RemoteConfig().CheckForUpdate();
    ASSERT_TRUE(RunUntil([this] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Logged("Updated keys: general_config"));
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>("general_config").life_config, 10);
    // Loading is released on each announcement and not just the first, so whatever is attached to
    // the hook must tolerate repeated calls.
    EXPECT_EQ(loadingReleased, 2);
}

TEST_F(VeyRemoteConfigTest, WithoutDependenciesNothingIsFetchedOrAnnounced) {
    sdk::Sdk::Analytics().SetDependencyFailure(sdk::DependencyStatus::UnavailableOther);
    source->Set("general_config", R"({"id":9})");
    // The host is made directly because Wake would wait for an outcome that must not come in this
    // case.
    Make<VeyGame>("VeyGame", [this](VeyGame& h) {
        h.isTestMode = true;
        h.units = {unit};
    });
    ASSERT_TRUE(RunUntil([this] { return Logged("Không có dependencies"); }));
    // Gives a mistaken fetch or announcement time to show up before the checks that nothing
    // happened.
    Frames(20);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(unit->firstFetchOutcome.has_value());
    EXPECT_FALSE(unit->initCompleted);
    // The id is 1 from the default and not 9 from the source, so the getters work even when
    // initialisation never completes.
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>("general_config").id, 1);
}

TEST_F(VeyRemoteConfigTest, ThrottledFetchIsAnnouncedAsFailure) {
    Configure(source, std::chrono::hours(1));
    Wake();
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    // The first fetch has just succeeded, so this one falls inside the one-hour interval and is
    // refused without changing the values.
    unit->FetchDataAsync();
    ASSERT_TRUE(RunUntil([this] { return outcomes.size() == 2; }));
    EXPECT_FALSE(outcomes[1]);
    // A later failure does not rewrite what the first fetch brought.
    EXPECT_EQ(unit->firstFetchOutcome, std::optional<bool>(true));
    bool throttledLine = false;
    for (const auto& l : LogManager::Lines())
        if (l.text.rfind("Fetch throttled until ", 0) == 0) throttledLine = true;
    EXPECT_TRUE(throttledLine);
}

// A failed fetch is a fault: besides the original's test-mode line it writes
// one error line with its cause in every build, and the values stay.
TEST_F(VeyRemoteConfigTest, FailedFetchWritesItsCauseOutsideTestMode) {
    testing::LocalHttpServer server;
    server.server.Get("/503", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    server.server.Get("/typo", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"general_config": nope})", "application/json");
    });
    server.server.Get("/array", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[1, 2]", "application/json");
    });
    server.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"k\":\"" + std::string(2u << 20, 'x') + "\"}", "application/json");
    });
    server.Start();
    // The byte in the /typo case counts from 1: the n of nope is byte 20 and could still begin
    // null, so parsing fails on the o at byte 21. The /huge body holds 2 << 20 = 2097152
    // characters, twice the limit of 1048576. The /array body is valid JSON but has no named
    // values.
    struct Case {
        const char* path;  // empty: offline
        const char* cause;
    } cases[] = {
        {"/503", "HTTP status 503"},
        {"/typo", "invalid JSON at byte 21: "},
        {"/array", "the document is not a JSON object"},
        {"/huge", "response larger than 1048576 bytes"},
        {"", "no network connection"},
    };
    for (const auto& c : cases) {
        StartRun();
        engine::Log::ClearLines();
        // The offline case reuses the /503 address, so the expected cause also proves that the
        // missing network is reported ahead of any server status.
        Configure(std::make_shared<sdk::HttpRemoteConfigSource>(server.Url(*c.path ? c.path : "/503")));
        net::Reachability::SetOverride(*c.path != 0);
        Wake(false);
        EXPECT_EQ(outcomes, std::vector<bool>{false}) << c.path;
        std::vector<std::string> errors;
        for (const auto& l : LogManager::Lines()) {
            if (l.error) errors.push_back(l.text);
            EXPECT_FALSE(l.testMode) << "test mode is off: " << l.text;
        }
        // Exactly one error line is allowed per failure, which is why the log is cleared at the
        // start of each case.
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_EQ(errors[0].rfind(std::string("Remote config fetch failed: ") + c.cause, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("the values in use stay as they were"), std::string::npos);
        EXPECT_EQ(unit->GetStringValue(RemoteConfigName::general_config), kDefaultGeneral);
    }
    // In test mode the original's own line comes too, word for word.
    StartRun();
    Configure(std::make_shared<sdk::HttpRemoteConfigSource>(server.Url("/typo")));
    Wake(true);
    EXPECT_TRUE(Logged("Fetch failed for unknown reason"));

    // A failed check for real-time updates says why as well, once per outage.
    StartRun();
    Configure(source);
    Wake(true);
    engine::Log::ClearLines();
    source->SetFailing(true);
    // Three failed checks in a row count as one outage and must give one error line, or a long
    // outage would flood the log.
    for (int i = 0; i < 3; ++i) sdk::Sdk::RemoteConfig().CheckForUpdate();
    ASSERT_TRUE(RunUntil([this] { return Logged("Error occurred while listening: the remote configuration server did not answer"); }));
    // Lets late duplicates arrive before the lines are counted.
    Frames(5);
    int lines = 0;
    for (const auto& l : LogManager::Lines())
        if (l.error && l.text == "Remote config update check failed: the remote configuration server did not answer") ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(VeyRemoteConfigTest, KeysOutsideTheSceneListAreAbsentUntilFetched) {
    settings->SetString("Related_Apps", R"({"Apps":[]})");  // cached by an earlier build
    net::Reachability::SetOverride(false);
    Wake();
    // A cached value alone does not make a name known: the cache is consulted for names in the
    // scene's list, and this one is not in it.
    EXPECT_FALSE(unit->HaveKey(RemoteConfigName::Related_Apps));
    EXPECT_TRUE(unit->HaveKey("general_config"));
}

TEST_F(VeyRemoteConfigTest, GetValueKeepsItsRecordAndFetchesUpdateItInPlace) {
    Wake();  // values: defaults only
    std::shared_ptr<Probe> first, again;
    ASSERT_TRUE(unit->GetValue(RemoteConfigName::ads_config, first));
    EXPECT_EQ(first->id, 2);
    // Changed through the held pointer to show later that an update writes into the existing
    // object instead of building a new one.
    first->extra = 5;
    source->Set("ads_config", R"({"id":3})");
    sdk::Sdk::RemoteConfig().CheckForUpdate();
    ASSERT_TRUE(RunUntil([this] { return outcomes.size() == 2; }));
    ASSERT_TRUE(unit->GetValue(RemoteConfigName::ads_config, again));
    // The same object is handed out again, so code that keeps the pointer sees new values without
    // asking for them. It also means that one holder's changes are visible to the others.
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(first->id, 3);
    EXPECT_EQ(first->extra, 5);  // absent from the JSON: kept
    source->Set("ads_config", "not json");
    sdk::Sdk::RemoteConfig().CheckForUpdate();
    ASSERT_TRUE(RunUntil([this] { return outcomes.size() == 3; }));
    // Text that does not parse is kept as raw text under its name rather than dropped.
    EXPECT_TRUE(unit->RemoteDictRealtime[RemoteConfigName::ads_config].isRawText);
    EXPECT_EQ(unit->RemoteDictRealtime[RemoteConfigName::ads_config].rawText, "not json");
}

TEST_F(VeyRemoteConfigTest, TypedGettersParseStrictlyAndNeverThrow) {
    struct Case {
        const char* text;
        bool asBool;
        int asInt;
        double asFloat;
    };
    // The whole text has to match after surrounding blanks are removed. "12.5" and "1e3" are valid
    // floats but give 0 as integers, with no truncation to 12 or 1000. "2147483648" is one above
    // the largest 32-bit integer, so it gives 0 instead of wrapping round. "0x10" and "1,5" do not
    // yield their leading digits, and "True" is not accepted as "true".
    const Case cases[] = {
        {"True", false, 0, 0},     {"true", true, 0, 0},      {"1", true, 1, 1},
        {"0", false, 0, 0},        {"12.5", false, 0, 12.5},  {"1e3", false, 0, 1000},
        {" 42 ", false, 42, 42},   {"-7", false, -7, -7},     {"+3", false, 3, 3},
        {"2147483648", false, 0, 2147483648.0},                {"abc", false, 0, 0},
        {"", false, 0, 0},         {"0x10", false, 0, 0},     {"1,5", false, 0, 0},
        {"--1", false, 0, 0},      {"nan", false, 0, 0},      {" -0.25e1\t", false, 0, -2.5},
    };
    for (const auto& c : cases) {
        // Written straight into the dictionary, so the getters are tested without a fetch or a
        // host.
        unit->RemoteDict["k"] = c.text;
        EXPECT_EQ(unit->GetBoolValue("k"), c.asBool) << '"' << c.text << '"';
        EXPECT_EQ(unit->GetIntValue("k"), c.asInt) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(unit->GetFloatValue("k"), c.asFloat) << '"' << c.text << '"';
    }
    EXPECT_EQ(unit->GetStringValue("absent"), "");
    EXPECT_EQ(unit->GetIntValue("absent"), 0);
    EXPECT_FALSE(unit->GetBoolValue("absent"));
    // The empty record, but through the range rules: every member zero except
    // the refill period, whose 0 minutes would hand out a life every second.
    General_Config empty;
    empty.life_config = 30;
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>("absent"), empty);
    // A wrong type in one member rejects the whole record. The empty one then passes through the
    // range rules, which turn its life_config of 0 into 30, so the result equals the record for an
    // absent name.
    unit->RemoteDict["broken"] = R"({"id": "seven"})";
    EXPECT_EQ(unit->GetJsonValueAsType<General_Config>("broken"), empty);
}

}  // namespace
}  // namespace plexo
