/*
 * Fills RemoteDict with cached or default text, then overwrites it with values activated by the
 * service. Init leads to FetchDataAsync, then FetchComplete and, on success, DisplayAllKeys, which
 * also writes the cache and refreshes the records GetValue handed out. A real-time update joins
 * this path at FetchComplete. The getters read only RemoteDict, so they already answer before a
 * fetch has ended.
 */
#include "services/VeyRemoteConfig.h"

#include <charconv>
#include <functional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/engine/Object.h"
#include "platform/json/Document.h"
#include "platform/sdk/Sdk.h"
#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/VeyGame.h"

namespace plexo {

namespace {

// The result is a view into the caller's text and must not outlive it; text made only of blanks
// gives an empty view.
std::string_view Trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// A leading '+' is a valid sign for the game's number texts; from_chars only knows '-'.
std::string_view StripPlus(std::string_view s, bool& ok) {
    ok = true;
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) ok = false;
    }
    return s;
}

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Example: base {"a":1,"b":{"x":1,"y":2}} with patch {"a":null,"b":{"y":3}} gives
// {"a":1,"b":{"x":1,"y":3}}.
std::optional<std::string> MergeJsonObjects(std::string_view base, std::string_view patch) {
    nlohmann::json b, p;
    if (!json::ParseDocument(base, b) || !json::ParseDocument(patch, p) || !b.is_object() || !p.is_object())
        return std::nullopt;
    // A null member of the new text means "absent" here, not "delete".
    std::function<void(nlohmann::json&, const nlohmann::json&)> merge = [&](nlohmann::json& into,
                                                                           const nlohmann::json& from) {
        for (auto it = from.begin(); it != from.end(); ++it) {
            if (it.value().is_null()) continue;
            auto existing = into.find(it.key());
            // Only two objects are merged member by member. An object that replaces something
            // else, or is new, is copied whole, including any nulls inside it.
            if (existing != into.end() && existing->is_object() && it.value().is_object())
                merge(*existing, it.value());
            else
                into[it.key()] = it.value();
        }
    };
    merge(b, p);
    return json::DumpDocument(b);
}

VeyRemoteConfig::~VeyRemoteConfig() {
    if (updateListener_) sdk::Sdk::RemoteConfig().RemoveConfigUpdateListener(updateListener_);
}

void VeyRemoteConfig::ResetStatics() {
    // Drops the subscribers only; the SetLoadingFetched and SetUserProperty hooks stay as they
    // were wired.
    OnFetchComplete.Clear();
}

void VeyRemoteConfig::Init(bool test) {
    LogManager::Log("Init remote config");
    RemoteDict.clear();
    // Callers that hold a record from GetValue keep their object, but later fetches no longer
    // update it once its entry is gone.
    RemoteDictRealtime.clear();
    storage::Settings& settings = ServiceSettings::Get();
    for (const RemoteConfigDataModule& entry : RemoteData) {
        std::string key = ToString(entry.Name);
        // A cached text wins over the scene default, even when it is empty.
        RemoteDict[key] = settings.HasKey(key) ? settings.GetString(key) : entry.defaultValue;
    }
    isTest = test;
    initCompleted = false;
    // Stopping here leaves the cached and default texts readable, with initCompleted still false
    // and no fetch started.
    if (!VeyGame::haveDependencies) {
        LogManager::Log("Không có dependencies");
        return;
    }

    auto& service = sdk::Sdk::RemoteConfig();
    // Continuations reach the unit through a reference that empties when the
    // unit is destroyed while a call is on its way.
    engine::ObjectRef<VeyRemoteConfig> self(this);
    // A repeated Init would otherwise leave two listeners, and each update would be handled twice.
    if (updateListener_) service.RemoveConfigUpdateListener(updateListener_);
    updateListener_ = service.AddConfigUpdateListener([self](const sdk::ConfigUpdateEventArgs& args) {
        if (auto* unit = self.Get()) unit->ConfigUpdateListenerEventHandler(args);
    });
    // The service receives the texts chosen above as its defaults, so cached values are among
    // them. The first fetch waits until they are set.
    service.SetDefaultsAsync(RemoteDict, [self] {
        auto* unit = self.Get();
        if (!unit) return;
        unit->initCompleted = true;
        unit->FetchDataAsync();
    });
}

