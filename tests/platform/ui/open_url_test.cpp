// Opening an address in the system's handler: xdg-open gets the address as
// its one argument, never through a shell, and the call returns before
// xdg-open does (a browser can take seconds to start; a frame must not wait).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ui/Application.h"

namespace plexo::ui {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fake xdg-open first in PATH: it notes that it started, then holds on
// until the test lets it go (or 20 s pass), then writes its arguments, one
// per line, NUL-free, and how it ended.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plexo-open-url-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        const fs::path fake = dir / "bin" / "xdg-open";
        std::ofstream(fake) << "#!/bin/sh\n"
                               "d='" + dir.string() + "'\n"
                               ": > \"$d/started\"\n"
                               "i=0\n"
                               "while [ ! -e \"$d/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "[ -e \"$d/release\" ] || echo timeout > \"$d/timeout\"\n"
                               "printf '%s\\n' \"$#\" \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" \"$d/args\"\n";
        fs::permissions(fake, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
        const char* env = std::getenv("PLEXO_OPEN_URLS");
        hadEnv = env != nullptr;
        if (env) oldEnv = env;
        unsetenv("PLEXO_OPEN_URLS");
        Application::Reset();
        Application::UseSystemOpener(true);
    }
    void TearDown() override {
        std::ofstream(dir / "release");  // never leave a fake waiting
        WaitFor([] { return Application::OpenersRunning() == 0; });
        Application::UseSystemOpener(false);
        Application::Reset();
        setenv("PATH", oldPath.c_str(), 1);
        if (hadEnv) setenv("PLEXO_OPEN_URLS", oldEnv.c_str(), 1);
        fs::remove_all(dir);
    }
    template <class F>
    static bool WaitFor(F done) {
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return done();
    }
    fs::path dir;
    std::string oldPath, oldEnv;
    bool hadEnv = false;
};

TEST_F(OpenUrlTest, ReturnsWhileXdgOpenStillRunsAndHandsTheAddressOverIntact) {
    // Characters a shell would act on, to show that none is between us and xdg-open.
    const std::string url = "https://studio.example/privacy?lang=vi&from=$(id)`id`;x|y'\"*";
    ASSERT_TRUE(Application::OpenURL(url));
    // xdg-open cannot end before the release below, so the call did not wait for it.
    EXPECT_EQ(Application::OpenersRunning(), 1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "started"); })) << "xdg-open was not started";
    EXPECT_FALSE(fs::exists(dir / "args"));
    std::ofstream(dir / "release");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "args"); }));
    EXPECT_FALSE(fs::exists(dir / "timeout"));
    EXPECT_EQ(Read(dir / "args"), "1\n" + url + "\n");
    // The worker waited for the child: none is left behind.
    EXPECT_TRUE(WaitFor([] { return Application::OpenersRunning() == 0; }));
    EXPECT_EQ(Application::Opened(), std::vector<std::string>{url});
}

TEST_F(OpenUrlTest, RefusedAddressesAndTheOffSwitchStartNothing) {
    std::ofstream(dir / "release");
    for (const char* bad : {"-https://x", "https://x\n--help", "https://a b", "file:///etc/passwd", "javascript:1",
                            "https://", "market://details?id=\x7f"}) {
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    }
    EXPECT_EQ(Application::OpenersRunning(), 0);
    EXPECT_TRUE(Application::Opened().empty());

    setenv("PLEXO_OPEN_URLS", "0", 1);
    EXPECT_FALSE(Application::SystemOpenerOn());
    EXPECT_TRUE(Application::OpenURL("https://studio.example/privacy"));
    EXPECT_EQ(Application::OpenersRunning(), 0);
    EXPECT_EQ(Application::Opened().size(), 1u);  // recorded, not opened

    // Headless builds do not open unless asked to.
    unsetenv("PLEXO_OPEN_URLS");
    Application::UseSystemOpener(false);
    EXPECT_FALSE(Application::SystemOpenerOn());
    setenv("PLEXO_OPEN_URLS", "1", 1);
    EXPECT_TRUE(Application::SystemOpenerOn());
    unsetenv("PLEXO_OPEN_URLS");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir / "started"));
}

}  // namespace
}  // namespace plexo::ui
