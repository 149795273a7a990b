/*
 * Checks how notifications are handed to the systemd user manager by looking at the exact commands
 * the backend runs. Fake programs placed first on PATH append their arguments to a log, which the
 * tests parse back into calls and compare whole, so an extra, missing or reordered argument fails.
 * Payload and shown-id files in a separate data folder are checked beside the calls. One last test
 * uses the real service manager and is skipped where there is none.
 */
#include "platform/sdk/NotificationDesktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/sdk/AtomicFile.h"
#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::vector<std::string>>;

// systemd-run, systemctl and the helper replaced by scripts on PATH that write
// down every argument list they get, one argument a line, "<end>" after each call.
class DesktopBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        for (const char* name : {"systemd-run", "systemctl", "plexo-notify"}) Fake(name, 0);
        // The fake folder comes first so its scripts win the lookup. The old path stays behind it
        // because the scripts themselves need tools such as basename.
        setenv("PATH", (bin.Path() + ":" + oldPath_).c_str(), 1);
        setenv("FAKE_LOG", log().c_str(), 1);
    }
    // The environment belongs to the whole process, so values left here would reach later tests,
    // including the one that needs the real systemctl.
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("FAKE_LOG");
        unsetenv("FAKE_UNITS");
    }
    // A fake program that logs its arguments, prints $FAKE_UNITS for list-units, and exits with `status`.
    void Fake(const std::string& name, int status) {
        const std::string path = bin.File(name);
        std::ofstream f(path);
        // The braces send a whole call to the log in one append. printf '%s\n' writes each
        // argument as it is, without expanding it. list-units is looked for in $2 because --user
        // comes first.
        f << "#!/bin/sh\n"
          << "{ echo \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo '<end>'; } >> \"$FAKE_LOG\"\n"
          << "[ \"$2\" = list-units ] && printf '%s' \"$FAKE_UNITS\"\n"
          << "exit " << status << "\n";
        // Flushes the script and gives up the write handle before anything tries to run it.
        f.close();
        ::chmod(path.c_str(), 0755);
    }
    std::string log() const { return bin.File("calls.log"); }
    // Turns the log back into one list per call, starting with the program name. A log that does
    // not exist reads as no calls. An argument holding a line break would come back as two
    // entries.
    Calls Logged() const {
        Calls calls;
        std::ifstream in(log());
        std::string line;
        std::vector<std::string> cur;
        while (std::getline(in, line)) {
            if (line == "<end>") {
                calls.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(line);
            }
        }
        return calls;
    }
    DesktopNotificationBackend Make() {
        DesktopNotificationBackend::Options o;
        o.dataDir = data.Path();
        o.helperPath = bin.File("plexo-notify");
        o.icon = "/usr/share/icons/plexo-vora.png";
        // Points into the fixture, so a backend made here must not outlive it.
        o.clock = [this] { return now; };
        return DesktopNotificationBackend(o);
    }
    static NotificationRecord Record(int id, SystemTime fire, std::string title, std::string text) {
        NotificationRecord r;
        r.id = id;
        r.notification.title = std::move(title);
        r.notification.text = std::move(text);
        r.notification.fireTime = fire;
        return r;
    }
    // High importance is what the payload test expects to see as the urgency "critical".
    static NotificationChannel HighChannel() {
        NotificationChannel c;
        c.id = "com.vey.plexovora";
        c.importance = NotificationImportance::High;
        return c;
    }

    testing::TempDir bin{"plexo_fake_bin"};
    testing::TempDir data{"plexo_desktop_data"};
    // 2026-03-01 08:00:00 UTC
    SystemTime now = SystemTime(std::chrono::seconds(1772352000));
    std::string oldPath_;
};

