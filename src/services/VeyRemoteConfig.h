#pragma once
// The remote-configuration unit: every tunable value of the game and of the
// service layer, as text keyed by name. At Init it serves the value cached by
// an earlier run or the scene default, then fetches fresh values, activates
// them, copies them in, caches them for the next run and announces the
// outcome through OnFetchComplete. Real-time updates take the same path.
#include <optional>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/Json.h"
#include "platform/engine/Event.h"
#include "services/BaseVEYUnit.h"
#include "services/RemoteConfigName.h"

namespace plexo {

namespace sdk {
enum class TaskStatus;
struct ConfigUpdateEventArgs;
}  // namespace sdk

// Records map from JSON text through the platform mapping (a PLEXO_JSON_RECORD
// line); a record held by reference also declares
// `static constexpr bool kHeldByReference = true`.
template <class T>
concept HeldByReference = requires { requires T::kHeldByReference; };
// A record whose numeric members have valid ranges puts them right with
// `int CheckRanges()` (services/RecordRanges.h); every record handed out by
// the unit has been through it, whether its text was fetched, cached or a
// default, and also the empty record handed out when the text does not map
// (its zero refill period would otherwise hand out a life every second).
template <class T>
concept HasRanges = requires(T& r) { r.CheckRanges(); };
template <class T>
void CheckRangesOf(T& record) {
    if constexpr (HasRanges<T>) record.CheckRanges();
}
template <class T>
bool MapRecord(std::string_view text, T& out) {
    if (!json::TryFromJson(text, out)) return false;
    CheckRangesOf(out);
    return true;
}

// `patch` merged over `base` (both JSON objects; members of `patch` win, nested
// objects merge, everything else is replaced). Nothing when either is not an object.
std::optional<std::string> MergeJsonObjects(std::string_view base, std::string_view patch);

class VeyRemoteConfig : public BaseVEYUnit {
public:
    // Scene values.
    std::vector<RemoteConfigDataModule> RemoteData;
    bool setPropertyForJsonID = false;

    // Current value of every key, as text.
    std::map<std::string, std::string> RemoteDict;
    bool initCompleted = false;
    bool fetchComplete = false;
    // The outcome of this run's first fetch, once it has been announced: a
    // subscriber that comes later (the game scene opens after the loading
    // screen, which the first fetch nearly always beats) still learns it.
    std::optional<bool> firstFetchOutcome;

    // Raised after every fetch or update outcome, on the main thread.
    static inline engine::Event<bool> OnFetchComplete;

    void Init(bool test) override;

    bool HaveKey(std::string_view name) const;
    bool HaveKey(RemoteConfigName name) const { return HaveKey(ToString(name)); }
    std::string GetStringValue(std::string_view name) const;
    std::string GetStringValue(RemoteConfigName name) const { return GetStringValue(ToString(name)); }
    std::int32_t GetIntValue(std::string_view name) const;
    std::int32_t GetIntValue(RemoteConfigName name) const { return GetIntValue(ToString(name)); }
    double GetFloatValue(std::string_view name) const;
    double GetFloatValue(RemoteConfigName name) const { return GetFloatValue(ToString(name)); }
    bool GetBoolValue(std::string_view name) const;
    bool GetBoolValue(RemoteConfigName name) const { return GetBoolValue(ToString(name)); }

    // The value mapped onto T. Absent key or text that does not map: the empty
    // record, or for a record held by reference an empty pointer.
    template <class T>
    auto GetJsonValueAsType(std::string_view name) const {
        auto it = RemoteDict.find(std::string(name));
        if constexpr (HeldByReference<T>) {
            std::shared_ptr<T> out;
            T record{};
            if (it != RemoteDict.end() && MapRecord(it->second, record))
                out = std::make_shared<T>(std::move(record));
            return out;
        } else {
            T record{};
            if (it == RemoteDict.end() || !MapRecord(it->second, record)) {
                record = T{};
                CheckRangesOf(record);
            }
            return record;
        }
    }
    template <class T>
    auto GetJsonValueAsType(RemoteConfigName name) const {
        return GetJsonValueAsType<T>(ToString(name));
    }

    // Like GetJsonValueAsType, but the first result for a key is kept and
    // handed out again; later fetches update that same object in place.
    template <class T>
    bool GetValue(RemoteConfigName name, std::shared_ptr<T>& out) {
        auto it = RemoteDictRealtime.find(name);
        if (it != RemoteDictRealtime.end()) {
            out = std::static_pointer_cast<T>(it->second.record);
            return out != nullptr;
        }
        auto text = RemoteDict.find(ToString(name));
        auto record = std::make_shared<T>();
        if (text == RemoteDict.end() || !MapRecord(text->second, *record)) {
            if constexpr (HeldByReference<T>) {
                out = nullptr;
                return false;
            }
            *record = T{};
            CheckRangesOf(*record);
        }
        RealtimeEntry entry;
        entry.record = record;
        entry.mapInPlace = [weak = std::weak_ptr<T>(record)](std::string_view text) {
            auto r = weak.lock();
            if (!r) return false;
            // Members absent from the new text keep the values the record holds now.
            auto merged = MergeJsonObjects(json::ToJson(*r), text);
            T fresh{};
            if (!merged || !MapRecord(*merged, fresh)) return false;
            *r = std::move(fresh);
            return true;
        };
        RemoteDictRealtime[name] = std::move(entry);
        out = record;
        return true;
    }

    // Records mapped by GetValue, kept so later fetches update them in place.
    // When a fetched value is not JSON the entry holds the raw text instead.
    struct RealtimeEntry {
        std::shared_ptr<void> record;
        std::function<bool(std::string_view)> mapInPlace;
        std::string rawText;
        bool isRawText = false;
    };
    std::map<RemoteConfigName, RealtimeEntry> RemoteDictRealtime;

    // The fetch path.
    void FetchDataAsync();
    void FetchComplete(sdk::TaskStatus task);
    void ConfigUpdateListenerEventHandler(const sdk::ConfigUpdateEventArgs& args);
    void DisplayAllKeys();

    // The loading screen's "first fetch is over" flag (wired by the scene).
    static inline std::function<void()> SetLoadingFetched;
    // The analytics user property hook (default: the analytics service).
    static inline std::function<void(const std::string&, const std::string&)> SetUserProperty;

    static void ResetStatics();

    ~VeyRemoteConfig() override;

private:
    int updateListener_ = 0;
};

}  // namespace plexo
