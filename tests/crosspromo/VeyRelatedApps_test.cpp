// The panel and the video loader against a loopback server standing in for
// the video service and the download hosts: nothing here reaches the network.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "crosspromo/RelatedAppsItem.h"
#include "crosspromo/VeyRelatedApps.h"
#include "platform/engine/Application.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/AtomicFile.h"
#include "platform/sdk/PackageQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/net/LocalHttpServer.h"
#include "services/RuntimePlatform.h"
#include "services/ServiceFixture.h"

namespace plexo {
namespace {

// Bytes a player accepts: an MP4 "ftyp" box at the start.
const std::string kClip = std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(500, 'v');

// Runs VeyRelatedApps and its downloads against a loopback server, with cache and package folders
// inside the fixture's own directory. A test sets the page and body members, builds the unit with
// MakePanel, starts a load and then advances frames until the callback or a log line arrives. The
// hit counters and last-request strings then show what was asked of the server.
class CrossPromoTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        // The base class goes first, since dir and settings used below come from it. The platform,
        // package and application state is static and outlives a test, so it is reset here, and
        // part of it again in TearDown.
        ServiceFixture::SetUp();
        engine::Application::SetPersistentDataPath(dir.Path());
        ui::Application::Reset();
        sdk::PackageQuery::Reset();
        // A data directory of the test's own keeps programs installed on the machine from counting
        // as installed.
        sdk::PackageQuery::SetDataDirs({dir.Path() + "/xdg"});
        Platform::current = RuntimePlatform::Desktop;

        auto& srv = server.server;
        // Handlers run on the server's threads, hence the atomic counters. The last-request
        // strings are plain, so a test should read them only after the reply has had its effect.
        // The body members are read at request time and must be set before the load starts.
        srv.Get("/watch", [this](const httplib::Request& req, httplib::Response& res) {
            ++watchHits;
            lastUserAgent = req.get_header_value("User-Agent");
            lastWatchQuery = req.target;
            res.set_content(watchPage, "text/html");
        });
        srv.Get("/get_video_info", [this](const httplib::Request& req, httplib::Response& res) {
            ++infoHits;
            lastInfoTarget = req.target;
            res.set_content(infoBody, "application/x-www-form-urlencoded");
        });
        srv.Get("/stream", [this](const httplib::Request& req, httplib::Response& res) {
            ++streamHits;
            lastItag = req.get_param_value("itag");
            res.set_content(streamBody, "video/mp4");
        });
        srv.Get("/direct.mp4", [this](const httplib::Request&, httplib::Response& res) {
            ++directHits;
            res.set_content(directBody, "video/mp4");
        });
        srv.Get("/icon.png", [](const httplib::Request&, httplib::Response& res) { res.set_content("PNGDATA", "image/png"); });
        srv.Get("/gone.mp4", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // The port is known only after the start, so the www host setting has to follow it.
        server.Start();

        // Links are recognised by video.test and vid.test, but the page and info requests go to
        // the www host, which is the loopback server. The scheme is http to match that server.
        settings->SetString("video_main_host", "video.test");
        settings->SetString("video_short_host", "vid.test");
        settings->SetString("video_www_host", "127.0.0.1:" + std::to_string(server.Port()));
        settings->SetString("video_api_host", "api.video.test");
        settings->SetString("video_request_scheme", "http");
    }
    void TearDown() override {
        sdk::PackageQuery::Reset();
        Platform::current = RuntimePlatform::Desktop;
        ServiceFixture::TearDown();
    }

    std::string Stream(int itag) { return server.Url("/stream?itag=" + std::to_string(itag)); }
    // Itag 160 is the stream the loader should pick: 18 has more lines and 140 has no picture. The
    // addresses hold the server's port, so call this only once the server has started.
    std::string PlayerData() {
        return R"({"streamingData":{"formats":[{"itag":18,"url":")" + Stream(18) + R"("}],)" +
               R"("adaptiveFormats":[{"url":")" + Stream(160) + R"("},{"url":")" + Stream(140) + R"("}]}})";
    }

