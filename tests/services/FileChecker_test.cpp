/*
 * Checks which warning appears for each combination of missing parts. Warn writes the two flags
 * into a temporary asset, builds a hidden canvas with a label, runs Init and reports the text if
 * the canvas was switched on. The last two tests use the shipped asset and the crash hook instead.
 */
#include "services/FileChecker.h"

#include <filesystem>
#include <fstream>

#include "services/ServiceFixture.h"
#include "services/VeyCrashlytics.h"

namespace plexo {
namespace {

class FileCheckerTest : public testing::ServiceFixture {
protected:
    // The resource root is shared by the whole process, so it is changed back before the temp
    // folder of this test goes away.
    void TearDown() override {
        engine::Resources::SetRoot("");
        ServiceFixture::TearDown();
    }
    std::string Warn(bool referer, bool signature, bool test, bool enabled = true) {
        engine::Resources::Reset();  // assets load once per run; each case is a run
        engine::Resources::SetRoot(dir.Path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Init reads it.
        std::ofstream(dir.File("VeyCheckData.json"))
            << "{\"isMissInstallReferer\":" << (referer ? "true" : "false")
            << ",\"isMissSDKSignature\":" << (signature ? "true" : "false") << "}";
        auto* canvas = engine::Node::Create("CanvasWarning");
        canvas->SetActive(false);
        auto* label = engine::Node::Create("Warning", canvas)->AddBehaviour<ui::Text>();
        auto* checker = Make<FileChecker>("FileChecker", [&](FileChecker& c) {
            c.enableVEY = enabled;
            c.canvasWarning = canvas;
            c.warning = label;
        });
        checker->Init(test);
        // The canvas decides, not the label, whose text alone would not show that anything was
        // displayed.
        return canvas->activeSelf() ? label->text : std::string("<none>");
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
    auto* canvas = engine::Node::Create("CanvasWarning");
    canvas->SetActive(false);
    auto* checker = Make<FileChecker>("FileChecker", [&](FileChecker& c) { c.canvasWarning = canvas; });
    checker->Init(true);
    EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(FileCheckerTest, CrashUnitTestHookRaisesItsMessage) {
    auto* unit = Make<VeyCrashlytics>("VeyCrashlytics");
    ASSERT_TRUE(unit->LogQueue);
    try {
        unit->ExceptionTest();
        // Reached only if nothing was thrown; the catch is written out because the message is
        // checked too.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "test exception please ignore");
    }
}

}  // namespace
}  // namespace plexo
