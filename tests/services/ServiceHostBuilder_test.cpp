/*
 * Builds the whole service host on the active scene and checks the order of its units, their
 * lookup by type and the configuration they end up with. Each test goes through Build, which fixes
 * the network state and subscribes to the fetch outcome, then runs until an outcome arrives,
 * because the dependency check and the fetch answer later than the build. The outcomes vector is
 * therefore the signal that the host has settled, and the remaining checks read the host's units
 * and the process-wide state after it.
 */
#include "scene/ServiceHostBuilder.h"

#include "ads/VeyAdmob.h"
#include "ads/VeyAds.h"
#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "game/GameManager.h"
#include "notifications/VeyNotification.h"
#include "progression/DataManager.h"
#include "platform/engine/Scene.h"
#include "services/FileChecker.h"
#include "services/General_Config.h"
#include "services/ServiceFixture.h"
#include "services/VeyCrashlytics.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {
namespace {

class ServiceHostBuilderTest : public testing::ServiceFixture {
protected:
    // The network override and the subscription come before the host is built, so the first fetch
    // sees the chosen state and its outcome cannot be missed. The subscriber captures this, so it
    // must not be called once the fixture is gone.
    ServiceHost Build(bool online) {
        net::Reachability::SetOverride(online);
        ServiceHostDef def;
        def.configureServices = false;  // the fixture's services on its temp folder
        def.isTestMode = true;
        VeyRemoteConfig::OnFetchComplete.Subscribe([this](bool ok) { outcomes.push_back(ok); });
        return BuildServiceHost(*engine::SceneManager::GetActiveScene(), def);
    }
    std::vector<bool> outcomes;
    GameManager gameManager;
};

TEST_F(ServiceHostBuilderTest, HostStartsItsUnitsInOrderAndServesTheShippedDefaultsOffline) {
    ServiceHost h = Build(/*online=*/false);
    ASSERT_TRUE(h.game);
    EXPECT_EQ(VeyGame::instance, h.game);
    ASSERT_EQ(h.game->units.size(), 8u);
    EXPECT_EQ(h.game->units[0], h.remoteConfig);  // before the ads and the attribution unit
    EXPECT_EQ(h.game->units[1], h.analytics);
    EXPECT_EQ(h.game->units[2], h.adjust);
    EXPECT_EQ(h.game->units[3], h.ads);
    EXPECT_EQ(h.game->units[4], h.notification);
    EXPECT_EQ(VeyGame::Get<VeyNotification>(), h.notification);
    EXPECT_EQ(VeyGame::Get<VeyForceWifi>(), h.forceWifi);
    EXPECT_EQ(VeyGame::Get<FileChecker>(), h.fileChecker);
    EXPECT_EQ(VeyGame::Get<VeyCrashlytics>(), h.crashlytics);

    ASSERT_TRUE(RunUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_TRUE(VeyGame::haveDependencies);
    // Every known name has an entry even though nothing was fetched, so the shipped defaults have
    // to cover the whole name list.
    EXPECT_EQ(h.remoteConfig->RemoteDict.size(), kRemoteConfigNames.size());
    auto general = h.remoteConfig->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config);
    EXPECT_EQ(general.life_config, 30);
    ASSERT_TRUE(h.ads->ads_Config);  // read from the defaults at Init
    // This is true although the announced outcome was false, so the flag must not be read as proof
    // that the server answered.
    EXPECT_TRUE(h.ads->fetchSuccess);
    // The one adapter, tagged admob and found through ads_network_config; it
    // waits for the player's consent, so nothing is ready and every show falls back.
    ASSERT_EQ(h.ads->ListAdsControl, std::vector<BaseVeyAds*>{h.admob});
    EXPECT_EQ(h.admob->Network, AdsNetwork::admob);
    EXPECT_FALSE(h.admob->canRequestAds);
    EXPECT_FALSE(h.admob->Inited);
    EXPECT_TRUE(VeyAnalytics::firebaseInitialized);
    EXPECT_FALSE(h.adjust->inited);  // no app token in settings or defaults
    EXPECT_FALSE(h.groupLoading->activeSelf());
    EXPECT_FALSE(h.popupNoInternetConnection->activeSelf());
    EXPECT_FALSE(h.canvasWarning->activeSelf());
    // The close callback has to run exactly once even with no ad to show, and before
    // ShowInterstitial returns, since the count is read straight after the call.
    int closes = 0;
    h.ads->ShowInterstitial([&] { ++closes; }, ActionShowAds::Level_Interstitial);
    EXPECT_EQ(closes, 1);
}

TEST_F(ServiceHostBuilderTest, AppTokenComesFromStoredSettings) {
    settings->SetString(kAdjustAppTokenAndroidKey, "token-from-settings");
    ServiceHost h = Build(/*online=*/true);
    ASSERT_TRUE(RunUntil([this] { return !outcomes.empty(); }));
    EXPECT_TRUE(h.adjust->inited);
    EXPECT_EQ(h.adjust->_adjust.appToken, "token-from-settings");
    EXPECT_EQ(h.adjust->environment, AdjustEnvironment::Sandbox);  // test mode
}

TEST_F(ServiceHostBuilderTest, FetchedGeneralRecordReachesTheGameManagerAndStartsTheGate) {
    source->Set("general_config", R"({"force_wifi":{"on":true},"life_config":12,"loading_config":{"loading_time":1.5}})");
    ServiceHost h = Build(/*online=*/true);
    // Connected before the wait, so the manager is in place when the outcome is announced.
    ConnectGameManagerToServices(gameManager);
    ASSERT_TRUE(RunUntil([this] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_TRUE(GameManager::generalConfig.force_wifi.on);
    // The record gives the refill period in minutes and the player data holds seconds: 12 * 60 =
    // 720.
    EXPECT_EQ(DataManager::data.lifeTime, 720);
    EXPECT_FLOAT_EQ(DataManager::data.loadingTime, 1.5f);
    // Nothing here calls ForceWifi directly; the gate runs because the fetched record has
    // force_wifi on.
    EXPECT_TRUE(h.forceWifi->IsChecking());
    // Airplane mode: within a second and a half play stops behind the overlay.
    net::Reachability::SetOverride(false);
    Seconds(1.5);
    EXPECT_TRUE(VeyForceWifi::noInternet);
    EXPECT_TRUE(h.popupNoInternetConnection->activeSelf());
    net::Reachability::SetOverride(true);
    Seconds(1.0);
    EXPECT_FALSE(VeyForceWifi::noInternet);
    EXPECT_FALSE(h.popupNoInternetConnection->activeSelf());
}

}  // namespace
}  // namespace plexo