    // The unit with a panel, a scroll view and the entry template.
    VeyRelatedApps* MakePanel() {
        // The batch lives until the function returns, past the point where the unit's fields are
        // set. A shorter scope would end it while the unit is still without panel, scroll view or
        // template.
        engine::AwakeBatch batch;
        auto* holder = engine::Node::Create("RelatedApps");
        auto* panel = engine::Node::Create("Panel", holder);
        panel->AddBehaviour<ui::RectTransform>();
        auto* content = engine::Node::Create("Content", panel);
        content->AddBehaviour<ui::RectTransform>();
        auto* scroll = panel->AddBehaviour<ui::ScrollView>();
        scroll->content = content->GetBehaviour<ui::RectTransform>();
        auto* unit = holder->AddBehaviour<VeyRelatedApps>();
        unit->RelatedAppsObject = panel;
        unit->scroll = scroll;
        unit->scrollContent = content;
        unit->itemTemplate = [](engine::Node* parent) {
            engine::AwakeBatch b;
            auto* n = engine::Node::Create("Entry", parent);
            n->AddBehaviour<ui::RectTransform>()->sizeDelta = {300, 400};
            auto* item = n->AddBehaviour<RelatedAppsItem>();
            item->iLoading = engine::Node::Create("Loading", n)->AddBehaviour<ui::Image>();
            item->rImg = engine::Node::Create("Video", n)->AddBehaviour<ui::RawImage>();
            item->iconImg = engine::Node::Create("Icon", n)->AddBehaviour<ui::RawImage>();
            return item;
        };
        return unit;
    }
    // StoreUrlIOS stays unset, which the iPhone test relies on.
    static RelatedAppInfoModule App(std::string name, std::string pkg, std::string video) {
        RelatedAppInfoModule a;
        a.AppName = std::move(name);
        a.StoreUrl = VeyRelatedApps::storeWebDetailsPrefix + pkg;
        a.VideoUrl = std::move(video);
        return a;
    }
    // The package id is carried by the file name; the query looks for it with .desktop added in an
    // applications folder.
    void Install(const std::string& pkg) {
        std::filesystem::create_directories(dir.Path() + "/xdg/applications");
        std::ofstream(dir.Path() + "/xdg/applications/" + pkg + ".desktop") << "[Desktop Entry]\n";
    }
    // Runs frames (game time) until the callback answered.
    bool Await(const std::optional<std::string>& answer) {
        return RunUntil([&] { return answer.has_value(); }, 10.0);
    }

    testing::LocalHttpServer server;
    std::string watchPage, infoBody, streamBody = kClip, directBody = kClip;
    std::atomic<int> watchHits{0}, infoHits{0}, streamHits{0}, directHits{0};
    std::string lastUserAgent, lastWatchQuery, lastInfoTarget, lastItag;
};

// The loader turns the short link into a watch request, takes the player data from the page,
// downloads the smallest MP4 video, saves it and calls back with the path. The file is named after
// the link as passed in, not after the watch address.
TEST_F(CrossPromoTest, WatchPageToCachedFileToCallbackThenServedFromTheCache) {
    watchPage = "<html><script>var ytInitialPlayerResponse = " + PlayerData() + ";</script></html>";
    auto* unit = MakePanel();
    const std::string link = "https://vid.test/Clip_01";
    std::optional<std::string> answer;
    unit->LoadVideoCrt(link, [&](const std::string& p) { answer = p; });
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(*answer, dir.Path() + "/" + crosspromo::MD5Hash(link) + ".mp4");
    EXPECT_EQ(lastItag, "160");
    EXPECT_EQ(lastWatchQuery, std::string("/watch?v=Clip_01") + crosspromo::kWatchQuerySuffix);
    EXPECT_EQ(lastUserAgent, crosspromo::kVideoUserAgent);
    EXPECT_EQ(sdk::ReadWholeFile(*answer).value_or(""), kClip);
    EXPECT_TRUE(Logged("Save video with path " + *answer));
    EXPECT_TRUE(Logged("Path là " + *answer));
    EXPECT_TRUE(Logged("Load xong video " + Stream(160) + "&ratebypass=yes"));
    EXPECT_FALSE(std::filesystem::exists(*answer + ".tmp"));

    // Cached: answered inside the call, nothing requested.
    std::optional<std::string> again;
    unit->LoadVideoCrt(link, [&](const std::string& p) { again = p; });
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *answer);
    EXPECT_EQ(watchHits.load(), 1);
    EXPECT_EQ(streamHits.load(), 1);
}

