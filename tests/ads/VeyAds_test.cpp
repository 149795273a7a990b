/*
 * Drives the ad policy end to end on a small node tree with two fake adapters, a virtual clock and
 * in-memory settings. A test normally starts the units, delivers remote records through Fetched,
 * sets readiness, level and last-show times, then asks for an ad and runs frames until the cover
 * has passed. Results are read from the fakes' call lists, the callbacks and the loading node.
 * Last-show times, saved counters, the clock and the level source are static, so the fixture sets
 * them up and clears them around each test.
 */
#include "ads/VeyAds.h"

#include <gtest/gtest.h>

#include "ads/FakeAdapter.h"
#include "ads/VeyLevelManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {
namespace {

using testing::FakeAdapter;

class VeyAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        engine::Log::ClearLines();
        engine::Log::SetStderr(false);
        // A clock that moves only when the test says so (and with frames).
        engine::Clock::UseVirtual(engine::DateTime::FromParts({2026, 12, 22, 12, 0, 0, 0}, engine::DateTimeKind::Utc));
        engine::Clock::SetLocalOffsetOverride(0);
        storage::Settings::SetDefaultDataDir("");
        // Points at a fixture member, as the level source below does through its capture; TearDown
        // must clear both before the fixture is destroyed.
        ServiceSettings::store = &settings;
        VeyLevelManager::CurrentLevelSource = [this] { return level; };
        // Lives until SetUp returns and so spans the building of the whole tree. VeyAds is added
        // before its adapter children exist, yet has both in its list once SetUp is done.
        engine::AwakeBatch batch;
        auto* hostNode = engine::Node::Create("VeyGame");
        host = hostNode->AddBehaviour<VeyGame>();
        remote = engine::Node::Create("VeyRemoteConfig", hostNode)->AddBehaviour<VeyRemoteConfig>();
        // The records in force before any fetch: interstitials from level 2 with 30 seconds of
        // capping, and admob as the one network.
        remote->RemoteData = {{RemoteConfigName::ads_config, Config(2, 30, 0, 0)},
                              {RemoteConfigName::ads_network_config, R"({"ads_networks":["admob"]})"}};
        auto* adsNode = engine::Node::Create("VeyAds", hostNode);
        ads = adsNode->AddBehaviour<VeyAds>();
        loading = engine::Node::Create("GroupLoading", hostNode);
        // Starts hidden, because the tests read this node's active state as the sign that the
        // cover is up.
        loading->SetActive(false);
        ads->groupLoading = loading;
        admob = engine::Node::Create("VeyAdmob", adsNode)->AddBehaviour<FakeAdapter>();
        admob->Network = AdsNetwork::admob;
        max = engine::Node::Create("VeyMax", adsNode)->AddBehaviour<FakeAdapter>();
        max->Network = AdsNetwork::max;
        host->units = {remote, ads};
    }
    // Kept out of SetUp so that a test can look at the tree before Init runs.
    void StartUnits() {
        VeyGame::instance = host;
        host->Init();
    }
    void TearDown() override {
        // The reset comes first, while the store and level source still point at living objects;
        // they are cleared afterwards.
        engine::ResetRegistry::ResetAll();
        engine::Clock::Reset();
        VeyLevelManager::CurrentLevelSource = nullptr;
        ServiceSettings::store = nullptr;
        engine::Log::SetStderr(true);
    }
    // interLevel and interCap go to both the interstitial and the rewarded interstitial, so a test
    // cannot set them apart. The banner level is fixed at 3.
    static std::string Config(int interLevel, int interCap, int rewardCap, int openStart, bool openOn = true,
                              int background = 0, int openCap = 0) {
        return "{\"interstitial\":{\"level_start\":" + std::to_string(interLevel) +
               ",\"capping_time\":" + std::to_string(interCap) + "},\"rewarded\":{\"capping_time\":" +
               std::to_string(rewardCap) + "},\"rewarded_inter\":{\"level_start\":" + std::to_string(interLevel) +
               ",\"capping_time\":" + std::to_string(interCap) + "},\"open_ads\":{\"on\":" +
               (openOn ? "true" : "false") + ",\"start_level\":" + std::to_string(openStart) +
               ",\"time_in_background\":" + std::to_string(background) +
               ",\"capping_time\":" + std::to_string(openCap) + "},\"banner\":{\"level_show\":3}}";
    }
    // Puts the records in place before calling the handler, which reads them from there. It calls
    // the policy directly, so no real fetch takes place.
    void Fetched(const std::string& adsConfig, const std::string& networks, bool success = true) {
        remote->RemoteDict["ads_config"] = adsConfig;
        remote->RemoteDict["ads_network_config"] = networks;
        ads->OnRemoteConfigFetchComplete(success);
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole
        // number does not lose one. For 1.05 seconds this gives 63 frames.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine::Engine::Tick(1.0 / 60.0);
    }
    static engine::DateTime Ago(double seconds) { return VeyClock::Now().AddSeconds(-seconds); }

    storage::Settings settings;  // in memory
    int level = 1;
    VeyGame* host = nullptr;
    VeyRemoteConfig* remote = nullptr;
    VeyAds* ads = nullptr;
    FakeAdapter* admob = nullptr;
    FakeAdapter* max = nullptr;
    engine::Node* loading = nullptr;
};

