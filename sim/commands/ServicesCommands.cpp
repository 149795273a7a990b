// plexo-sim commands and state fields of the service layer: the remote
// configuration "server", the network, the dependency check, test mode, and
// what analytics, attribution and the ad policy have seen.
#include <chrono>
#include <optional>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/VeyAds.h"
#include "analytics/AdjustEventTokenDB.h"
#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "platform/engine/Boot.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/json/Document.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/EventStore.h"
#include "platform/sdk/Sdk.h"
#include "platform/storage/Settings.h"
#include "scene/ServiceHostBuilder.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace {

using namespace plexo;
using namespace plexo::sim;
using Json = nlohmann::json;

// The remote-configuration "server" of the run: it outlives restarts, as a
// real server outlives the app.
std::shared_ptr<sdk::ScriptedRemoteConfigSource> Server() {
    // Built on the first call, because ApplyEnvironment already needs it during static start-up.
    // The options and the commands share this one object, so a value stored by `remote` is still
    // there for the game that a restart brings up.
    static auto server = std::make_shared<sdk::ScriptedRemoteConfigSource>();
    return server;
}

// Outcomes announced since the last boot, oldest first, true for success. The handler subscribed
// at boot appends to the list; `await-fetch` and the `fetches` field read it.
std::vector<bool>& Fetches() {
    static std::vector<bool> fetches;
    return fetches;
}
// How many of them `await-fetch` has returned.
std::size_t& AwaitedFetches() {
    // Stays at or below the size of Fetches(): it is either set to that size or put to zero when
    // the list is cleared.
    static std::size_t awaited = 0;
    return awaited;
}

// Options also come from the environment, so a test runner can set them
// without a script line: PLEXO_REMOTE_CONFIG_URL, PLEXO_DEPS_FAIL, PLEXO_TEST_MODE.
void ApplyEnvironment() {
    auto& o = FrontEndServiceOverrides();
    o.remoteSource = Server();
    o.realtimeIntervalSeconds = 0;  // updates come from `remote-update`
    // An unset or empty variable leaves its option as it was. The null test has to come before the
    // look at the first character.
    if (const char* url = std::getenv("PLEXO_REMOTE_CONFIG_URL"); url && *url) o.remoteConfigUrl = url;
    if (const char* deps = std::getenv("PLEXO_DEPS_FAIL"); deps && *deps) {
        // A name the parser does not know changes neither field. A known one sets flag and status
        // as a pair, since the flag with an empty status means a check without failure, as
        // `deps-fail none` uses it.
        if (auto status = sdk::DependencyStatusFromString(deps)) {
            o.overrideDependencyFailure = true;
            o.dependencyFailure = status;
        }
    }
    // Only the exact text 0 turns test mode off; 1, as main() sets it, or other non-empty text
    // turns it on.
    if (const char* test = std::getenv("PLEXO_TEST_MODE"); test && *test) o.isTestMode = std::string(test) != "0";
}

// Before any boot hook runs, so the scenes' host is built with these choices too.
const bool g_environmentApplied = [] {
    ApplyEnvironment();
    return true;
}();

// The command line's --remote-config, --deps-fail and --test-mode reach us
// through the same variables, set by main() after static start-up; read them
// again at the first boot, ahead of every other boot hook. Later boots
// (`restart`) keep whatever the script has chosen since.
const engine::BootHooks::Registration environmentAtFirstBoot(
    "services options (sim)",
    [](const engine::BootOptions&) {
        // One flag for the whole process: were the variables read at each boot, `test-mode off`
        // would be undone by its own restart whenever PLEXO_TEST_MODE is 1.
        static bool applied = false;
        if (applied) return;
        applied = true;
        ApplyEnvironment();
    },
    -1000);

