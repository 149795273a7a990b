// The game manager's calls into the notification unit, as the scene wires them.
#include "ads/VeyAds.h"
#include "game/GameManager.h"
#include "notifications/VeyNotification.h"
#include "platform/engine/Scene.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "scene/ServiceHostBuilder.h"
#include "services/ServiceFixture.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {
namespace {

// Runs the real service host with a game manager connected to it, so a pause or focus call travels
// through the wiring into the notification service. Its records are the evidence: one refill
// record should go from Scheduled to Cancelled, and calls made under an ad lock should leave the
// list unchanged.
class NotificationWiringTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        sdk::NotificationService::SetScriptedPermission(sdk::NotificationPermission::Allowed);
        ServiceHostDef def;
        def.configureServices = false;
        // Subscribed before the host is built, so a fetch that completes during the build still
        // sets the flag awaited below.
        VeyRemoteConfig::OnFetchComplete.Subscribe([this](bool) { fetched = true; });
        host = BuildServiceHost(*engine::SceneManager::GetActiveScene(), def);
        ASSERT_TRUE(RunUntil([this] { return fetched; }));
        ConnectGameManagerToServices(gameManager);
        GameManager::generalConfig.notification_config.heart_notification = {true, 5, "Lives are full!", "Play", 0};
        DataManager::data.lifeTime = 1800;
        // A refill is scheduled only when no lives are left; with one life the pause would record
        // nothing.
        LifeSystem::totalLives(0);
    }
    void TearDown() override {
        sdk::NotificationService::SetScriptedPermission(std::nullopt);
        ServiceFixture::TearDown();
    }
    std::vector<sdk::NotificationStatus> Statuses() {
        std::vector<sdk::NotificationStatus> out;
        for (const auto& r : sdk::Sdk::Notifications().Records()) out.push_back(r.status);
        return out;
    }

    bool fetched = false;
    ServiceHost host;
    GameManager gameManager;
};

TEST_F(NotificationWiringTest, PauseSchedulesTheRefillAndFocusCancelsItUnlessAFullScreenAdCausedThem) {
    using S = sdk::NotificationStatus;
    host.ads->LockAppOpenAds = true;  // the pause of a full-screen ad
    gameManager.OnApplicationPause(true);
    EXPECT_TRUE(Statuses().empty());
    host.ads->LockAppOpenAds = false;
    gameManager.OnApplicationPause(true);
    ASSERT_EQ(Statuses(), std::vector<S>{S::Scheduled});
    EXPECT_EQ(sdk::Sdk::Notifications().Records()[0].id, DataManager::data.notiRefillId);
    host.ads->LockAppOpenAds = true;
    // Coming back from a full-screen ad must keep the pending refill, so the lock has to be tested
    // on focus as well as on pause.
    gameManager.OnApplicationFocus(true);
    EXPECT_EQ(Statuses(), std::vector<S>{S::Scheduled});
    host.ads->LockAppOpenAds = false;
    gameManager.OnApplicationFocus(true);
    // Still a single entry: cancelling changes the status of the existing record and does not
    // remove it.
    EXPECT_EQ(Statuses(), std::vector<S>{S::Cancelled});
}

}  // namespace
}  // namespace plexo
