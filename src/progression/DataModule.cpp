#include "progression/DataModule.h"

#include "game/GlobalValues.h"
#include "platform/json/Document.h"
#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::ItemModule, Numb, isLock);
PLEXO_JSON_RECORD(plexo::DataModule, difficult_level, currentLevel, lives, lifeTime, totalCoin, remainsTime, lastTime,
                  highStarRate, messageNoti, loadingTime, level_4, level_5, level_6, level_8, level_9, sound, vibrate,
                  notiRefillId, scissorItem, freezeItem, shuffleItem);

namespace plexo {

DataModule DataModule::FirstRun() {
    DataModule d;
    d.sound = true;
    d.vibrate = true;
    d.totalCoin = GlobalValues::startCoin;
    d.lives = 5;
    d.lifeTime = 1800;
    d.loadingTime = 2.0f;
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
    // Drop the top-level member that does not map and try again: at most one
    // round per member of the record.
    for (int round = 0; round < 32; ++round) {
        DataModule r;
        std::string error;
        if (json::TryFromDocument(doc, r, &error)) {
            out = r;
            return true;
        }
        std::string member = error.substr(0, error.find_first_of(".[:"));
        if (member.empty() || !doc.contains(member)) return false;
        doc.erase(member);
        reset.push_back(error);
    }
    return false;
}

std::string DataModule::ToJsonText() const { return json::ToJson(*this); }

}  // namespace plexo
