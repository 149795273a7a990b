#include "progression/DataModule.h"

#include "game/GlobalValues.h"
#include "progression/detail/RecordJson.h"

namespace plexo {

template <class V>
void Fields(ItemModule& r, V&& v) {
    v("Numb", r.Numb);
    v("isLock", r.isLock);
}

template <class V>
void Fields(DataModule& r, V&& v) {
    v("difficult_level", r.difficult_level);
    v("currentLevel", r.currentLevel);
    v("lives", r.lives);
    v("lifeTime", r.lifeTime);
    v("totalCoin", r.totalCoin);
    v("remainsTime", r.remainsTime);
    v("lastTime", r.lastTime);
    v("highStarRate", r.highStarRate);
    v("messageNoti", r.messageNoti);
    v("loadingTime", r.loadingTime);
    v("level_4", r.level_4);
    v("level_5", r.level_5);
    v("level_6", r.level_6);
    v("level_8", r.level_8);
    v("level_9", r.level_9);
    v("sound", r.sound);
    v("vibrate", r.vibrate);
    v("notiRefillId", r.notiRefillId);
    v("scissorItem", r.scissorItem);
    v("freezeItem", r.freezeItem);
    v("shuffleItem", r.shuffleItem);
}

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

bool DataModule::TryFromJsonText(std::string_view text, DataModule& out) { return recordjson::FromText(text, out); }

bool DataModule::TryFromJsonTextLenient(std::string_view text, DataModule& out, int& skipped) {
    return recordjson::FromTextLenient(text, out, skipped);
}

std::string DataModule::ToJsonText() const { return recordjson::ToText(*this); }

}  // namespace plexo
