/*
 * Drives the remote config service through fetch, activate and update checks, with a scripted
 * source for most cases and a local HTTP server for the real one. Fetched values stay pending
 * until they are activated, so most tests call Fetch and then Activate before reading values. The
 * callbacks arrive through a main-thread pump, which the fixture turns until the answer is in.
 * Time comes from a fake clock that tests move by hand, so throttling needs no waiting. The last
 * two tests check the document and state parsers on their own.
 */
#include "platform/sdk/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/engine/Log.h"

#include "platform/net/LocalHttpServer.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

using namespace std::chrono_literals;

// The function handed out captures this object by address, so the clock must stay where it is and
// outlive each service made with it. A test moves time by writing to now, and the service sees the
// new value at its next reading.
struct FakeClock {
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));
    RemoteConfigService::Clock Fn() {
        return [this] { return now; };
    }
};

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    // Pins the network as reachable so results do not depend on the machine. The override outlives
    // a single test object, so TearDown has to lift it; otherwise the offline test would leave
    // later tests offline.
    void SetUp() override { net::Reachability::SetOverride(true); }
    void TearDown() override { net::Reachability::SetOverride(std::nullopt); }

    // Each service reads the fixture's clock and refuses fetches less than ten seconds apart.
    // Without a path argument the state path stays empty.
    std::unique_ptr<RemoteConfigService> Make(std::shared_ptr<RemoteConfigSource> src, std::string statePath = {}) {
        RemoteConfigService::Options o;
        o.statePath = std::move(statePath);
        o.minimumFetchInterval = 10s;
        o.clock = clock.Fn();
        return std::make_unique<RemoteConfigService>(std::move(src), o);
    }
    // Turns the callback into a plain return value by running the pump until it has fired. The 0s
    // argument does not lift the ten second minimum from Make. If the callback never comes, the
    // expectation fails and the result is Canceled, a status no test here asks for.
    TaskStatus Fetch(RemoteConfigService& s) {
        std::optional<TaskStatus> status;
        s.FetchAsync(0s, [&](TaskStatus t) { status = t; });
        EXPECT_TRUE(pump.RunUntil([&] { return status.has_value(); }));
        return status.value_or(TaskStatus::Canceled);
    }
    // Works like Fetch. The result is true when the activation brought in new values; false also
    // stands for a callback that never came, but then the expectation has already failed.
    bool Activate(RemoteConfigService& s) {
        std::optional<bool> done;
        s.ActivateAsync([&](bool a) { done = a; });
        EXPECT_TRUE(pump.RunUntil([&] { return done.has_value(); }));
        return done.value_or(false);
    }

    testing::MainThreadPump pump;
    FakeClock clock;
};