TEST_F(VeyAdsTest, StartUpFindsTheAdaptersAndInitInitialisesEveryOne) {
    // Checked before StartUnits: the adapters are found when the tree wakes, in the order they
    // were added, and not by Init.
    EXPECT_EQ(ads->ListAdsControl, (std::vector<BaseVeyAds*>{admob, max}));
    StartUnits();
    ASSERT_TRUE(ads->ads_Config);
    EXPECT_EQ(ads->ads_Config->interstitial.level_start, 2);
    EXPECT_TRUE(admob->Called("Initialize"));
    EXPECT_EQ(admob->ads_Config, ads->ads_Config);
}

TEST_F(VeyAdsTest, InterstitialLevelAndCappingRules) {
    StartUnits();
    struct Case {
        const char* name;
        int level, levelStart, capping;
        double sinceLast;  // < 0: never shown this run
        bool ready;
        bool shows;
        bool loadRequested;
    };
    // The limits are inclusive: level 2 passes a level_start of 2, and 30 seconds pass a capping
    // of 30 while 29.5 do not. The first row would fail a capping of 1000 if a run without a show
    // were not let through.
    const Case cases[] = {
        {"first show of a run is never capped", 5, 2, 1000, -1, true, true, false},
        {"level equal to level_start passes", 2, 2, 30, -1, true, true, false},
        {"elapsed equal to capping passes", 5, 2, 30, 30, true, true, false},
        {"inside the capping time", 5, 2, 30, 29.5, true, false, false},
        {"zero capping never holds back", 5, 2, 0, 0, true, true, false},
        {"below level_start", 1, 2, 0, -1, true, false, false},
        {"allowed but nothing ready asks for a load", 5, 2, 0, -1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fetched(Config(c.levelStart, c.capping, 0, 0), R"({"ads_networks":["admob"]})");
        admob->calls.clear();
        admob->readyInter = c.ready;
        level = c.level;
        // MinValue stands for no show in this run. It must be set for each row, since the fake
        // stamps the time whenever an ad is shown.
        VeyAds::LastTimeShowInterstitial = c.sinceLast < 0 ? VeyClock::MinValue : Ago(c.sinceLast);
        int closes = 0;
        ads->ShowInterstitial([&] { ++closes; }, ActionShowAds::Level_Interstitial);
        if (c.shows) {
            EXPECT_EQ(closes, 0);  // waits for the ad
            EXPECT_TRUE(loading->activeSelf());
            // Slightly longer than the one-second cover, so the show and its close have both
            // happened by now.
            Seconds(1.05);
            EXPECT_TRUE(admob->Called("ShowInterstitial:Level_Interstitial"));
            EXPECT_FALSE(loading->activeSelf());
        } else {
            EXPECT_FALSE(loading->activeSelf());
            EXPECT_FALSE(admob->Called("ShowInterstitial:Level_Interstitial"));
        }
        // The caller gets exactly one close on either path: at once when no ad comes, or after the
        // ad. Game flow that waits on it can neither hang nor run twice.
        EXPECT_EQ(closes, 1);
        // A load is asked for when the rules allow an ad but none is ready. Being capped or below
        // the level asks for nothing.
        EXPECT_EQ(admob->Called("RequestInterstitial"), c.loadRequested);
    }
}

TEST_F(VeyAdsTest, RewardedCappingHidesReadinessAndFallsBackSilently) {
    StartUnits();
    Fetched(Config(0, 0, 60, 0), R"({})");
    admob->readyReward = true;
    // One second short of the 60-second capping, so the policy reports no video although the
    // adapter has one.
    VeyAds::LastTimeShowRewardVideo = Ago(59);
    EXPECT_FALSE(ads->HaveReadyRewardVideo());
    int earned = 0, closed = 0, noAds = 0;
    LogManager::SetTestMode(true);
    engine::Log::ClearLines();
    // A capped request runs the no-ads callback at once, with no log line and no load request,
    // unlike the case with nothing ready further down.
    ads->ShowRewardVideo([&] { ++earned; }, [&] { ++closed; }, [&] { ++noAds; }, ActionShowAds::Reward);
    EXPECT_EQ(noAds, 1);
    EXPECT_TRUE(LogManager::Lines().empty());
    EXPECT_FALSE(admob->Called("RequestRewardVideo"));

    VeyAds::LastTimeShowRewardVideo = Ago(60);
    EXPECT_TRUE(ads->HaveReadyRewardVideo());
    ads->ShowRewardVideo([&] { ++earned; }, [&] { ++closed; }, [&] { ++noAds; }, ActionShowAds::Reward);
    Seconds(1.05);
    // The counters run on from the capped call, so 1 and 0 also prove that it neither earned nor
    // closed.
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(loading->activeSelf());

    admob->readyReward = false;
    // The show above stamped the time, so without this the 60-second capping would answer first
    // and the missing video would not be reached.
    VeyAds::LastTimeShowRewardVideo = VeyClock::MinValue;
    ads->ShowRewardVideo(nullptr, nullptr, [&] { ++noAds; }, ActionShowAds::Reward);
    EXPECT_EQ(noAds, 2);
    EXPECT_TRUE(admob->Called("RequestRewardVideo"));
    auto lines = LogManager::Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Không mạng nào có video");
    LogManager::SetTestMode(false);
}

TEST_F(VeyAdsTest, RewardedInterstitialFallsBackWithFalseAndNeverSwapsFormats) {
    StartUnits();
    Fetched(Config(3, 0, 0, 0), R"({})");
    // The two other formats are ready on purpose: below level 3 the policy must answer false and
    // not show one of them instead.
    admob->readyInter = true;
    admob->readyReward = true;
    level = 2;
    std::vector<bool> closes;
    ads->ShowRewardedInterstitial([&](bool r) { closes.push_back(r); }, nullptr, ActionShowAds::Reward);
    EXPECT_EQ(closes, std::vector<bool>{false});
    // Runs past the cover, so that an ad of another format started with a delay would be caught
    // too.
    Seconds(1.1);
    EXPECT_FALSE(admob->Called("ShowInterstitial:Reward"));
    EXPECT_FALSE(admob->Called("ShowRewardVideo:Reward"));

    level = 3;
    admob->readyRewardedInter = true;
    auto before = VeyClock::Now();
    ads->ShowRewardedInterstitial([&](bool r) { closes.push_back(r); }, nullptr, ActionShowAds::Reward);
    Seconds(1.05);
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
    // Set when the ad goes on screen, after the one-second cover.
    EXPECT_NEAR(VeyClock::SecondsBetween(before, VeyAds::LastTimeShowRewardedInterstitial), 1.0, 0.05);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(VeyAdsTest, NetworkListMatchesCaseInsensitivelyAndSkipsUnknownNames) {
    StartUnits();
    struct Case {
        const char* name;
        const char* record;
        std::vector<BaseVeyAds*> expected;
    };
    // An absent or empty list falls back to admob, but a list whose names match nothing leaves no
    // adapter at all. The result follows the order of the record, not of the tree, and a repeated
    // name repeats its adapter.
    const std::vector<Case> cases = {
        {"absent list means admob", R"({"id":1})", {admob}},
        {"empty list means admob", R"({"ads_networks":[]})", {admob}},
        {"capitals still match", R"({"ads_networks":["ADMOB"]})", {admob}},
        {"order follows the record", R"({"ads_networks":["Max","unity","admob"]})", {max, admob}},
        {"named twice, kept twice", R"({"ads_networks":["admob","AdMob"]})", {admob, admob}},
        {"nothing matches", R"({"ads_networks":["ironsource","applovin"]})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fetch cuts this list down, so it has to be refilled or a row would start from what
        // the row before left.
        ads->ListAdsControl = {admob, max};
        Fetched(Config(0, 0, 0, 0), c.record);
        EXPECT_EQ(ads->ListAdsControl, c.expected);
    }
    // With no adapter every show falls back at once.
    int closes = 0, noAds = 0;
    // Relies on the last row above having left the list empty.
    ads->ShowInterstitial([&] { ++closes; }, ActionShowAds::Level_Interstitial);
    ads->ShowRewardVideo(nullptr, nullptr, [&] { ++noAds; }, ActionShowAds::Reward);
    ads->ShowAppOpen(nullptr, [&] { ++noAds; }, ActionShowAds::BackToGame);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(noAds, 2);
    EXPECT_EQ(ads->GetBannerHeight(), 0.0f);
}

TEST_F(VeyAdsTest, FailedFetchPrunesButKeepsTheRecordOfInit) {
    StartUnits();
    // Holding the shared pointer keeps the record alive, so the comparison below proves that the
    // policy still has the very same object.
    auto initRecord = ads->ads_Config;
    Fetched(Config(9, 9, 9, 9), R"({"ads_networks":["admob"]})", /*success=*/false);
    // True after a failed fetch as well, so this flag cannot be used to tell whether new records
    // arrived.
    EXPECT_TRUE(ads->fetchSuccess);
    EXPECT_EQ(ads->ads_Config, initRecord);
    // The adapters are told of a config only when the fetch succeeded, so they keep the record
    // from Init as the policy does.
    EXPECT_EQ(admob->fetchedConfigs, 0);
    Fetched(Config(9, 9, 9, 9), R"({"ads_networks":["admob"]})", /*success=*/true);
    EXPECT_EQ(ads->ads_Config->interstitial.level_start, 9);
    EXPECT_EQ(admob->fetchedConfigs, 1);
}

TEST_F(VeyAdsTest, FocusGainWithTheLockClearsItEvenWithNoAdReady) {
    StartUnits();
    ads->LockAppOpenAds = true;
    // No ad is ready yet, and the lock still goes. If it stayed, it would swallow a later return
    // that should show an ad.
    ads->OnApplicationFocus(true);
    EXPECT_FALSE(ads->LockAppOpenAds);
    admob->readyAppOpen = true;
    ads->LockAppOpenAds = true;
    // The lock covers one focus gain: this return is let go without an ad even though one is
    // ready.
    ads->OnApplicationFocus(true);
    Seconds(1.2);
    EXPECT_FALSE(admob->Called("ShowAppOpen:BackToGame"));
}

TEST_F(VeyAdsTest, AppOpenOnReturnFollowsLevelBackgroundAndCappingRules) {
    StartUnits();
    Fetched(Config(0, 0, 0, /*openStart=*/4, true, /*background=*/30, /*openCap=*/60), R"({})");
    admob->readyAppOpen = true;
    level = 4;
    // First return of a run: background time counts from the minimum date.
    ads->OnApplicationFocus(true);
    // The cover does not come up at once: it is still down after 3 frames and up after 9. The ad
    // then follows about a second later.
    Seconds(0.05);
    EXPECT_FALSE(loading->activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(loading->activeSelf());
    Seconds(1.0);
    EXPECT_TRUE(admob->Called("ShowAppOpen:BackToGame"));
    EXPECT_FALSE(loading->activeSelf());

    admob->calls.clear();
    // Moves the clock without running frames. It puts the last show well past the 60-second
    // capping, so the short absence alone refuses the next ad.
    engine::Clock::AddSeconds(100);
    ads->OnApplicationFocus(false);
    engine::Clock::AddSeconds(29);
    ads->OnApplicationFocus(true);  // away 29 s < 30 s
    Seconds(1.2);
    EXPECT_FALSE(admob->Called("ShowAppOpen:BackToGame"));
    ads->OnApplicationFocus(false);
    engine::Clock::AddSeconds(30);
    ads->OnApplicationFocus(true);  // away exactly 30 s, last show 159 s ago
    Seconds(1.2);
    EXPECT_TRUE(admob->Called("ShowAppOpen:BackToGame"));

    admob->calls.clear();
    // 120 seconds away satisfy both the background and the capping rule, so the level, one below
    // start_level, is what holds the ad back.
    level = 3;
    ads->OnApplicationFocus(false);
    engine::Clock::AddSeconds(120);
    ads->OnApplicationFocus(true);
    Seconds(1.2);
    EXPECT_FALSE(admob->Called("ShowAppOpen:BackToGame"));
}

TEST_F(VeyAdsTest, BannersAndBigBannerChoice) {
    StartUnits();
    LogManager::SetTestMode(true);
    engine::Log::ClearLines();
    ads->ListAdsControl.clear();
    ads->ShowBanner();
    EXPECT_TRUE(LogManager::Lines().empty());  // empty list: nothing, not even a line
    ads->ListAdsControl = {admob};
    ads->ShowBanner();
    ASSERT_EQ(LogManager::Lines().size(), 1u);
    EXPECT_EQ(LogManager::Lines()[0].text, "không có banner nào để show");
    admob->readyBanner = true;
    ads->ShowBanner();
    EXPECT_TRUE(admob->Called("ShowBanner"));

    admob->readyRectangle = true;
    level = 5;
    // Level 5 is past the banner level of 3 and a rectangle is ready, so the missing fetch is the
    // one thing in the way.
    ads->ShowBigBanner();  // before any fetch: nothing
    EXPECT_FALSE(admob->Called("ShowRectangle"));
    Fetched(Config(0, 0, 0, 0), R"({})");  // banner.level_show 3, not collapsible
    level = 2;
    ads->ShowBigBanner();
    EXPECT_FALSE(admob->Called("ShowRectangle"));
    level = 3;
    ads->ShowBigBanner();
    EXPECT_TRUE(admob->Called("ShowRectangle"));
    // The rectangle is requested although the fake reports it ready, so readiness does not filter
    // these requests here.
    ads->RequestAdsOnUserAction();
    EXPECT_TRUE(admob->Called("RequestRectangle"));
    EXPECT_TRUE(admob->Called("RequestAppOpen"));
    LogManager::SetTestMode(false);
}

TEST_F(VeyAdsTest, CountersAreSavedOnFocusLossAndReadBackAtStart) {
    StartUnits();
    VeyAds::AdsSaveData.InterstitialCount = 3;
    // 0.125 is exact in binary, so the stored text and the total read back carry no rounding.
    VeyAds::AdsSaveData.BannerRevenue = 0.125;
    ads->OnApplicationFocus(false);
    // The whole text is compared, so renaming or reordering a member, or writing 0.0 as 0, changes
    // the saved form and fails here.
    EXPECT_EQ(settings.GetString("AdsSaveData"),
              R"({"InterstitialCount":3,"BannerCount":0,"RewardedVideoCount":0,"AppOpenCount":0,)"
              R"("RewardedInterstitialCount":0,"InterstitialRevenue":0.0,"BannerRevenue":0.125,)"
              R"("RewardedVideoRevenue":0.0,"AppOpenRevenue":0.0,"RewardedInterstitialRevenue":0.0})");
    EXPECT_FALSE(settings.HasPendingWrites());  // flushed at once
    // The counters are static and would outlive the first VeyAds. Clearing them proves that the 3
    // below comes from the settings.
    VeyAds::AdsSaveData = {};
    engine::Node::Create("Again")->AddBehaviour<VeyAds>();
    EXPECT_EQ(VeyAds::AdsSaveData.InterstitialCount, 3u);
    EXPECT_DOUBLE_EQ(VeyAds::AdsSaveData.TotalRevenue(), 0.125);

    settings.SetString("AdsSaveData", "{broken");
    engine::Node::Create("Third")->AddBehaviour<VeyAds>();
    // Text that does not parse gives zeroed counters, not the values still in memory from the load
    // before.
    EXPECT_EQ(VeyAds::AdsSaveData, VeyAdsSaveData{});
}

}  // namespace
}  // namespace plexo

namespace plexo {
namespace {

TEST_F(VeyAdsTest, AdapterStartUpBringsFormatsUpOneSecondApartInGameTime) {
    StartUnits();
    admob->EnableBanner = admob->EnableInterstitial = admob->EnableRewardVideo = true;
    admob->EnableAppOpen = admob->EnableRewardedInterstitial = true;
    // Drops what StartUnits recorded, such as "Initialize", so the lists below hold nothing but
    // the start of the formats.
    admob->calls.clear();
    max->calls.clear();
    admob->InitAll();
    EXPECT_EQ(admob->calls, std::vector<std::string>{"InitBanner"});
    // Set while the first wait is already running. At half speed 1.9 real seconds are 0.95 game
    // seconds, just short of the step, and 2.1 are 1.05, just past it.
    engine::Time::SetTimeScale(0.5f);  // the waits stretch with the time scale
    Seconds(1.9);
    EXPECT_EQ(admob->calls, std::vector<std::string>{"InitBanner"});
    Seconds(0.2);
    EXPECT_EQ(admob->calls, (std::vector<std::string>{"InitBanner", "InitInterstitial"}));
    Seconds(2.1);
    // By 4.2 real seconds, or 2.1 game seconds, the last three have all started, so app open and
    // rewarded interstitial do not each add a further second after the reward video.
    EXPECT_EQ(admob->calls, (std::vector<std::string>{"InitBanner", "InitInterstitial", "InitRewardVideo",
                                                      "InitAppOpen", "InitRewardedInterstitial"}));
    engine::Time::SetTimeScale(1.0f);
    // Every switch off: nothing starts, however long it runs.
    max->InitAll();
    Seconds(3.0);
    EXPECT_TRUE(max->calls.empty());
}

}  // namespace
}  // namespace plexo