TEST_F(CrossPromoTest, TheCallbackWaitsFiveSecondsOfGameTimeAfterTheSave) {
    auto* unit = MakePanel();
    std::optional<std::string> answer;
    unit->LoadVideoCrt(server.Url("/direct.mp4"), [&](const std::string& p) { answer = p; });
    // The wait is counted from the save, so the test first runs to that log line; 4.5 seconds
    // later the callback must still be pending.
    ASSERT_TRUE(RunUntil([&] { return Logged("Save video with path " + VeyRelatedApps::CachePath(server.Url("/direct.mp4"))); }));
    Seconds(4.5);
    EXPECT_FALSE(answer);
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(directHits.load(), 1);
}

TEST_F(CrossPromoTest, LoginRequiredGoesThroughTheInfoRequest) {
    watchPage = R"(<script>{"playabilityStatus":{"status": "LOGIN_REQUIRED"}}</script>)";
    std::string encoded;
    // Every byte is escaped, so '{' becomes %7B and nothing in the JSON can be taken for a field
    // separator. The unsigned type keeps bytes above 0x7F from being sign-extended, and four chars
    // hold '%', two digits and the terminator.
    for (unsigned char c : PlayerData()) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        encoded += buf;
    }
    infoBody = "status=ok&player_response=" + encoded;
    auto* unit = MakePanel();
    std::optional<std::string> answer;
    unit->LoadVideoCrt("https://www.video.test/watch?v=Locked9", [&](const std::string& p) { answer = p; });
    ASSERT_TRUE(Await(answer));
    EXPECT_TRUE(Logged("MM"));
    EXPECT_EQ(lastInfoTarget, "/get_video_info?video_id=Locked9&eurl=https://api.video.test/v/Locked9");
    EXPECT_EQ(lastItag, "160");
}

// Failures reach the caller in two ways. When no stream can be resolved the callback is never run,
// so the caller hears nothing; when the download itself fails it is run with an empty path.
TEST_F(CrossPromoTest, FailedResolutionsNeverCallBackAndAFailedDownloadAnswersEmpty) {
    auto* unit = MakePanel();
    struct Case {
        std::string page;
        std::string log;
    };
    const Case cases[] = {
        {"<html>no player here</html>", "Player data unusable: "},
        {"ytInitialPlayerResponse = {\"streamingData\":{\"formats\":[]}};", "Player data unusable: "},
        {"ytInitialPlayerResponse = {\"streamingData\":{\"formats\":[{\"url\":\"" + Stream(140) + "\"}]}};",
         "No MP4 video stream"},
        {R"({"status":"LOGIN_REQUIRED"})", "No player_response in the video info"},
    };
    int n = 0;
    for (const Case& c : cases) {
        watchPage = c.page;
        infoBody = "status=fail";
        // The first two cases expect the same log prefix, so old lines must go or the second would
        // pass on the first one's message.
        engine::Log::ClearLines();
        bool called = false;
        // The counter gives X0 to X3, so no case can be answered from another's result.
        unit->LoadVideoCrt("https://video.test/watch?v=X" + std::to_string(n++), [&](const std::string&) { called = true; });
        ASSERT_TRUE(RunUntil([&] {
            for (const auto& l : engine::Log::Lines())
                if (l.text.starts_with(c.log)) return true;
            return false;
        })) << c.page;
        // Six seconds exceed the five-second wait before a callback, so a late one would be
        // caught.
        Seconds(6);
        EXPECT_FALSE(called) << c.page;
    }
    EXPECT_EQ(streamHits.load(), 0);

    std::optional<std::string> answer;
    unit->LoadVideoCrt(server.Url("/gone.mp4"), [&](const std::string& p) { answer = p; });
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(*answer, "");
    EXPECT_FALSE(std::filesystem::exists(VeyRelatedApps::CachePath(server.Url("/gone.mp4"))));

    // A catalogue or stream address can never make the game read a local file.
    std::ofstream(dir.File("secret.txt")) << "secret";
    std::optional<std::string> local;
    unit->LoadVideoCrt("file://" + dir.File("secret.txt"), [&](const std::string& p) { local = p; });
    ASSERT_TRUE(Await(local));
    EXPECT_EQ(*local, "");
}