// After the scene's own boot: follow the fetch outcomes, and build the host
// when the scenes did not (so the services run even without the game's scenes).
const engine::BootHooks::Registration boot(
    "services (sim)",
    [](const engine::BootOptions& options) {
        // List and count must be reset together. With an old count of 3 left over, `await-fetch`
        // would pass over the new game's first three outcomes.
        Fetches().clear();
        AwaitedFetches() = 0;
        VeyRemoteConfig::OnFetchComplete.Subscribe([](bool ok) { Fetches().push_back(ok); });
        // Both the registered instance and the active scene must lack a VeyGame; otherwise a
        // second host would be built next to the scenes' own.
        if (!VeyGame::instance && !engine::FindFirstActive<VeyGame>()) {
            // Comes before the host is built, so that default settings read during its set-up come
            // from this run's directory.
            storage::Settings::SetDefaultDataDir(options.dataDir);
            ServiceHostDef def;
            def.dataDir = options.dataDir;
            BuildServiceHost(*engine::SceneManager::GetActiveScene(), def);
        }
        // The dependency check answers from a worker thread within microseconds;
        // a script runs frames faster than that, so give it that moment now and
        // every run sees the same frame order.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Ends as soon as something is queued for the main thread; the queued work itself is not
        // run here. Without a host there is nothing to wait for, and after two seconds the boot
        // goes on regardless.
        while (VeyGame::instance && engine::MainThreadQueue::PendingCount() == 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    },
    1000);

// Compares the number of outcomes announced with the number already awaited, and runs frames until
// the first exceeds the second or real time runs out. An outcome that came in during the boot is
// therefore returned at once, without running a frame.
const SimRegistration awaitFetchCmd(
    "await-fetch",
    [](const SimArgs& a) {
        // The arguments include the command's own name, so size 2 means that one argument was
        // given.
        if (a.size() > 2) return SimResult::Fail("usage: await-fetch [SECONDS]");
        double limit = a.size() == 2 ? a.Number(1).value_or(-1) : 10.0;
        // Text that is not a number has become -1 above and is refused here along with zero and
        // negatives; writing the test as !(limit > 0) refuses NaN too.
        if (!(limit > 0)) return SimResult::Fail("await-fetch wants a positive number of seconds");
        // Real transfers take real time; frames run until an outcome not yet
        // awaited is announced (the first fetch may already be over when a boot
        // ran through the loading screen).
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (Fetches().size() <= AwaitedFetches() && std::chrono::steady_clock::now() < end) {
            Sim::RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Looks at the list and not at the clock, so an outcome that arrives in the last frame
        // before the deadline still counts.
        if (Fetches().size() <= AwaitedFetches())
            return SimResult::Fail("no fetch outcome within " + std::to_string(limit) + " s");
        // Takes in everything announced so far: if outcomes 2 and 3 are both new, one call raises
        // the count from 1 to 3 and reports just outcome 3.
        AwaitedFetches() = Fetches().size();
        return SimResult::Ok(std::string("fetch ") + (Fetches().back() ? "succeeded" : "failed"));
    },
    "await-fetch [SECONDS]  run frames until the next fetch outcome is announced (at most SECONDS of real time, "
    "default 10)");

// Callers write their override first, because the game that comes up in this restart is the one
// meant to see it.
SimResult RestartWith(const std::string& what) {
    Sim::Restart();
    return SimResult::Ok(what + "; game restarted");
}

const SimRegistration remoteConfigCmd(
    "remote-config",
    [](const SimArgs& a) {
        if (a.size() != 2) return SimResult::Fail("usage: remote-config URL|none");
        auto& o = FrontEndServiceOverrides();
        if (a[1] == "none") {
            // Without an address the values come from Server() again, with whatever `remote` has
            // stored in it.
            o.remoteConfigUrl.reset();
            return RestartWith("remote values from the script's server");
        }
        // The comparison minds case, so HTTPS in capitals is refused. A refusal comes before the
        // option is touched, and the running game simply goes on.
        std::string scheme = a[1].substr(0, a[1].find("://"));
        if (scheme != "https" && scheme != "http" && scheme != "file")
            return SimResult::Fail("remote-config wants an https://, http:// or file:// address (got '" + a[1] + "')");
        o.remoteConfigUrl = a[1];
        return RestartWith("remote values from " + a[1]);
    },
    "remote-config URL|none  fetch remote values from URL (https, http, file) instead of the script; restarts "
    "the game");

// The script's server answers only while no real address is in use.
std::optional<SimResult> ScriptServerNotInUse() {
    // An empty result means the caller may go on; otherwise it holds the failure to return.
    // `remote` and `remote-hold` ask this first, since a change to Server() would not reach a game
    // that reads from a real address.
    if (!FrontEndServiceOverrides().remoteConfigUrl) return std::nullopt;
    return SimResult::Fail("remote values come from " + *FrontEndServiceOverrides().remoteConfigUrl +
                           "; `remote-config none` first");
}

const SimRegistration remoteCmd(
    "remote",
    [](const SimArgs& a) {
        if (a.size() < 3) return SimResult::Fail("usage: remote KEY JSON");
        if (auto busy = ScriptServerNotInUse()) return *busy;
        std::string value = a.Rest(2);
        // A JSON string is stored as its text; anything else (objects, numbers) as written.
        Json doc;
        // Text that does not parse is no error and is stored as typed. So "blue" with its quotes
        // is stored as blue, while {"a":1} and an unquoted blue stay as they are.
        if (json::ParseDocument(value, doc) && doc.is_string()) value = doc.get<std::string>();
        // This changes the server alone; no fetch is started and no frame is run here.
        Server()->Set(a[1], value);
        return SimResult::Ok(a[1] + " = " + value);
    },
    "remote KEY JSON  the value the remote-configuration service returns for KEY from the next fetch on");

const SimRegistration remoteUpdateCmd(
    "remote-update",
    [](const SimArgs& a) {
        if (a.size() != 1) return SimResult::Fail("usage: remote-update");
        // ApplyEnvironment sets the real-time interval to 0, so this call is what triggers the
        // check. The two frames let the game handle an update before the next script line; the
        // message is the same whether or not a key had changed.
        sdk::Sdk::RemoteConfig().CheckForUpdate();
        Sim::RunFrames(2);
        return SimResult::Ok("update pushed");
    },
    "remote-update  the service pushes a real-time update of the keys changed since the last activation");

const SimRegistration remoteHoldCmd(
    "remote-hold",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return SimResult::Fail("usage: remote-hold on|off");
        if (auto busy = ScriptServerNotInUse()) return *busy;
        // Counted before the hold is lifted, since lifting it answers the waiting fetches and the
        // number for the message would be gone.
        const std::size_t waiting = Server()->WaitingFetches();
        Server()->SetHeld(a[1] == "on");
        if (a[1] == "on") return SimResult::Ok("fetches wait for the server");
        Sim::RunFrames(1);  // the answers reach the game on the main thread
        return SimResult::Ok("server answered " + std::to_string(waiting) + " waiting fetch(es)");
    },
    "remote-hold on|off  a slow server: fetches wait while on; off answers them");

const SimRegistration networkCmd(
    "network",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off" && a[1] != "system"))
            return SimResult::Fail("usage: network on|off|system");
        // `system` removes the override, while `on` and `off` force an answer. No restart follows,
        // so a script can drop the network under a running game.
        if (a[1] == "system")
            net::Reachability::SetOverride(std::nullopt);
        else
            net::Reachability::SetOverride(a[1] == "on");
        return SimResult::Ok("network " + a[1]);
    },
    "network on|off|system  whether the device reaches the internet (system: this machine's answer)");