bool VeyRemoteConfig::HaveKey(std::string_view name) const { return RemoteDict.contains(std::string(name)); }

std::string VeyRemoteConfig::GetStringValue(std::string_view name) const {
    auto it = RemoteDict.find(std::string(name));
    return it == RemoteDict.end() ? std::string() : it->second;
}

// The whole trimmed text must be one 32-bit integer: " +12 " gives 12, while "12.5", "12a" and
// "3000000000" give 0. A missing key also gives 0, so use HaveKey to tell it from a stored zero.
std::int32_t VeyRemoteConfig::GetIntValue(std::string_view name) const {
    auto it = RemoteDict.find(std::string(name));
    if (it == RemoteDict.end()) return 0;
    bool ok = true;
    std::string_view s = StripPlus(Trim(it->second), ok);
    if (!ok || s.empty()) return 0;
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return 0;
    return v;
}

double VeyRemoteConfig::GetFloatValue(std::string_view name) const {
    auto it = RemoteDict.find(std::string(name));
    if (it == RemoteDict.end()) return 0.0;
    bool ok = true;
    std::string_view s = StripPlus(Trim(it->second), ok);
    if (!ok || s.empty()) return 0.0;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars accepts "inf" and "nan", so the finite test is what turns them into 0. Exponents
    // are allowed: "1e3" gives 1000.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return 0.0;
    return v;
}

bool VeyRemoteConfig::GetBoolValue(std::string_view name) const {
    auto it = RemoteDict.find(std::string(name));
    if (it == RemoteDict.end()) return false;
    // The match is exact, without trimming or case folding: "True" and " 1" are both false.
    return it->second == "1" || it->second == "true";
}

void VeyRemoteConfig::FetchDataAsync() {
    LogManager::Log("Fetching data...");
    engine::ObjectRef<VeyRemoteConfig> self(this);
    // A cache age of zero asks for fresh values instead of accepting ones fetched a while ago.
    sdk::Sdk::RemoteConfig().FetchAsync(std::chrono::seconds(0), [self](sdk::TaskStatus task) {
        if (auto* unit = self.Get()) unit->FetchComplete(task);
    });
}

void VeyRemoteConfig::FetchComplete(sdk::TaskStatus task) {
    engine::ObjectRef<VeyRemoteConfig> self(this);
    // Activation is requested whatever the task's status. That status only picks a log line; the
    // outcome announced below depends on LastFetchStatus.
    sdk::Sdk::RemoteConfig().ActivateAsync([this, self, task](bool) {
        // The raw pointer may dangle by now, so members are touched only after the reference
        // proves that the unit still exists.
        if (!self.Get()) return;
        switch (task) {
            case sdk::TaskStatus::Canceled: LogManager::Log("Fetch canceled."); break;
            case sdk::TaskStatus::Faulted: LogManager::Log("Fetch encountered an error."); break;
            case sdk::TaskStatus::RanToCompletion: LogManager::Log("Fetch completed successfully!"); break;
        }
        sdk::ConfigInfo info = sdk::Sdk::RemoteConfig().Info();
        switch (info.LastFetchStatus) {
            case sdk::LastFetchStatus::Success:
                LogManager::Log("Remote data loaded and ready (last fetch time " + LocalTimeText(info.FetchTime) +
                                ").");
                // The unit can be destroyed before the next frame, hence the second check of the
                // reference. Values are copied in before the event is raised, so subscribers read
                // the new texts.
                ExecuteInUpdate::ExecuteInNextFrame([this, self] {
                    if (!self.Get()) return;
                    DisplayAllKeys();
                    // Set before the event, so a handler can already read it; later outcomes do
                    // not change it.
                    if (!firstFetchOutcome) firstFetchOutcome = true;
                    OnFetchComplete.Invoke(true);
                    if (SetLoadingFetched) SetLoadingFetched();
                });
                return;
            case sdk::LastFetchStatus::Failure:
                if (info.LastFetchFailureReason == sdk::FetchFailureReason::Throttled)
                    LogManager::Log("Fetch throttled until " + LocalTimeText(info.ThrottledEndTime));
                else {
                    LogManager::Log("Fetch failed for unknown reason");
                    // The test-mode line above is all the original says; a
                    // failed fetch is a fault worth one line in every build.
                    LogManager::LogError("Remote config fetch failed: " +
                                         (info.LastFetchError.empty() ? std::string("no reason given")
                                                                      : info.LastFetchError) +
                                         "; the values in use stay as they were");
                }
                break;
            case sdk::LastFetchStatus::Pending: LogManager::Log("Latest Fetch call still pending."); break;
        }
        // Failure and pending both arrive here, since success has returned above. RemoteDict is
        // left alone, and the loading screen is still told that the fetch is over.
        if (!firstFetchOutcome) firstFetchOutcome = false;
        OnFetchComplete.Invoke(false);
        if (SetLoadingFetched) SetLoadingFetched();
    });
}