TEST_F(RemoteConfigServiceTest, DefaultsUntilAFetchIsActivated) {
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    src->Set("a", "remote");
    auto s = Make(src);
    s->SetDefaultsAsync({{"a", "default"}, {"b", "only default"}}, nullptr);
    // Read with no pump turn after SetDefaultsAsync, so the defaults must be in place as soon as
    // that call returns.
    EXPECT_EQ(s->GetValue("a"), "default");
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
    EXPECT_EQ(s->Info().LastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(s->GetValue("a"), "default");  // fetched, not yet active
    EXPECT_TRUE(Activate(*s));
    EXPECT_EQ(s->GetValue("a"), "remote");
    EXPECT_EQ(s->GetValue("b"), "only default");
    EXPECT_FALSE(Activate(*s));  // nothing new to activate
    // Keys are the union of remote and default ones: "b" exists only among the defaults.
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RemoteConfigServiceTest, FetchesCloserThanTheIntervalAreThrottledUntilItsEnd) {
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    auto s = Make(src);
    auto first = clock.now;
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
    clock.now += 3s;
    EXPECT_EQ(Fetch(*s), TaskStatus::Faulted);
    auto info = s->Info();
    EXPECT_EQ(info.LastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.LastFetchFailureReason, FetchFailureReason::Throttled);
    // The end is counted from the fetch that succeeded, not from the refused try at 3 s, so
    // repeated tries do not push it back.
    EXPECT_EQ(info.ThrottledEndTime, first + 10s);
    // Exactly ten seconds later is already allowed: the end time itself is no longer throttled.
    clock.now = first + 10s;
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
}

TEST_F(RemoteConfigServiceTest, OfflineOrFailingSourceReportsAnError) {
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    auto s = Make(src);
    net::Reachability::SetOverride(false);
    EXPECT_EQ(Fetch(*s), TaskStatus::Faulted);
    EXPECT_EQ(s->Info().LastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(s->Info().LastFetchFailureReason, FetchFailureReason::Error);

    auto none = Make(std::make_shared<HttpRemoteConfigSource>(""));
    EXPECT_EQ(Fetch(*none), TaskStatus::Faulted);
}

TEST_F(RemoteConfigServiceTest, AFailedFetchKeepsItsCauseUntilTheNextSuccess) {
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    auto s = Make(src);
    src->SetFailing(true);
    EXPECT_EQ(Fetch(*s), TaskStatus::Faulted);
    EXPECT_EQ(s->Info().LastFetchError, "the remote configuration server did not answer");
    src->SetFailing(false);
    // Moves a full interval on, so throttling cannot be what decides the next fetch.
    clock.now += 10s;
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
    EXPECT_EQ(s->Info().LastFetchError, "");
    clock.now += 1s;  // throttled: its own status says why
    EXPECT_EQ(Fetch(*s), TaskStatus::Faulted);
    EXPECT_EQ(s->Info().LastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(s->Info().LastFetchError, "");
}

// The stored values are read like any other file of ours: never from a FIFO
// or a device, never past the cap; a file that cannot be used is named in one
// error line, left where it is, and the service starts from its defaults.
TEST_F(RemoteConfigServiceTest, AStoredStateThatCannotBeUsedIsReportedAndSkipped) {
    testing::TempDir dir("plexo_rc_bad_state");
    // One way to spoil the state file: make puts it at the path, and the service is then started
    // on that path.
    struct Case {
        const char* why;
        void (*make)(const std::string& path);
        const char* error;  // part of the line; empty: no line at all
    } cases[] = {
        {"missing (first run)", [](const std::string&) {}, ""},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "is a character device"},
        {"sparse giant",
         [](const std::string& p) {
             // Creates an empty file, then stretches it to 2^36 bytes, which is 64 GiB. Where the
             // file system supports holes this takes next to no disk space.
             std::ofstream{p};
             std::filesystem::resize_file(p, 1ull << 36);
         },
         "is 64 GiB, more than the 8 MiB such a file may have"},
        {"garbage", [](const std::string& p) { std::ofstream(p) << "{\"active\": 5}"; }, "do not parse"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a name of its own, state0.json to state4.json, because the files of
        // earlier cases are still lying there.
        const std::string path = dir.File("state" + std::to_string(n++) + ".json");
        c.make(path);
        // Cleared just before the service is built, so the lines counted below come from this case
        // alone.
        engine::Log::ClearLines();
        auto s = Make(std::make_shared<HttpRemoteConfigSource>(""), path);
        s->SetDefaultsAsync({{"k", "default"}}, nullptr);
        EXPECT_EQ(s->GetValue("k"), "default") << c.why;
        std::vector<std::string> errors;
        for (const auto& l : engine::Log::Lines())
            if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
        // A missing file is the normal first run and must not log any error.
        if (!*c.error) {
            EXPECT_TRUE(errors.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.why;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("state"), std::string::npos) << "names the file: " << errors[0];
        // symlink_status does not follow links, so for the /dev/zero case it is the link itself
        // that must still exist.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << "left alone: " << c.why;
    }
}

TEST_F(RemoteConfigServiceTest, ActiveValuesSurviveARestart) {
    testing::TempDir dir("plexo_rc_state");
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    src->Set("k", "v1");
    {
        // The inner scope destroys the first service before the second one opens the same file.
        auto s = Make(src, dir.File("state.json"));
        Fetch(*s);
        Activate(*s);
    }
    // This service gets no defaults and makes no fetch, so "v1" can only come from the state file.
    auto again = Make(std::make_shared<HttpRemoteConfigSource>(""), dir.File("state.json"));
    EXPECT_EQ(again->GetValue("k"), "v1");
}

TEST_F(RemoteConfigServiceTest, UpdateCheckReportsChangedKeysOnly) {
    auto src = std::make_shared<ScriptedRemoteConfigSource>();
    src->Set("same", "1");
    src->Set("changes", "a");
    auto s = Make(src);
    Fetch(*s);
    Activate(*s);
    std::vector<ConfigUpdateEventArgs> updates;
    s->AddConfigUpdateListener([&](const ConfigUpdateEventArgs& a) { updates.push_back(a); });
    s->CheckForUpdate();
    pump.RunOnce();
    EXPECT_TRUE(updates.empty());  // nothing changed, nothing pushed
    src->Set("changes", "b");
    src->Set("new", "x");
    s->CheckForUpdate();
    ASSERT_TRUE(pump.RunUntil([&] { return !updates.empty(); }));
    // Compared with the active values, "changes" went from a to b and "new" was not there before;
    // "same" is left out. The keys come in sorted order.
    EXPECT_EQ(updates[0].UpdatedKeys, (std::vector<std::string>{"changes", "new"}));
    EXPECT_TRUE(updates[0].Error.empty());
    // No Fetch was made since the change, so the update check itself must have left the new values
    // ready to activate.
    EXPECT_TRUE(Activate(*s));
    EXPECT_EQ(s->GetValue("changes"), "b");
}

TEST_F(RemoteConfigServiceTest, HttpSourceUsesEtagAndKeepsValuesOnNotModified) {
    testing::LocalHttpServer server;
    // Atomic because the handler runs on the server's threads while the test reads the counts.
    std::atomic<int> full{0}, notModified{0};
    server.server.Get("/rc.json", [&](const httplib::Request& req, httplib::Response& res) {
        // The quotes are part of the tag, so the client must send it back exactly as it came.
        if (req.get_header_value("If-None-Match") == "\"r1\"") {
            ++notModified;
            res.status = 304;
            return;
        }
        ++full;
        res.set_header("ETag", "\"r1\"");
        res.set_content(R"({"general_config":"{\"id\":3}","ads_config":{"id":4}})", "application/json");
    });
    server.Start();
    auto s = Make(std::make_shared<HttpRemoteConfigSource>(server.Url("/rc.json")));
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
    Activate(*s);
    EXPECT_EQ(s->GetValue("general_config"), R"({"id":3})");
    EXPECT_EQ(s->GetValue("ads_config"), R"({"id":4})");  // a nested record arrives as its JSON text
    // One second past the minimum interval, so this fetch really reaches the server and carries
    // the tag.
    clock.now += 11s;
    EXPECT_EQ(Fetch(*s), TaskStatus::RanToCompletion);
    Activate(*s);
    EXPECT_EQ(full.load(), 1);
    EXPECT_EQ(notModified.load(), 1);
    // The 304 answer has no body, so the values of the first answer must still be there.
    EXPECT_EQ(s->GetValue("general_config"), R"({"id":3})");
}

TEST_F(RemoteConfigServiceTest, HttpSourceReportsServerChangesAsRealTimeUpdates) {
    testing::LocalHttpServer server;
    // Guards body, which the test changes while the server's thread may be reading it for a poll.
    std::mutex m;
    std::string body = R"({"k":"1"})";
    server.server.Get("/rc.json", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(m);
        res.set_content(body, "application/json");
    });
    server.Start();
    HttpRemoteConfigSource::Options o;
    // Polls each second, so the four seconds allowed below leave room for several polls.
    o.realtimeIntervalSeconds = 1;
    auto s = Make(std::make_shared<HttpRemoteConfigSource>(server.Url("/rc.json"), o));
    Fetch(*s);
    Activate(*s);
    std::vector<ConfigUpdateEventArgs> updates;
    s->AddConfigUpdateListener([&](const ConfigUpdateEventArgs& a) { updates.push_back(a); });
    {
        // The lock is held only for the change. Holding it while the pump runs would block the
        // handler, and no update could arrive.
        std::lock_guard lock(m);
        body = R"({"k":"2","added":"x"})";
    }
    ASSERT_TRUE(pump.RunUntil([&] { return !updates.empty(); }, std::chrono::seconds(4)));
    EXPECT_EQ(updates[0].UpdatedKeys, (std::vector<std::string>{"added", "k"}));
    EXPECT_TRUE(Activate(*s));
    EXPECT_EQ(s->GetValue("k"), "2");
}

TEST(RemoteConfigDocument, ParsesObjectsOfTextAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        std::map<std::string, std::string> values;
    };
    // Only an object at the top level is accepted. Values that are not text become their JSON
    // text, so 5 gives "5" and true gives "true". Each rejected text must leave the output map
    // empty.
    const Case cases[] = {
        {R"({"a":"1","b":"x"})", true, {{"a", "1"}, {"b", "x"}}},
        {R"({"n":5,"o":{"id":1},"t":true})", true, {{"n", "5"}, {"o", R"({"id":1})"}, {"t", "true"}}},
        {"{}", true, {}},
        {"[1,2]", false, {}},
        {"\"text\"", false, {}},
        {"{\"a\":", false, {}},
        {"", false, {}},
    };
    // The line says where the text breaks.
    {
        std::map<std::string, std::string> out;
        std::string error;
        EXPECT_FALSE(ParseRemoteConfigDocument(R"({"a": "1",, "b": "2"})", out, error));
        // Bytes count from one: the first comma is byte 10 and the stray second one is byte 11.
        // Finding the text at position 0 makes this a prefix check, which leaves the rest of the
        // message open.
        EXPECT_EQ(error.rfind("invalid JSON at byte 11: ", 0), 0u) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
    for (const auto& c : cases) {
        std::map<std::string, std::string> out;
        std::string error;
        EXPECT_EQ(ParseRemoteConfigDocument(c.text, out, error), c.ok) << c.text;
        EXPECT_EQ(out, c.values) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(RemoteConfigState, RoundTripsAndRejectsWrongKinds) {
    RemoteConfigState s;
    // The same key has different values in active and fetched, so a mix-up of the two maps would
    // show.
    s.active = {{"a", "1"}};
    s.fetched = {{"a", "2"}};
    s.etag = "\"e\"";
    s.fetchedPending = true;
    s.fetchTimeMs = 1234;
    RemoteConfigState back;
    ASSERT_TRUE(ParseRemoteConfigState(WriteRemoteConfigState(s), back));
    EXPECT_EQ(back.active, s.active);
    EXPECT_EQ(back.fetched, s.fetched);
    EXPECT_EQ(back.etag, s.etag);
    EXPECT_TRUE(back.fetchedPending);
    EXPECT_EQ(back.fetchTimeMs, 1234);
    // The stored state is stricter than a fetched document: a number is refused here, where the
    // document parser would turn it into text.
    EXPECT_FALSE(ParseRemoteConfigState(R"({"active":{"a":1}})", back));
    EXPECT_FALSE(ParseRemoteConfigState("not json", back));
    // The round trip above had filled back with a = 1, so an empty map shows that a failed parse
    // does not leave old values behind.
    EXPECT_TRUE(back.active.empty());
}

}  // namespace
}  // namespace plexo::sdk
