#include "services/FileChecker.h"

#include <filesystem>
#include <fstream>

#include "services/ServiceAssets.h"
#include "services/ServiceFixture.h"
#include "services/VeyCrashlytics.h"

namespace plexo {
namespace {

class FileCheckerTest : public testing::ServiceFixture {
protected:
    void TearDown() override {
        ServiceAssets::root.clear();
        ServiceFixture::TearDown();
    }
    std::string Warn(bool referer, bool signature, bool test, bool enabled = true) {
        ServiceAssets::root = dir.Path();
        std::ofstream(dir.File("VeyCheckData.json"))
            << "{\"isMissInstallReferer\":" << (referer ? "true" : "false")
            << ",\"isMissSDKSignature\":" << (signature ? "true" : "false") << "}";
        ServiceOverlay overlay;
        FileChecker checker;
        checker.enableVEY = enabled;
        checker.canvasWarning = &overlay;
        checker.Init(test);
        return overlay.activeSelf() ? overlay.text() : std::string("<none>");
    }
};

TEST_F(FileCheckerTest, WarnsOnlyInTestModeAboutWhatIsMissing) {
    EXPECT_EQ(Warn(true, true, true), "Missing SDK Signature and Install Referrer");
    EXPECT_EQ(Warn(true, false, true), "Missing Install Referrer");
    EXPECT_EQ(Warn(false, true, true), "Missing SDK Signature");
    EXPECT_EQ(Warn(false, false, true), "<none>");
    EXPECT_EQ(Warn(true, true, false), "<none>");
    EXPECT_EQ(Warn(true, true, true, /*enabled=*/false), "<none>");
}

TEST_F(FileCheckerTest, TheShippedAssetWarnsAboutNothing) {
    ServiceOverlay overlay;
    FileChecker checker;
    checker.canvasWarning = &overlay;
    checker.Init(true);
    EXPECT_FALSE(overlay.activeSelf());
}

TEST(VeyCrashlytics, TestHookRaisesItsMessage) {
    VeyCrashlytics unit;
    unit.Awake();
    ASSERT_TRUE(unit.LogQueue);
    try {
        unit.ExceptionTest();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "test exception please ignore");
    }
}

}  // namespace
}  // namespace plexo