void VeyRemoteConfig::ConfigUpdateListenerEventHandler(const sdk::ConfigUpdateEventArgs& args) {
    // An error ends the handling here: values stay as they are and OnFetchComplete is not raised.
    if (!args.Error.empty()) {
        LogManager::Log("Error occurred while listening: " + args.Error);
        // The service reports a lost connection once, not at every check.
        LogManager::LogError("Remote config update check failed: " + args.Error);
        return;
    }
    std::string keys;
    for (std::size_t i = 0; i < args.UpdatedKeys.size(); ++i) {
        if (i) keys += ", ";
        keys += args.UpdatedKeys[i];
    }
    LogManager::Log("Updated keys: " + keys);
    engine::ObjectRef<VeyRemoteConfig> self(this);
    sdk::Sdk::RemoteConfig().ActivateAsync([self](bool) {
        // No fetch task exists for an update, so a completed status is passed in; it affects only
        // the log line.
        if (auto* unit = self.Get()) unit->FetchComplete(sdk::TaskStatus::RanToCompletion);
    });
}

void VeyRemoteConfig::DisplayAllKeys() {
    auto& service = sdk::Sdk::RemoteConfig();
    storage::Settings& settings = ServiceSettings::Get();
    // Keys the service does not list keep their present text in RemoteDict.
    for (const std::string& key : service.Keys()) {
        std::string text = service.GetValue(key);
        if (isTest) LogManager::Log("    " + key + ":" + text);
        RemoteDict[key] = text;
        settings.SetString(key, text);

        nlohmann::json doc;
        // Valid JSON that is an array, a number or a string also counts as not an object and takes
        // the raw-text path below.
        bool isObject = json::ParseDocument(text, doc) && doc.is_object();
        if (isObject) {
            auto id = doc.find("id");
            if (id != doc.end() && setPropertyForJsonID) {
                // A string id is sent without its JSON quotes, while other types are sent as JSON
                // text, so 7 becomes "7".
                std::string idText = id->is_string() ? id->get<std::string>()
                                                     : json::DumpDocument(*id);
                if (SetUserProperty)
                    SetUserProperty(key, idText);
                else
                    sdk::Sdk::Analytics().SetUserProperty(key, idText);
            }
        } else {
            LogManager::Log("data của key " + key + " không phải json");
        }

        // A key with no matching RemoteConfigName cannot have a record from GetValue, so its text
        // alone is updated.
        if (auto name = RemoteConfigNameFromString(key)) {
            auto entry = RemoteDictRealtime.find(*name);
            if (entry != RemoteDictRealtime.end()) {
                if (isObject && entry->second.record && entry->second.mapInPlace) {
                    // Writes into the shared object, so every holder of the pointer sees the
                    // change. If the text does not map, the record keeps its former values.
                    entry->second.mapInPlace(text);
                } else if (!isObject) {
                    // Only the entry lets go of the record: callers that hold it keep the last
                    // values, while GetValue now returns false for this key.
                    entry->second.record.reset();
                    entry->second.rawText = text;
                    entry->second.isRawText = true;
                }
            }
        }
    }
    // The cache is what the next start serves; keep it even if this run dies.
    settings.Flush();
    fetchComplete = true;
}

}  // namespace plexo