// The failure is logged as a connection error and not as unusable player data, so the request
// itself counts as failed, and the callback stays silent as for other failed resolutions.
TEST_F(CrossPromoTest, AnOversizedWatchPageEndsAsAConnectionError) {
    watchPage = "ytInitialPlayerResponse = {" + std::string(10u << 20, 'a') + "};";
    auto* unit = MakePanel();
    bool called = false;
    unit->LoadVideoCrt("https://vid.test/Big", [&](const std::string&) { called = true; });
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& l : engine::Log::Lines())
            if (l.text.starts_with("Connection error: ")) return true;
        return false;
    }));
    EXPECT_FALSE(called);
}

// ShowRelatedApps opens the panel at once with the entries as they were. The next frame hides the
// installed one, the one without a video and the one with Show false; the frame after that starts
// preparing the one left. Merging these steps would break the checks between the frames.
TEST_F(CrossPromoTest, EntriesAreFilteredOneFrameLaterAndPlayOneFrameAfterThat) {
    Install("com.plexo.installed");
    auto* unit = MakePanel();
    RelatedAppsDataModule data;
    data.Apps = {App("Installed", "com.plexo.installed", server.Url("/direct.mp4")),
                 App("Knots", "com.plexo.knots", server.Url("/direct.mp4")), App("NoVideo", "com.plexo.novideo", "")};
    data.Apps.push_back(App("Off", "com.plexo.off", server.Url("/direct.mp4")));
    data.Apps.back().Show = false;
    unit->SetCatalogue(data);
    ASSERT_EQ(unit->Items.size(), 4u);
    EXPECT_FALSE(unit->PanelShown());
    EXPECT_TRUE(unit->AnyEntryQualifies());

    unit->ShowRelatedApps();
    EXPECT_TRUE(unit->PanelShown());
    EXPECT_TRUE(unit->Items[0]->node()->activeSelf());  // not filtered yet
    Frame();
    EXPECT_FALSE(unit->Items[0]->node()->activeSelf());
    EXPECT_TRUE(unit->Items[1]->node()->activeSelf());
    EXPECT_FALSE(unit->Items[2]->node()->activeSelf());
    EXPECT_FALSE(unit->Items[3]->node()->activeSelf());
    EXPECT_TRUE(Logged(" Bingo Pakage com.plexo.installed đã cài đặt"));
    EXPECT_TRUE(Logged("Pakage com.plexo.knots chưa cài đặt"));
    EXPECT_FALSE(Logged("Prepare"));
    Frame();
    EXPECT_TRUE(Logged("Prepare"));

    // The source-less first preparation fails, the video is loaded, the second plays.
    RelatedAppsItem* knots = unit->Items[1].Get();
    EXPECT_TRUE(knots->Loading());
    // The limit has to cover the download and the five-second wait after the save.
    ASSERT_TRUE(RunUntil([&] { return knots->Playing(); }, 10.0));
    EXPECT_FALSE(knots->Loading());
    EXPECT_TRUE(Logged("Prepare video complete"));
    EXPECT_TRUE(Logged("Url là " + VeyRelatedApps::CachePath(server.Url("/direct.mp4"))));
    EXPECT_TRUE(knots->vPlayer->isLooping);

    // Hiding stops every preview; showing again plays from the cache.
    unit->HideRelatedApps();
    EXPECT_FALSE(unit->PanelShown());
    EXPECT_FALSE(knots->Playing());
    unit->ShowRelatedApps();
    ASSERT_TRUE(RunUntil([&] { return knots->Playing(); }));
    EXPECT_EQ(directHits.load(), 1);
    EXPECT_EQ(unit->scroll->horizontalNormalizedPosition(), 0.0f);
}

