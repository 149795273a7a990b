// The event export against a real ClickHouse server of its own (started from a
// temporary folder by scripts/export-server) and against small faulty servers:
// every record the stores keep reaches the table exactly once (after FINAL),
// through kills, cuts and server faults, and a big backlog drains a bounded
// batch at a time.
#include "platform/sdk/EventExport.h"

#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/sdk/AnalyticsService.h"
#include "platform/sdk/AttributionService.h"
#include "platform/sdk/MainThreadPump.h"
#include "platform/storage/Settings.h"

namespace plexo::sdk {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

std::string SourceDir() {
    const char* dir = std::getenv("PLEXO_SOURCE_DIR");
    return dir ? dir : ".";
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// One private server for the whole file: started once, stopped at the end.
class ClickHouse {
public:
    // A user of the server's besides the default one, signing in with a password.
    static constexpr const char* kUser = "player";
    static constexpr const char* kPassword = "pw-4c9f2a";
    static ClickHouse* Get() {
        static bool tried = false;
        if (!tried) {
            tried = true;
            auto* s = new ClickHouse();
            if (s->port_)
                running_ = s;
            else
                delete s;
        }
        return running_;
    }
    static void StopIfRunning() {
        delete running_;
        running_ = nullptr;
    }
    static std::string Missing() {
        return "clickhouse-server is not installed here (scripts/setup installs it); skipped";
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A fresh table per test, so tests never see each other's rows.
    std::string FreshTable() {
        const std::string table = "events_" + std::to_string(++tables_);
        const std::string cmd = SourceDir() + "/scripts/export-schema " + Address() + " plexo " + table + " >/dev/null";
        EXPECT_EQ(Shell(cmd), 0);
        return table;
    }
    std::string Query(const std::string& sql) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        auto r = c.Post("/", sql, "text/plain");
        if (!r || r->status != 200) {
            ADD_FAILURE() << "query failed: " << sql << ": " << (r ? r->body : std::string("no answer"));
            return {};
        }
        return r->body;
    }
    std::vector<Json> Rows(const std::string& sql) {
        std::vector<Json> rows;
        std::string body = Query(sql + " FORMAT JSONEachRow");
        std::size_t at = 0;
        while (at < body.size()) {
            std::size_t end = body.find('\n', at);
            if (end == std::string::npos) end = body.size();
            if (end > at) rows.push_back(Json::parse(body.substr(at, end - at)));
            at = end + 1;
        }
        return rows;
    }
    ~ClickHouse() {
        if (port_) Shell(SourceDir() + "/scripts/export-server stop " + dir_.Path() + " >/dev/null 2>&1");
    }

private:
    ClickHouse() : dir_("plexo_clickhouse") {
        if (Shell("command -v clickhouse-server >/dev/null 2>&1") != 0) return;
        const std::string cmd = "EXPORT_SERVER_USER=" + std::string(kUser) + " EXPORT_SERVER_PASSWORD=" + kPassword +
                                " " + SourceDir() + "/scripts/export-server start " + dir_.Path() + " >/dev/null";
        if (Shell(cmd) != 0) return;
        std::ifstream in(dir_.File("http_port"));
        in >> port_;
    }
    static inline ClickHouse* running_ = nullptr;
    testing::TempDir dir_;
    int port_ = 0;
    int tables_ = 0;
};

struct StopServerAtExit : ::testing::Environment {
    void TearDown() override { ClickHouse::StopIfRunning(); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new StopServerAtExit);

EventExportSettings SettingsFor(const std::string& address, const std::string& table) {
    EventExportSettings s;
    s.address = address;
    s.database = "plexo";
    s.table = table;
    s.batchMaxRecords = 4;
    s.batchMaxAgeSeconds = 0.05;
    s.backoffInitialSeconds = 0.05;
    s.backoffMaxSeconds = 0.2;
    s.requestTimeoutMs = 5000;
    return s;
}

EventExport::Options Online(std::string installId = "install-1") {
    EventExport::Options o;
    o.installId = std::move(installId);
    o.reachable = [] { return true; };
    o.pollInterval = 20ms;
    return o;
}

// What a few played levels leave in the two stores.
void PlayLevels(AnalyticsService& analytics, AttributionService& attribution, int levels) {
    attribution.Start(AttributionConfig{});
    analytics.SetUserProperty("Level", "1");
    for (int level = 1; level <= levels; ++level) {
        analytics.LogEvent("level_start", {{"level", std::int64_t{level}}});
        analytics.LogEvent("level_end", {{"level", std::int64_t{level}},
                                         {"success", std::int64_t{level % 2}},
                                         {"time", 12.5 * level},
                                         {"mode", std::string("normal")}});
        AttributionEvent e;
        e.token = "tok" + std::to_string(level);
        e.partnerParameters = {{"level", std::to_string(level)}};
        attribution.TrackEvent(e);
        AdRevenueRecord r;
        r.source = "applovin_max_sdk";
        r.revenue = 0.0125;
        r.currency = "USD";
        r.network = "test";
        attribution.TrackAdRevenue(r);
    }
}

TEST(EventExportClickHouse, PlayedLevelsReachTheTableExactlyInOrderWithTheirParameters) {
    ClickHouse* server = ClickHouse::Get();
    if (!server) GTEST_SKIP() << ClickHouse::Missing();
    testing::MainThreadPump pump;
    testing::TempDir dir("plexo_export");
    const std::string table = server->FreshTable();
    AnalyticsService analytics(dir.File("analytics.db"));
    AttributionService attribution(dir.File("attribution.db"));
    PlayLevels(analytics, attribution, 3);
    {
        EventExport exporter(SettingsFor(server->Address(), table),
                             {{"analytics", analytics.Outbox()}, {"attribution", attribution.Outbox()}}, Online());
        exporter.Flush();
        ASSERT_TRUE(exporter.WaitDelivered(20s)) << exporter.Status().lastError;
        EventExportStatus st = exporter.Status();
        EXPECT_EQ(st.inFlight, 0);
        EXPECT_EQ(st.lastError, "");
        EXPECT_EQ(st.delivered, static_cast<std::int64_t>(analytics.Stored().size() + attribution.Stored().size()));
    }
    for (const char* source : {"analytics", "attribution"}) {
        const auto local = std::string(source) == "analytics" ? analytics.Stored() : attribution.Stored();
        auto rows = server->Rows("SELECT * FROM plexo." + table + " FINAL WHERE source = '" + source +
                                 "' ORDER BY seq");
        ASSERT_EQ(rows.size(), local.size()) << source;
        for (std::size_t i = 0; i < local.size(); ++i) {
            EXPECT_EQ(rows[i]["record_id"], local[i].recordId);
            EXPECT_EQ(rows[i]["name"], local[i].name);
            EXPECT_EQ(rows[i]["time"], local[i].time);
            EXPECT_EQ(rows[i]["payload"], local[i].payload);
            EXPECT_EQ(rows[i]["install_id"], "install-1");
            EXPECT_EQ(rows[i]["kind"], EventExport::KindOf(source, local[i].kind));
        }
    }
    // The parameters as typed columns.
    auto ends = server->Rows("SELECT level, int_keys, int_values, float_keys, float_values, string_keys, "
                             "string_values FROM plexo." + table + " FINAL WHERE name = 'level_end' ORDER BY seq");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[1]["level"], 2);
    EXPECT_EQ(ends[1]["int_keys"], Json({"level", "success"}));
    EXPECT_EQ(ends[1]["int_values"], Json({"2", "0"}));  // 64-bit integers come back quoted
    EXPECT_EQ(ends[1]["float_keys"], Json({"time"}));
    EXPECT_EQ(ends[1]["float_values"], Json({25}));
    EXPECT_EQ(ends[1]["string_values"], Json({"normal"}));
    auto tok = server->Rows("SELECT level, kind, string_values[indexOf(string_keys, 'partnerParameters.level')] AS "
                            "partnerLevel FROM plexo." + table + " FINAL WHERE name = 'tok3'");
    ASSERT_EQ(tok.size(), 1u);
    EXPECT_EQ(tok[0]["level"], 3);
    EXPECT_EQ(tok[0]["kind"], "attribution_event");
    EXPECT_EQ(tok[0]["partnerLevel"], "3");
    for (const auto& e : analytics.Stored()) EXPECT_TRUE(e.delivered);
}

TEST(EventExportClickHouse, SignsInWithItsUserAndAWrongPasswordNeverShows) {
    ClickHouse* server = ClickHouse::Get();
    if (!server) GTEST_SKIP() << ClickHouse::Missing();
    testing::TempDir dir("plexo_export_auth");
    const std::string table = server->FreshTable();
    EventStore store(dir.File("analytics.db"));
    for (int i = 0; i < 3; ++i) store.Append("event", "e" + std::to_string(i), "{}");
    EventExportSettings s = SettingsFor(server->Address(), table);
    s.user = ClickHouse::kUser;
    s.password = "wrong-secret-77";
    {
        EventExport exporter(s, {{"analytics", &store}}, Online());
        exporter.Flush();
        EXPECT_FALSE(exporter.WaitDelivered(1500ms));
        const std::string error = exporter.Status().lastError;
        EXPECT_NE(error.find("password"), std::string::npos) << error;
        EXPECT_EQ(error.find("wrong-secret-77"), std::string::npos) << error;
        EXPECT_EQ(exporter.Status().delivered, 0);
    }
    s.password = ClickHouse::kPassword;
    EventExport exporter(s, {{"analytics", &store}}, Online());
    exporter.Flush();
    ASSERT_TRUE(exporter.WaitDelivered(10s)) << exporter.Status().lastError;
    EXPECT_EQ(server->Query("SELECT count() FROM plexo." + table + " FINAL"), "3\n");
}

// The real game, headless: a level won and two more started, then flushed.
TEST(EventExportClickHouse, APlayedGameReachesTheTableAsItsStoresKeepIt) {
#ifndef PLEXO_SIM_BINARY
    GTEST_SKIP() << "plexo-sim is not part of this build";
#else
    ClickHouse* server = ClickHouse::Get();
    if (!server) GTEST_SKIP() << ClickHouse::Missing();
    testing::TempDir dir("plexo_export_game");
    const std::string table = server->FreshTable();
    {
        std::ofstream script(dir.File("play.plexo"));
        script << "levels tests/scenarios\n"
               << "export server " << server->Address() << " plexo " << table << "\n"
               << "export batch 5 65536 60\n"
               << "frames 5\n"
               << "click HomeManager.PlayButton\n"
               << "wait 3\n"
               << "move-pin 2 2 4\n"
               << "wait 3\n"
               << "expect /gameState == \"Win\"\n"
               << "click WinPopup.Continue\n"
               << "wait 6\n"
               << "play 2\n"
               << "wait 2\n"
               << "play 3\n"
               << "wait 2\n"
               << "export flush 30\n"
               << "expect /eventExport/queued == 0\n"
               << "expect /eventExport/lastError == \"\"\n";
    }
    const std::string cmd = "cd " + SourceDir() + " && " + PLEXO_SIM_BINARY + " --quiet --data-dir " + dir.Path() +
                            " " + dir.File("play.plexo");
    ASSERT_EQ(Shell(cmd), 0) << cmd;
    for (const char* source : {"analytics", "attribution"}) {
        EventStore store(dir.File(std::string(source) + ".db"));
        const auto local = store.List();
        if (std::string(source) == "analytics") {
            std::size_t starts = 0;
            for (const auto& e : local) starts += e.name == "level_start";
            EXPECT_GE(starts, 3u) << "the script plays three levels";
        }
        auto rows = server->Rows("SELECT record_id, name, time, payload, kind FROM plexo." + table +
                                 " FINAL WHERE source = '" + source + "' ORDER BY seq");
        ASSERT_EQ(rows.size(), local.size()) << source;
        for (std::size_t i = 0; i < local.size(); ++i) {
            EXPECT_TRUE(local[i].delivered);
            EXPECT_EQ(rows[i]["record_id"], local[i].recordId);
            EXPECT_EQ(rows[i]["name"], local[i].name);
            EXPECT_EQ(rows[i]["time"], local[i].time);
            EXPECT_EQ(rows[i]["payload"], local[i].payload);
        }
    }
#endif
}

// The game killed with SIGKILL again and again while it records and uploads,
// the network cut now and then: afterwards each record is in the table once.
TEST(EventExportClickHouse, KilledAgainAndAgainWhileUploadingEveryRecordArrivesOnce) {
    ClickHouse* server = ClickHouse::Get();
    if (!server) GTEST_SKIP() << ClickHouse::Missing();
    testing::TempDir dir("plexo_export_kill");
    const std::string table = server->FreshTable();
    const std::string path = dir.File("analytics.db");
    const std::string cutFlag = dir.File("offline");
    std::mt19937 random(7);
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        // Every third round the network goes while a batch may be on its way.
        const bool cut = round % 3 == 1;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Nothing of the parent's is used here: the child opens its own store.
            EventStore store(path);
            EventExportSettings s = SettingsFor(server->Address(), table);
            s.batchMaxRecords = 3;
            EventExport::Options o = Online();
            o.reachable = [cutFlag] { return access(cutFlag.c_str(), F_OK) != 0; };
            EventExport exporter(s, {{"analytics", &store}}, o);
            for (int i = 0; i < 15; ++i) {
                store.Append("event", "round_" + std::to_string(round), R"({"i":)" + std::to_string(i) + "}");
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(1s);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(random)));
        if (cut) {
            std::ofstream(cutFlag) << "1";
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(random)));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::remove(cutFlag.c_str());
    }
    EventStore store(path);
    const auto local = store.List();
    ASSERT_GT(local.size(), static_cast<std::size_t>(kRounds));
    {
        EventExport exporter(SettingsFor(server->Address(), table), {{"analytics", &store}}, Online());
        exporter.Flush();
        ASSERT_TRUE(exporter.WaitDelivered(30s)) << exporter.Status().lastError;
    }
    auto rows = server->Rows("SELECT record_id, seq, name, payload FROM plexo." + table + " FINAL ORDER BY seq");
    ASSERT_EQ(rows.size(), local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        EXPECT_EQ(rows[i]["record_id"], local[i].recordId) << i;
        EXPECT_EQ(rows[i]["payload"], local[i].payload) << i;
    }
    auto dupes = server->Rows("SELECT count() AS n, uniqExact(record_id) AS u FROM plexo." + table);
    ASSERT_EQ(dupes.size(), 1u);
    // Repeats did reach the server (the kills saw to it) and FINAL hid them.
    std::cout << "rows received " << dupes[0]["n"] << " for " << local.size() << " records\n";
}

