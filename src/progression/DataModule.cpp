#include "progression/DataModule.h"

#include "game/GlobalValues.h"
#include "platform/json/Document.h"
#include "platform/json/JsonRecord.h"
#include "services/RecordRanges.h"

PLEXO_JSON_RECORD(plexo::ItemModule, Numb, isLock);
PLEXO_JSON_RECORD(plexo::DataModule, difficult_level, currentLevel, lives, lifeTime, totalCoin, remainsTime, lastTime,
                  highStarRate, messageNoti, loadingTime, level_4, level_5, level_6, level_8, level_9, sound, vibrate,
                  notiRefillId, scissorItem, freezeItem, shuffleItem);

namespace plexo {

static_assert(ranges::kMaxLevel == GlobalValues::maxLevel);

namespace {

using ranges::OutOfRange;
using ranges::Rule;

constexpr std::int32_t kFirstRunLifeTime = 1800;
constexpr float kFirstRunLoadingTime = 2.0f;
// Moments the record can sensibly have been saved at (Unix seconds):
// 2000-01-01 .. 2200-01-01. Outside them the stamp is "never" (no catch-up).
constexpr double kFirstStamp = 946'684'800;
constexpr double kLastStamp = 7'258'118'400;
// More boosters than anyone buys; keeps every later + amount far from overflow.
constexpr double kMaxBoosters = 99'999;

// The valid range of every member the game computes with, and what a stored
// value outside it becomes. Members without a row take any value safely:
// difficult_level is never read back, messageNoti and notiRefillId are
// counters and ids, the booleans have no range.
constexpr Rule<DataModule> kRecordRules[] = {
    // 0 is "not started yet": the loading screen makes it level 1.
    {"currentLevel", 0, GlobalValues::maxLevel, OutOfRange::Clamp,
     [](DataModule& d) -> ranges::Field { return &d.currentLevel; }},
    {"lives", 0, 5, OutOfRange::Clamp, [](DataModule& d) -> ranges::Field { return &d.lives; }},
    // 1 min .. 24 h per life (the configuration's range); anything else is the first-run period.
    {"lifeTime", 60, 86'400, OutOfRange::Default, [](DataModule& d) -> ranges::Field { return &d.lifeTime; },
     kFirstRunLifeTime},
    {"totalCoin", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](DataModule& d) -> ranges::Field { return &d.totalCoin; }},
    // Never more than a whole period to the next life (lifeTime is checked first).
    {"remainsTime", 0, 86'400, OutOfRange::Clamp, [](DataModule& d) -> ranges::Field { return &d.remainsTime; }, 0,
     [](const DataModule& d) { return static_cast<double>(d.lifeTime); }},
    {"lastTime", kFirstStamp, kLastStamp, OutOfRange::Default,
     [](DataModule& d) -> ranges::Field { return ranges::BinaryTime{&d.lastTime}; }, 0},
    {"loadingTime", 0, 10, OutOfRange::Clamp, [](DataModule& d) -> ranges::Field { return &d.loadingTime; }},
    {"scissorItem.Numb", 0, kMaxBoosters, OutOfRange::Clamp,
     [](DataModule& d) -> ranges::Field { return &d.scissorItem.Numb; }},
    {"freezeItem.Numb", 0, kMaxBoosters, OutOfRange::Clamp,
     [](DataModule& d) -> ranges::Field { return &d.freezeItem.Numb; }},
    {"shuffleItem.Numb", 0, kMaxBoosters, OutOfRange::Clamp,
     [](DataModule& d) -> ranges::Field { return &d.shuffleItem.Numb; }},
};

// The JSON value at a mapping error's path ("scissorItem.Numb: expected ...")
// inside `doc`, or nullptr. The player record has no lists, so the path is
// member names joined by dots.
nlohmann::json* AtErrorPath(nlohmann::json& doc, const std::string& error, std::string* parentKey,
                            nlohmann::json** parent) {
    const std::string path = error.substr(0, error.find(':'));
    nlohmann::json* at = &doc;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (key.empty() || !at->is_object() || !at->contains(key)) return nullptr;
        *parent = at;
        *parentKey = key;
        at = &(*at)[key];
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return at;
}

}  // namespace

int DataModule::CheckRanges() { return ranges::Apply<DataModule>(*this, "player record", kRecordRules); }

DataModule DataModule::FirstRun() {
    DataModule d;
    d.sound = true;
    d.vibrate = true;
    d.totalCoin = GlobalValues::startCoin;
    d.lives = 5;
    d.lifeTime = kFirstRunLifeTime;
    d.loadingTime = kFirstRunLoadingTime;
    d.scissorItem = {0, true};
    d.freezeItem = {0, true};
    d.shuffleItem = {0, true};
    return d;
}

bool DataModule::TryFromJsonText(std::string_view text, DataModule& out, std::string* error) {
    DataModule r;
    if (!json::TryFromJson(text, r, error)) return false;
    out = r;
    return true;
}

bool DataModule::TryFromJsonTextLenient(std::string_view text, DataModule& out, std::vector<std::string>& reset) {
    nlohmann::json doc;
    if (!json::ParseDocument(text, doc) || !doc.is_object()) return false;
    reset.clear();
    nlohmann::json firstRun;
    json::ParseDocument(FirstRun().ToJsonText(), firstRun);
    // Put the first-run value in place of the member that does not map and try
    // again: at most one round per member of the record and of its item modules.
    for (int round = 0; round < 64; ++round) {
        DataModule r;
        std::string error;
        if (json::TryFromDocument(doc, r, &error)) {
            out = r;
            return true;
        }
        std::string key, firstRunKey;
        nlohmann::json *parent = nullptr, *firstRunParent = nullptr;
        nlohmann::json* bad = AtErrorPath(doc, error, &key, &parent);
        if (!bad || !parent) return false;
        const nlohmann::json* good = AtErrorPath(firstRun, error, &firstRunKey, &firstRunParent);
        if (good)
            *bad = *good;
        else
            parent->erase(key);  // no such member in a new record: it cannot be what failed, but never loop
        reset.push_back(error);
    }
    return false;
}

std::string DataModule::ToJsonText() const { return json::ToJson(*this); }

}  // namespace plexo