const SimRegistration depsFailCmd(
    "deps-fail",
    [](const SimArgs& a) {
        if (a.size() != 2) return SimResult::Fail("usage: deps-fail STATUS|none");
        auto& o = FrontEndServiceOverrides();
        if (a[1] == "none") {
            // The flag stays on with an empty status: that forces a check without failure, where a
            // cleared flag would leave the answer unforced.
            o.overrideDependencyFailure = true;
            o.dependencyFailure.reset();
            return RestartWith("dependencies available");
        }
        auto status = sdk::DependencyStatusFromString(a[1]);
        // Available is a known status but not a failure, so it is refused here; `none` is the way
        // to ask for it. The test for an empty result must come first, before the status is read.
        if (!status || *status == sdk::DependencyStatus::Available)
            return SimResult::Fail("deps-fail wants a failure status such as UnavailableOther or UnavailableMissing (got '" +
                                   a[1] + "')");
        o.overrideDependencyFailure = true;
        o.dependencyFailure = status;
        return RestartWith("dependency check fails with " + a[1]);
    },
    "deps-fail STATUS|none  the analytics platform's dependency check reports STATUS; restarts the game");

const SimRegistration testModeCmd(
    "test-mode",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return SimResult::Fail("usage: test-mode on|off");
        FrontEndServiceOverrides().isTestMode = a[1] == "on";
        return RestartWith("test mode " + a[1]);
    },
    "test-mode on|off  the service host's test switch (test-mode log lines, sandbox attribution); restarts the game");

// Turns a stored payload into nested JSON so that its members can be reached; text that does not
// parse is kept as a JSON string and not dropped.
Json Payload(const std::string& text) {
    Json doc;
    if (!json::ParseDocument(text, doc)) return text;
    return doc;
}

const SimRegistration listEventsCmd(
    "list-events",
    [](const SimArgs& a) {
        if (a.size() > 2) return SimResult::Fail("usage: list-events [DIR]");
        // Without DIR this is the data directory of the current run; with it, a script can look
        // into stores left by another run.
        std::filesystem::path dir = a.size() == 2 ? std::filesystem::path(a[1]) : std::filesystem::path(Sim::Options().dataDir);
        int printed = 0;
        for (const char* file : {sdk::Sdk::kAnalyticsFile, sdk::Sdk::kAttributionFile}) {
            auto path = dir / file;
            // A store that does not exist is passed over, so an empty directory gives 0 events and
            // not a failure.
            if (!std::filesystem::exists(path)) continue;
            sdk::EventStore store(path.string());
            for (const auto& e : store.List()) {
                Json line = {{"store", std::string(file)}, {"id", e.id},         {"time", e.time},
                             {"kind", e.kind},             {"name", e.name},     {"data", Payload(e.payload)}};
                // dump() without an indent keeps an event on one line, as line breaks inside
                // strings come out escaped.
                Sim::Print(line.dump());
                ++printed;
            }
        }
        return SimResult::Ok(std::to_string(printed) + " stored event(s) in " + dir.string());
    },
    "list-events [DIR]  print every event kept in the local analytics and attribution stores (one JSON line each)");