// Comparing complete argument lists shows that neither title nor text reaches the command line.
// They are then looked up in the payload file, where they must stand unchanged.
TEST_F(DesktopBackendTest, ScheduleStartsAUserTimerWithTheTextsOnlyInThePayload) {
    DesktopNotificationBackend b = Make();
    const std::string unit = b.UnitName(7);
    ASSERT_TRUE(b.IsOurUnit(unit + ".timer"));
    struct Case {
        SystemTime fire;
        std::vector<std::string> timerArgs;
    };
    // The clock stands at 08:00 UTC on 1 March, so 24 hours later gives the calendar time
    // 2026-03-02 08:00:00 UTC. The second case lies 5 seconds in the past and adds no timer
    // options.
    const Case cases[] = {
        {now + std::chrono::hours(24), {"--on-calendar=2026-03-02 08:00:00 UTC", "--timer-property=AccuracySec=1s"}},
        {now - std::chrono::seconds(5), {}},  // already due: shown at once, no timer
    };
    for (const Case& c : cases) {
        // The fakes append, so without this the second case would also read the first case's call.
        fs::remove(log());
        // Texts a shell or the service manager would read as more than text.
        ASSERT_TRUE(b.Schedule(Record(7, c.fire, "Lives $HOME", "%n `id`; rm -rf ~"), HighChannel()));
        std::vector<std::string> expected = {"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                                             "--description=Plexo Vora notification 7"};
        expected.insert(expected.end(), c.timerArgs.begin(), c.timerArgs.end());
        // The bare -- ends the options of systemd-run; what follows is the command to run. The
        // payload travels as a path.
        expected.insert(expected.end(), {"--", bin.File("plexo-notify"), "show", b.PayloadPath(7)});
        EXPECT_EQ(Logged(), Calls{expected});
    }
    const auto payload = nlohmann::json::parse(*ReadWholeFile(b.PayloadPath(7)));
    EXPECT_EQ(payload["title"], "Lives $HOME");
    EXPECT_EQ(payload["text"], "%n `id`; rm -rf ~");
    EXPECT_EQ(payload["urgency"], "critical");
    EXPECT_EQ(payload["icon"], "/usr/share/icons/plexo-vora.png");
    EXPECT_EQ(payload["appName"], "Plexo Vora");
}

TEST_F(DesktopBackendTest, AFailedStartIsReportedAndLeavesNoPayload) {
    // Replaces the fake from SetUp, which exits with 0, by one that reports failure.
    Fake("systemd-run", 1);
    DesktopNotificationBackend b = Make();
    EXPECT_FALSE(b.Schedule(Record(3, now + std::chrono::hours(1), "t", "x"), HighChannel()));
    EXPECT_FALSE(fs::exists(b.PayloadPath(3)));
}

// The timer is stopped in every case, but the close command depends on what the shown file holds.
// Its content has to be a plain nonzero number before it is passed on as an argument.
TEST_F(DesktopBackendTest, RemoveStopsTheTimerAndClosesAShownOneByItsRecordedIdOnly) {
    DesktopNotificationBackend b = Make();
    const std::string unit = b.UnitName(4);
    struct Case {
        std::string shownFile;  // what the helper recorded ("" = not shown)
        bool closes;
    };
    // "77\n" closes 77, so a trailing line break is accepted. "77; rm -rf /" is refused as a
    // whole, not cut down to 77, and "0" is no usable id.
    for (const Case& c : {Case{"", false}, Case{"77\n", true}, Case{"77; rm -rf /", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.shownFile);
        fs::remove(log());
        ASSERT_TRUE(WriteFileAtomically(b.PayloadPath(4), "{}"));
        if (!c.shownFile.empty()) {
            ASSERT_TRUE(WriteFileAtomically(b.ShownPath(4), c.shownFile));
        }
        b.Remove(4);
        // Both units are named because the notification may still be waiting in its timer or
        // already be running as a service.
        Calls expected = {{"systemctl", "--user", "stop", unit + ".timer", unit + ".service"}};
        if (c.closes) expected.push_back({"plexo-notify", "close", "77"});
        EXPECT_EQ(Logged(), expected);
        // Both files go even when the recorded id was refused, so no stale one is left for the
        // next use of this id.
        EXPECT_FALSE(fs::exists(b.PayloadPath(4)));
        EXPECT_FALSE(fs::exists(b.ShownPath(4)));
    }
}

// Of the six listed units, just 12 and 13 may be stopped. Number 13 comes with a leading status
// dot that has to be skipped. The pattern given to systemctl is not enough, since the fake prints
// its list whatever the pattern, so the backend must check each name itself.
TEST_F(DesktopBackendTest, RemoveAllFindsOursByUnitNameAndNothingElse) {
    DesktopNotificationBackend b = Make();
    const std::string p = b.UnitPrefix();
    // A foreign unit, one of another data folder, names that only start like ours.
    setenv("FAKE_UNITS",
           (p + "12.timer loaded active waiting Plexo Vora notification 12\n" + "● " + p +
            "13.service loaded failed failed x\n" + "plexo-vora-00000000-5.timer loaded active waiting x\n" + p +
            "9.timer;reboot loaded active waiting x\n" + p + "x.timer loaded x\n" + "ssh-agent.service loaded x\n")
               .c_str(),
           1);
    // Number 12 has a payload alone, as one still waiting. Number 20 also has a shown id, which
    // makes it the one for RemoveAllShown.
    ASSERT_TRUE(WriteFileAtomically(b.PayloadPath(12), "{}"));
    ASSERT_TRUE(WriteFileAtomically(b.PayloadPath(20), "{}"));
    ASSERT_TRUE(WriteFileAtomically(b.ShownPath(20), "31"));
    b.RemoveAllScheduled();
    // One listing, then a single stop that names both units together.
    EXPECT_EQ(Logged(),
              (Calls{{"systemctl", "--user", "list-units", "--all", "--plain", "--no-legend", "--no-pager", "--full",
                      p + "*"},
                     {"systemctl", "--user", "stop", p + "12.timer", p + "13.service"}}));
    EXPECT_FALSE(fs::exists(b.PayloadPath(12)));
    EXPECT_TRUE(fs::exists(b.ShownPath(20)));  // shown ones are the other call's
    fs::remove(log());
    b.RemoveAllShown();
    EXPECT_EQ(Logged(), (Calls{{"plexo-notify", "close", "31"}}));
    EXPECT_FALSE(fs::exists(b.ShownPath(20)));
    // Checked after both calls, by which time nothing of number 20 may remain.
    EXPECT_FALSE(fs::exists(b.PayloadPath(20)));
}

// Besides empty and relative paths, this refuses $, %, line breaks and backslashes, characters
// that a shell or a unit file can read as more than part of a name.
TEST(DesktopBackendPaths, OnlyPlainAbsolutePathsAreUsed) {
    EXPECT_TRUE(IsPlainPath("/home/ana/.local/share/plexo-vora"));
    for (const char* p : {"", "relative/dir", "/home/$USER/x", "/tmp/%h", "/tmp/a\nb", "/tmp/a\\x"}) {
        EXPECT_FALSE(IsPlainPath(p)) << p;
    }
}

// One real round trip where this machine runs a user service manager: the timer
// appears among the user's timers and is gone once removed.
TEST(DesktopBackendReal, ATimerReallyStartsAndStops) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The error code overload of exists reports trouble through ec instead of throwing, so an
    // unreadable folder leads to a skip.
    if (!runtime || !fs::exists(fs::path(runtime) / "systemd" / "private", ec) || FindProgram("systemd-run").empty())
        GTEST_SKIP() << "no user service manager here";
    testing::TempDir data{"plexo_desktop_real"};
    DesktopNotificationBackend::Options o;
    o.dataDir = data.Path();
    o.helperPath = "/bin/true";  // never reached: removed long before its time
    DesktopNotificationBackend b(o);
    NotificationRecord r;
    r.id = 1;
    r.notification.title = "Plexo Vora";
    // No clock is set in these options, so the time is taken from the real one. An hour ahead
    // leaves ample room to remove the timer before it fires.
    r.notification.fireTime = std::chrono::system_clock::now() + std::chrono::hours(1);
    ASSERT_TRUE(b.Schedule(r, NotificationChannel{}));
    // Asks systemctl afresh at each call, so the same check serves before and after the removal.
    auto listed = [&] {
        return RunProgram({"systemctl", "--user", "list-timers", "--all", "--no-legend", "--no-pager", "--full",
                           b.UnitPrefix() + "*"})
                   .output.find(b.UnitName(1) + ".timer") != std::string::npos;
    };
    EXPECT_TRUE(listed());
    b.RemoveAllScheduled();
    EXPECT_FALSE(listed());
}

}  // namespace
}  // namespace plexo::sdk