// AnyEntryQualifies asks about installs and the scan in ShowRelatedApps does not, so the two
// disagree for one frame, until the filter finds no entry left and closes the panel.
TEST_F(CrossPromoTest, APanelWhoseEveryEntryIsInstalledEndsHidden) {
    Install("com.plexo.a");
    auto* unit = MakePanel();
    RelatedAppsDataModule data;
    data.Apps = {App("A", "com.plexo.a", "https://vid.test/A")};
    unit->SetCatalogue(data);
    EXPECT_FALSE(unit->AnyEntryQualifies());
    unit->ShowRelatedApps();
    EXPECT_TRUE(unit->PanelShown());  // the first scan does not ask about installs
    Frame();
    EXPECT_FALSE(unit->PanelShown());
}

// ShowRelatedApps looks for StoreUrlIOS, while the filter one frame later does not. With A alone
// the panel therefore opens a frame late; once B brings an iOS address it opens at once, and A is
// shown as well.
TEST_F(CrossPromoTest, OnIPhoneOnlyAnEntryWithAnIOSStoreOpensThePanel) {
    Platform::current = RuntimePlatform::IPhonePlayer;
    auto* unit = MakePanel();
    RelatedAppsDataModule data;
    data.Apps = {App("A", "com.plexo.a", server.Url("/direct.mp4"))};
    unit->SetCatalogue(data);
    unit->ShowRelatedApps();
    EXPECT_FALSE(unit->PanelShown());  // the first scan wants an iOS store address
    Frame();
    EXPECT_TRUE(unit->PanelShown());  // the filter counts the entry all the same
    // Hidden again so that the next opening is the work of the new catalogue.
    unit->HideRelatedApps();

    data.Apps.push_back(App("B", "com.plexo.b", server.Url("/direct.mp4")));
    data.Apps.back().StoreUrlIOS = "https://apps.apple.com/app/id1";
    unit->SetCatalogue(data);
    unit->ShowRelatedApps();
    EXPECT_TRUE(unit->PanelShown());
    Frame();
    EXPECT_TRUE(unit->PanelShown());
    EXPECT_TRUE(unit->Items[0]->node()->activeSelf());  // shown by the filter all the same
}

// The cached file is no video, so the entry fails on it and downloads the link once, and the new
// body does not play either. The second failure must end the attempts, or a broken address would
// be requested over and over.
TEST_F(CrossPromoTest, ACachedFileThatDoesNotPlayIsFetchedAgainOnceThenKeepsItsIndicator) {
    directBody = "<html>an error page served as 200</html>";
    const std::string link = server.Url("/direct.mp4");
    std::filesystem::create_directories(dir.Path());
    std::ofstream(VeyRelatedApps::CachePath(link)) << "torn";
    auto* unit = MakePanel();
    RelatedAppsDataModule data;
    data.Apps = {App("A", "com.plexo.a", link)};
    unit->SetCatalogue(data);
    unit->ShowRelatedApps();
    ASSERT_TRUE(RunUntil([&] { return Logged("Video still unplayable after a fresh download: " + link); }, 15.0));
    EXPECT_EQ(directHits.load(), 1);
    // Seven seconds are longer than the wait after a save, enough for a further request to show in
    // the counter.
    Seconds(7);
    EXPECT_EQ(directHits.load(), 1);
    EXPECT_TRUE(unit->Items[0]->Loading());
    EXPECT_FALSE(unit->Items[0]->Playing());
}