// Null means there is no host or no VeyRemoteConfig in it; an empty object means the unit is there
// but holds no values. The return type is spelled out because the two returns differ in type.
const SimFieldRegistration remoteConfigField("remoteConfig", []() -> Json {
    auto* remote = VeyGame::instance ? VeyGame::Get<VeyRemoteConfig>() : nullptr;
    if (!remote) return nullptr;
    Json out = Json::object();
    for (const auto& [k, v] : remote->RemoteDict) out[k] = v;
    return out;
});

// A list such as [true, false]. Awaited outcomes stay in it, as `await-fetch` moves its count and
// removes nothing.
const SimFieldRegistration fetchesField("fetches", [] { return Json(Fetches()); });

const SimFieldRegistration noInternetField("noInternet", [] { return Json(VeyForceWifi::noInternet); });

// Walks the stored records once and sorts them by kind. Apart from `initialized`, the members come
// from the SDK and do not need a host.
const SimFieldRegistration analyticsField("analytics", [] {
    Json events = Json::array();
    Json properties = Json::object();
    Json userId = nullptr;
    for (const auto& e : sdk::Sdk::Analytics().Stored()) {
        if (e.kind == "event") {
            events.push_back({{"name", e.name}, {"params", Payload(e.payload)}});
        } else if (e.kind == "user_property") {
            // A later record for the same property overwrites the earlier one, so the last value
            // met in the walk is shown; the user id works alike.
            properties[e.name] = Payload(e.payload)["value"];
        } else if (e.kind == "user_id") {
            userId = Payload(e.payload)["value"];
        }
    }
    auto* unit = VeyGame::instance ? VeyGame::Get<VeyAnalytics>() : nullptr;
    // Null tells a missing unit apart from one that is present but not initialized, which gives
    // false.
    return Json{{"initialized", unit ? Json(VeyAnalytics::firebaseInitialized) : Json(nullptr)},
                {"collection", sdk::Sdk::Analytics().CollectionEnabled()},
                {"userId", userId},
                {"userProperties", properties},
                {"events", events}};
});

// Events and revenue get one entry per record, while `start` keeps just the last one met. `tokens`
// and `environment` come from the VeyAdjust unit and stay {} and null without it.
const SimFieldRegistration attributionField("attribution", [] {
    Json events = Json::array();
    Json revenue = Json::array();
    Json start = nullptr;
    for (const auto& e : sdk::Sdk::Attribution().Stored()) {
        if (e.kind == "event")
            events.push_back(Payload(e.payload));
        else if (e.kind == "ad_revenue")
            revenue.push_back(Payload(e.payload));
        else if (e.kind == "start")
            start = Payload(e.payload);
    }
    Json tokens = Json::object();
    Json environment = nullptr;
    if (auto* adjust = VeyGame::instance ? VeyGame::Get<VeyAdjust>() : nullptr) {
        // The table may be absent even when the unit is there; `tokens` then stays an empty
        // object.
        if (adjust->EventTokenDB_Android)
            for (const auto& [name, token] : adjust->EventTokenDB_Android->EventTokenDict) tokens[ToString(name)] = token;
        environment = adjust->environment == AdjustEnvironment::Sandbox ? "Sandbox" : "Production";
    }
    return Json{{"started", sdk::Sdk::Attribution().Started()},
                {"environment", environment},
                {"start", start},
                {"tokens", tokens},
                {"events", events},
                {"adRevenue", revenue}};
});

// Save data and decisions are static members of VeyAds, so they are reported even without a host.
// The members about networks and fetching need the live unit and are left out, not set to null,
// when there is none.
const SimFieldRegistration adsField("ads", []() -> Json {
    // Written to text and parsed back, so the record nests as JSON instead of appearing as one
    // quoted string.
    Json saveData = Payload(VeyAds::AdsSaveData.ToJsonText());
    Json decisions = Json::array();
    for (const auto& d : VeyAds::decisions)
        decisions.push_back({{"placement", d.placement}, {"action", d.action}, {"outcome", d.outcome}});
    Json out = {{"saveData", saveData}, {"decisions", decisions}};
    if (auto* ads = VeyGame::instance ? VeyGame::Get<VeyAds>() : nullptr) {
        Json networks = Json::array();
        for (auto n : ads->Networks) networks.push_back(ToString(n));
        out["networks"] = networks;
        out["adapters"] = ads->ListAdsControl.size();
        out["fetchSuccess"] = ads->fetchSuccess;
        out["lockAppOpenAds"] = ads->LockAppOpenAds;
    }
    return out;
});

}  // namespace
