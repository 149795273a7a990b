/*
 * Exercises the connection gate with an overridden network state while time is stepped forward.
 * ForceWifi starts repeated checks that take both the ForceWifiOn hook and reachability into
 * account, and their result shows in the static noInternet flag and in the overlay, which change
 * together.
 */
#include "services/VeyForceWifi.h"

#include "services/ServiceFixture.h"

namespace plexo {
namespace {

class VeyForceWifiTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The hook reads gateOn at each call, so a test can switch the gate while it is running.
        VeyForceWifi::ForceWifiOn = [this] { return gateOn; };
        overlay = engine::Node::Create("PopupNoInternet");
        overlay->SetActive(false);
        gate = Make<VeyForceWifi>("VeyForceWifi", [this](VeyForceWifi& g) { g.popupNoInternetConnection = overlay; });
        gate->Init(false);
    }
    void TearDown() override {
        // The hook is static and captures this, so it would outlive the fixture if it were not
        // cleared.
        VeyForceWifi::ForceWifiOn = nullptr;
        ServiceFixture::TearDown();
    }
    bool gateOn = true;
    engine::Node* overlay = nullptr;
    VeyForceWifi* gate = nullptr;
};

TEST_F(VeyForceWifiTest, OfflineShowsTheOverlayWithinASecondAndAHalfAndClearsWhenBack) {
    net::Reachability::SetOverride(false);
    gate->ForceWifi();
    Seconds(0.4);
    EXPECT_FALSE(VeyForceWifi::noInternet);  // first check at 0.5 s
    Seconds(0.2);
    EXPECT_TRUE(VeyForceWifi::noInternet);
    EXPECT_TRUE(overlay->activeSelf());
    net::Reachability::SetOverride(true);
    Seconds(1.0);
    EXPECT_FALSE(VeyForceWifi::noInternet);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(VeyForceWifiTest, GateSwitchedOffByConfigurationClearsTheFlagWhileOffline) {
    net::Reachability::SetOverride(false);
    gate->ForceWifi();
    Seconds(0.6);
    ASSERT_TRUE(VeyForceWifi::noInternet);
    gateOn = false;
    // The network stays off here; only the hook's answer changed, and that alone must take the
    // overlay away.
    Seconds(1.0);
    EXPECT_FALSE(VeyForceWifi::noInternet);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(VeyForceWifiTest, SwitchedOffUnitNeverChecksAndASecondStartChangesNothing) {
    net::Reachability::SetOverride(false);
    auto* off = Make<VeyForceWifi>("Off", [](VeyForceWifi& g) { g.enableVEY = false; });
    off->ForceWifi();
    Seconds(2.0);
    EXPECT_FALSE(off->IsChecking());
    EXPECT_FALSE(VeyForceWifi::noInternet);
    gate->ForceWifi();
    // Repeating the start must neither stop the running checks nor delay the first one beyond 0.6
    // s.
    gate->ForceWifi();
    Seconds(0.6);
    EXPECT_TRUE(gate->IsChecking());
    EXPECT_TRUE(VeyForceWifi::noInternet);
}

}  // namespace
}  // namespace plexo