TEST_F(CrossPromoTest, TapOpensTheStorePageAndIconsAreCached) {
    auto* unit = MakePanel();
    RelatedAppsDataModule data;
    data.Apps = {App("A", "com.plexo.a", server.Url("/direct.mp4"))};
    data.Apps[0].IconUrl = server.Url("/icon.png");
    data.Apps.push_back(App("B", "x", server.Url("/direct.mp4")));
    data.Apps.back().StoreUrl = "https://other.store/app?id=b c";
    unit->SetCatalogue(data);
    unit->ShowRelatedApps();
    Frame();
    unit->Items[0]->OnClick();
    unit->Items[1]->OnClick();
    ASSERT_EQ(ui::Application::Opened().size(), 2u);
    EXPECT_EQ(ui::Application::Opened()[0], "https://play.google.com/store/apps/details?id=com.plexo.a");
    // A store address without the details prefix is the package name whole, encoded into the query.
    EXPECT_EQ(ui::Application::Opened()[1],
              "https://play.google.com/store/apps/details?id=https%3A%2F%2Fother.store%2Fapp%3Fid%3Db%20c");
    // The platform is read at the tap, so switching it after the catalogue was set still changes
    // the form of the address.
    Platform::current = RuntimePlatform::Android;
    unit->Items[0]->OnClick();
    EXPECT_EQ(ui::Application::Opened().back(), "market://details?id=com.plexo.a");

    // The icon arrives by download, so its path stays empty for the first frames.
    ASSERT_TRUE(RunUntil([&] { return !unit->Items[0]->IconPath().empty(); }));
    EXPECT_EQ(unit->Items[0]->IconPath(), VeyRelatedApps::IconCachePath(server.Url("/icon.png")));
    EXPECT_EQ(sdk::ReadWholeFile(unit->Items[0]->IconPath()).value_or(""), "PNGDATA");
}

// An id counts as installed if one of three sources has it: a .desktop file in applications, a
// folder under flatpak/app, or the declared list. This test does not use the fixture, so it has to
// restore the static query state itself at the end.
TEST(PackageQuery, DesktopEntriesFlatpaksAndDeclaredIdsCountAsInstalled) {
    testing::TempDir d{"plexo_pkg"};
    std::filesystem::create_directories(d.Path() + "/applications");
    std::filesystem::create_directories(d.Path() + "/flatpak/app/org.plexo.flat");
    std::ofstream(d.Path() + "/applications/org.plexo.desk.desktop") << "";
    // This file lies one level above applications, where ../secret would lead if the name were
    // joined to the path as it is.
    std::ofstream(d.Path() + "/secret.desktop") << "";
    sdk::PackageQuery::SetDataDirs({d.Path()});
    sdk::PackageQuery::SetDeclared({"org.plexo.declared"});
    EXPECT_TRUE(sdk::PackageQuery::GetPackageInfo("org.plexo.desk"));
    EXPECT_TRUE(sdk::PackageQuery::GetPackageInfo("org.plexo.flat"));
    EXPECT_TRUE(sdk::PackageQuery::GetPackageInfo("org.plexo.declared"));
    std::string why;
    EXPECT_FALSE(sdk::PackageQuery::GetPackageInfo("org.plexo.absent", &why));
    EXPECT_EQ(why, "package not found");
    // The reason differs from that of an absent package, which shows that these names are turned
    // away for their form and not merely not found.
    for (const char* hostile : {"../secret", "..", "a/b", "", "-x", ".hidden", "a b"}) {
        EXPECT_FALSE(sdk::PackageQuery::GetPackageInfo(hostile, &why)) << hostile;
        EXPECT_EQ(why, "not a package name");
    }
    sdk::PackageQuery::Reset();
}

}  // namespace
}  // namespace plexo