// A server under the test's control, for faults ClickHouse would not make.
class FaultyServer {
public:
    enum class Mode { Accept, Fail500, Hang, Close };
    FaultyServer() {
        server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
            if (mode_ == Mode::Fail500) {
                res.status = 500;
                res.set_content("Code: 999, e.displayText() = DB::Exception: Something broke", "text/plain");
                return;
            }
            if (mode_ == Mode::Hang) {
                for (int i = 0; i < 100 && mode_ == Mode::Hang; ++i) std::this_thread::sleep_for(20ms);
                res.status = 500;
                return;
            }
            std::lock_guard lock(mutex_);
            ++requests_;
            largest_ = std::max(largest_, req.body.size());
            std::size_t at = 0;
            while (at < req.body.size()) {
                std::size_t end = req.body.find('\n', at);
                auto row = Json::parse(req.body.substr(at, end - at));
                ids_.insert(row["record_id"].get<std::string>());
                ++rows_;
                at = end + 1;
            }
            authorization_ = req.get_header_value("Authorization");
            query_ = req.get_param_value("query");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Close mode: a listener that takes the connection and drops it unanswered.
        closer_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(closer_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(closer_, reinterpret_cast<sockaddr*>(&a), &len);
        closerPort_ = ntohs(a.sin_port);
        listen(closer_, 16);
        closerThread_ = std::thread([this] {
            while (true) {
                int c = accept(closer_, nullptr, nullptr);
                if (c < 0 || stop_) break;
                char buf[4096];
                (void)!recv(c, buf, sizeof buf, 0);
                close(c);
            }
        });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~FaultyServer() {
        mode_ = Mode::Accept;
        server_.stop();
        thread_.join();
        stop_ = true;
        shutdown(closer_, SHUT_RDWR);
        close(closer_);
        closerThread_.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string CloserAddress() const { return "http://127.0.0.1:" + std::to_string(closerPort_); }
    void SetMode(Mode m) { mode_ = m; }
    std::size_t Rows() {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    std::size_t UniqueIds() {
        std::lock_guard lock(mutex_);
        return ids_.size();
    }
    std::size_t Largest() {
        std::lock_guard lock(mutex_);
        return largest_;
    }
    std::string Authorization() {
        std::lock_guard lock(mutex_);
        return authorization_;
    }
    std::string QueryText() {
        std::lock_guard lock(mutex_);
        return query_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<Mode> mode_{Mode::Accept};
    std::mutex mutex_;
    std::size_t rows_ = 0, requests_ = 0, largest_ = 0;
    std::set<std::string> ids_;
    std::string authorization_, query_;
    int closer_ = -1;
    int closerPort_ = 0;
    std::atomic<bool> stop_{false};
    std::thread closerThread_;
};

TEST(EventExportFaults, AFailingServerKeepsEveryRecordUntilItAcknowledges) {
    struct Case {
        const char* name;
        FaultyServer::Mode mode;
        bool useCloser;
        const char* errorHas;
    };
    for (Case c : {Case{"answers 500", FaultyServer::Mode::Fail500, false, "HTTP 500: Code: 999"},
                   Case{"hangs", FaultyServer::Mode::Hang, false, "timed out"},
                   Case{"closes the connection", FaultyServer::Mode::Accept, true, ""}}) {
        SCOPED_TRACE(c.name);
        FaultyServer server;
        testing::TempDir dir("plexo_export_fault");
        EventStore store(dir.File("analytics.db"));
        for (int i = 0; i < 10; ++i) store.Append("event", "e" + std::to_string(i), "{}");
        EventExportSettings s = SettingsFor(c.useCloser ? server.CloserAddress() : server.Address(), "events");
        s.requestTimeoutMs = 300;
        s.user = "player";
        s.password = "s3cret-pass";
        server.SetMode(c.mode);
        auto exporter = std::make_unique<EventExport>(s, std::vector<EventExportSource>{{"analytics", &store}},
                                                      Online());
        exporter->Flush();
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (exporter->Status().lastError.empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        EventExportStatus st = exporter->Status();
        EXPECT_NE(st.lastError, "");
        EXPECT_NE(st.lastError.find(c.errorHas), std::string::npos) << st.lastError;
        EXPECT_EQ(st.lastError.find("s3cret"), std::string::npos);
        EXPECT_EQ(st.queued, 10);
        EXPECT_EQ(st.delivered, 0);
        EXPECT_EQ(server.Rows(), 0u);
        // The server mends (or the right one is configured): everything arrives.
        server.SetMode(FaultyServer::Mode::Accept);
        if (c.useCloser) {
            exporter.reset();
            s.address = server.Address();
            exporter = std::make_unique<EventExport>(s, std::vector<EventExportSource>{{"analytics", &store}},
                                                     Online());
        }
        exporter->Flush();
        ASSERT_TRUE(exporter->WaitDelivered(10s)) << exporter->Status().lastError;
        EXPECT_EQ(server.UniqueIds(), 10u);
        EXPECT_EQ(exporter->Status().lastError, "");
        EXPECT_EQ(server.QueryText(), "INSERT INTO `plexo`.`events` FORMAT JSONEachRow");
        EXPECT_EQ(server.Authorization(), "Basic cGxheWVyOnMzY3JldC1wYXNz");
    }
}

TEST(EventExportFaults, BacksOffWithJitterAndPausesWhileOffline) {
    FaultyServer server;
    server.SetMode(FaultyServer::Mode::Fail500);
    testing::TempDir dir("plexo_export_backoff");
    EventStore store(dir.File("analytics.db"));
    store.Append("event", "e", "{}");
    EventExportSettings s = SettingsFor(server.Address(), "events");
    s.backoffInitialSeconds = 2;
    s.backoffMaxSeconds = 8;
    std::atomic<bool> online{true};
    EventExport::Options o = Online();
    o.reachable = [&] { return online.load(); };
    EventExport exporter(s, {{"analytics", &store}}, o);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (exporter.Status().nextAttemptIn == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    const double wait = exporter.Status().nextAttemptIn;
    // The first wait is the initial one with up to half taken off.
    EXPECT_GT(wait, 0.9);
    EXPECT_LE(wait, 2.0);
    // Offline: nothing is tried; back online: the record goes at once.
    online = false;
    server.SetMode(FaultyServer::Mode::Accept);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(exporter.Status().offline);
    store.Append("event", "while offline", "{}");
    exporter.Flush();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.Rows(), 0u);
    online = true;
    ASSERT_TRUE(exporter.WaitDelivered(1500ms)) << "a reconnect does not wait out the back-off";
    EXPECT_EQ(server.UniqueIds(), 2u);
}

TEST(EventExportFaults, BadSettingsAreRefusedWithAReason) {
    struct Case {
        const char* address;
        const char* database;
        const char* table;
        const char* problem;
    };
    for (Case c : {Case{"ftp://x", "plexo", "events", "http:// or https://"},
                   Case{"http://user:pw@host", "plexo", "events", "credentials"},
                   Case{"http://host/?query=DROP", "plexo", "events", "no query"},
                   Case{"http://host", "plexo`; DROP TABLE x; --", "events", "database name"},
                   Case{"http://host", "plexo", "events WHERE 1", "table name"},
                   Case{"https://host:8443", "plexo", "events", ""}}) {
        EventExportSettings s;
        s.address = c.address;
        s.database = c.database;
        s.table = c.table;
        const std::string problem = s.Problem();
        if (std::string(c.problem).empty())
            EXPECT_EQ(problem, "") << c.address;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.address << ": " << problem;
    }
}

TEST(EventExportFaults, APasswordIsSentOnlyOverHttpsOrToThisMachine) {
    struct Case {
        const char* address;
        bool refused;
    };
    for (Case c : {Case{"http://events.example.com:8123", true}, Case{"https://events.example.com:8443", false},
                   Case{"http://127.0.0.1:8123", false}, Case{"http://localhost:8123", false},
                   Case{"http://[::1]:8123", false}, Case{"HTTP://LOCALHOST.evil.example", true}}) {
        EventExportSettings s;
        s.address = c.address;
        s.user = "studio";
        s.password = "s3cret";
        EXPECT_EQ(s.Problem().find("https://") != std::string::npos, c.refused) << c.address << ": " << s.Problem();
        s.password.clear();
        EXPECT_EQ(s.Problem(), "") << c.address << " without a password";
    }
}

TEST(EventExportFaults, ThePasswordIsKeptOutOfTheSettingsInAnOwnerOnlyFile) {
    testing::TempDir dir("plexo_export_secret");
    const std::string db = dir.File("settings.db");
    const std::string file = dir.File(EventExportSettings::kPasswordFile);
    unsetenv(EventExportSettings::kPasswordEnv);
    {
        storage::Settings stored(db);
        EventExportSettings s;
        s.address = "https://events.example.com";
        s.user = "studio";
        s.password = "s3cret-pass-91";
        EXPECT_EQ(s.Store(stored), "");
        ASSERT_TRUE(stored.Flush());
    }
    std::ifstream raw(db, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("s3cret-pass-91"), std::string::npos) << "the password is in the settings database";
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        storage::Settings stored(db);
        EventExportSettings s = EventExportSettings::FromStored(stored);
        EXPECT_EQ(s.password, "s3cret-pass-91");
        EXPECT_EQ(s.Problem(), "");
        // A file others may read is refused, and says how to mend it.
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        s = EventExportSettings::FromStored(stored);
        EXPECT_EQ(s.password, "");
        EXPECT_NE(s.Problem().find("chmod 600"), std::string::npos) << s.Problem();
        // The environment wins over the file.
        setenv(EventExportSettings::kPasswordEnv, "from-env", 1);
        s = EventExportSettings::FromStored(stored);
        unsetenv(EventExportSettings::kPasswordEnv);
        EXPECT_EQ(s.password, "from-env");
        EXPECT_EQ(s.Problem(), "");
        // No password: no file left behind.
        s.password.clear();
        EXPECT_EQ(s.Store(stored), "");
        EXPECT_NE(stat(file.c_str(), &st), 0);
    }
}

long PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST(EventExportFaults, AHundredThousandRecordBacklogDrainsInBoundedMemory) {
    FaultyServer server;
    testing::TempDir dir("plexo_export_backlog");
    const std::string path = dir.File("analytics.db");
    constexpr int kRecords = 100000;
    {
        EventStore make(path);  // the schema
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                               "INSERT INTO events (time, kind, name, payload, record_id) SELECT "
                               "'2026-12-25T10:00:00.000', 'event', 'level_end', "
                               "'{\"level\":' || i || ',\"success\":1,\"note\":\"' || hex(randomblob(40)) || '\"}', "
                               "lower(hex(randomblob(16))) FROM n; COMMIT;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    EventStore store(path);
    ASSERT_EQ(store.CountRecords().pending, kRecords);
    // The peak so far is forgotten, so what follows measures the drain alone.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakRssKb();
    EventExportSettings s = SettingsFor(server.Address(), "events");
    s.batchMaxRecords = 1000;
    s.batchMaxBytes = 64 * 1024;
    {
        EventExport exporter(s, {{"analytics", &store}}, Online());
        ASSERT_TRUE(exporter.WaitDelivered(120s)) << exporter.Status().lastError;
        EXPECT_LE(exporter.Status().largestBatchBytes, s.batchMaxBytes);
    }
    EXPECT_EQ(server.UniqueIds(), static_cast<std::size_t>(kRecords));
    EXPECT_LE(server.Largest(), s.batchMaxBytes);
    const long grown = PeakRssKb() - before;
    std::cout << "peak resident memory grew by " << grown << " kB while draining\n";
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's quarantine keeps freed memory resident
    // All of it read at once would be well over this (records, rows and body).
    EXPECT_LT(grown, 32 * 1024) << "peak resident memory grew by " << grown << " kB while draining";
#endif
}

}  // namespace
}  // namespace plexo::sdk
