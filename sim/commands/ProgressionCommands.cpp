// The screens in plexo-sim: pressing buttons by name, the button list, the
// player record as a fixture, and the state fields of the wallet, lives, level
// bar, boosters, popups and labels.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/json/Document.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "progression/CoinManager.h"
#include "progression/ColourMarksSetting.h"
#include "progression/DataManager.h"
#include "progression/ItemManager.h"
#include "progression/ItemStorage.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/MainMenu.h"
#include "progression/PopupManager.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"
#include "scene/GameBoot.h"
#include "scene/ProgressionSceneBuilder.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace plexo::sim {
namespace {

using nlohmann::json;

// Lets a script use the screens as a player does: press what can be pressed, type into the shown
// field, change the player record, and read what is on display. Commands that look for a button or
// text field sync the screens first, so that the search sees the present game state, and sync
// again afterwards so that the result shows. The button list and the fields for texts sync before
// reading; the other fields take the managers and scenes as they stand. Without a progression
// scene the sync does nothing.
void SyncScreens() {
    if (ProgressionScene* s = ProgressionScene::Current()) s->Sync();
}

// Feeds both the `buttons` command and the `buttons` state field, so the two agree. The keys have
// the form that `click` takes, and the sync comes first because a button can appear or vanish with
// the game state.
std::vector<std::string> PressableKeys() {
    SyncScreens();
    std::vector<std::string> keys;
    for (ui::Button* b : ui::EventSystem::PressableButtons()) keys.push_back(b->Key());
    return keys;
}

const SimRegistration clickCmd(
    "click",
    [](const SimArgs& a) {
        if (a.size() < 2 || a.size() > 3) return SimResult::Fail("usage: click NAME [ARG]");
        // Name and argument are joined by one blank to match a button's key: `click
        // ItemBase.OnClick Scissors` looks for "ItemBase.OnClick Scissors".
        const std::string key = a.size() == 3 ? a[1] + " " + a[2] : a[1];
        SyncScreens();
        std::string error;
        if (!ui::EventSystem::Click(key, &error)) return SimResult::Fail(error);
        // The press may have changed the screens, for instance by opening a popup, so they are
        // brought up to date before the next command reads them.
        SyncScreens();
        return SimResult::Ok("clicked " + key);
    },
    "click NAME [ARG]  press a visible, interactable button by its scene name (\"TopUI.Replay\", "
    "\"ItemBase.OnClick Scissors\")");

// `buttons` (the core command) prints this list.
const struct ButtonsProvider {
    // The object exists for its constructor, which registers the list at program start.
    ButtonsProvider() { SimButtons::AddProvider(PressableKeys); }
} buttonsProvider;

// Members that live in an owner as well as in the record follow it, as a load would.
void PushIntoOwners(const json& patch) {
    // Only members named in the patch are pushed. The value comes from the merged record and not
    // from the patch itself, so it has already passed the record's own parsing.
    if (patch.contains("totalCoin")) CoinManager::totalCoin(DataManager::data.totalCoin);
    // Done only when the patch names `lives`: the count in memory can differ from the saved one,
    // and an unrelated patch must not reset it.
    if (patch.contains("lives")) LifeSystem::totalLives(DataManager::data.lives);
    if (patch.contains("sound")) SoundManager::sound(DataManager::data.sound);
    // One named booster is enough to refresh them all, since each one's ConfigItem is called.
    // Without a progression scene there are no booster buttons to refresh, and the record alone
    // holds the values.
    if (patch.contains("scissorItem") || patch.contains("freezeItem") || patch.contains("shuffleItem")) {
        if (ProgressionScene* s = ProgressionScene::Current())
            for (ItemBase* b : s->boosters) b->ConfigItem();
    }
}

const SimRegistration recordCmd(
    "record",
    [](const SimArgs& a) {
        if (a.size() < 2) return SimResult::Fail("usage: record JSON-OBJECT");
        json patch;
        std::string error;
        // Rest(1) takes everything after the command's name, so the object may be written with
        // blanks in it.
        if (!plexo::json::ParseDocument(a.Rest(1), patch, &error)) return SimResult::Fail("record: " + error);
        if (!patch.is_object()) return SimResult::Fail("record: expected a JSON object of record members");
        json current;
        plexo::json::ParseDocument(DataManager::data.ToJsonText(), current);
        // The record's own JSON serves as the list of known names. A misspelt member is thus an
        // error instead of being dropped without a word. Only the outermost names are checked.
        for (auto it = patch.begin(); it != patch.end(); ++it)
            if (!current.contains(it.key())) return SimResult::Fail("record: no member \"" + it.key() + "\"");
        // Members that the patch leaves out keep their values: {"lives":3,"totalCoin":10} patched
        // with {"lives":5} gives lives 5 and still 10 coins. Nested objects are merged the same
        // way, but an array is replaced as a whole and null removes the member.
        current.merge_patch(patch);
        // Parsed into a separate object, so a value of the wrong kind fails here and leaves the
        // live record untouched.
        DataModule merged;
        if (!DataModule::TryFromJsonText(current.dump(), merged, &error)) return SimResult::Fail("record: " + error);
        // Must come before PushIntoOwners, which reads the new values from DataManager::data.
        DataManager::data = merged;
        PushIntoOwners(patch);
        SyncScreens();
        return SimResult::Ok("record updated");
    },
    "record JSON  merge these members into the player record in memory (coins, lives, sound and boosters follow)");

// Goes through the record's own text, so the field shows the members as they are written out and
// not as a second, hand-kept list.
json RecordJson() {
    json j;
    plexo::json::ParseDocument(DataManager::data.ToJsonText(), j);
    return j;
}

// Picks the bar that the running game uses, then the one on the progression scene, and gives null
// when neither exists. Callers have to test for null.
TopUI* LevelBar() {
    if (GameManager* gm = GameManager::Instance(); gm && gm->topUI) return gm->topUI;
    if (ProgressionScene* s = ProgressionScene::Current()) return s->topUI;
    return nullptr;
}

const SimFieldRegistration recordField("record", RecordJson);
// The exact text as well as the parsed form: a json object sorts its keys, so the order in which
// members are written can only be seen here.
const SimFieldRegistration recordTextField("recordText", [] { return json(DataManager::data.ToJsonText()); });
const SimFieldRegistration colourMarksField("colourMarks", [] { return json(ColourMarksSetting::on()); });
const SimFieldRegistration coinsField("coins", [] { return json(CoinManager::totalCoin()); });
const SimFieldRegistration livesField("lives", [] { return json(LifeSystem::totalLives()); });
// The saved count differs from the in-memory one by the deposits taken and returned.
const SimFieldRegistration savedLivesField("savedLives", [] { return json(DataManager::data.lives); });

const SimFieldRegistration topBarField("topBar", []() -> json {
    TopUI* bar = LevelBar();
    if (!bar) return nullptr;
    // The numbers are reported even when their board is hidden, while the texts become null, so a
    // script can check what the player sees apart from what is being counted.
    return json{{"time", bar->time()},
                {"moves", bar->moves()},
                {"timeText", bar->timeBoardShown ? json(bar->timeText) : json(nullptr)},
                {"movesText", bar->movesBoardShown ? json(bar->moveText) : json(nullptr)},
                {"levelText", bar->levelText},
                {"isFreezed", TopUI::isFreezed},
                {"counting", bar->IsCounting()}};
});

const SimFieldRegistration boostersField("boosters", []() -> json {
    json out = json::object();
    ProgressionScene* s = ProgressionScene::Current();
    for (ItemType t : kBoosterTypes) {
        // Stays null if there is neither a scene nor a record slot for this type; the type's name
        // is still in the output.
        json b;
        if (s) {
            ItemBase* item = s->boosters[ItemManager::Slot(t)];
            const ItemManager& m = *s->itemManager;
            // Each booster has its own highlight flag in the ItemManager. The last branch takes
            // every type that is not one of the three named.
            const bool overlay = t == ItemType::Scissors  ? m.hightlightCut
                                 : t == ItemType::Freeze  ? m.highlightFreeze
                                 : t == ItemType::Shuffle ? m.highlightShuffle
                                                          : m.highlightMoves;
            b = {{"numb", item->numb}, {"isLock", item->locked}, {"overlay", overlay}};
        } else if (const ItemModule* slot = ItemRecordSlot(t)) {
            b = {{"numb", slot->Numb}, {"isLock", slot->isLock}, {"overlay", false}};
        }
        out[std::string(ItemTypeName(t))] = b;
    }
    return out;
});

const SimFieldRegistration buttonsField("buttons", [] { return json(PressableKeys()); });

const SimFieldRegistration popupsField("popups", [] {
    json list = json::array();
    for (PopupType t : PopupManager::OpenPopups()) list.push_back(std::string(PopupTypeName(t)));
    return list;
});

const SimFieldRegistration screenField("screen", []() -> json {
    // Asked first, so the loading screen wins over whatever screen the progression scene would
    // name.
    if (GameBoot::loading()) return "Loading";
    ProgressionScene* s = ProgressionScene::Current();
    return s ? json(s->ScreenName()) : json(nullptr);
});

const SimFieldRegistration popupTextsField("popupTexts", []() -> json {
    SyncScreens();
    ProgressionScene* s = ProgressionScene::Current();
    // An empty object and not null, so a script can look up a text by name in the same way with or
    // without the screens.
    if (!s) return json::object();
    return json(s->PopupTexts());
});

const SimFieldRegistration lifeTimerField("lifeTimer", []() -> json {
    ProgressionScene* s = ProgressionScene::Current();
    // The life timer can be missing although the scene exists, so both pointers are tested before
    // its texts are read.
    if (!s || !s->lifeProcess) return nullptr;
    return json{{"timeText", s->lifeProcess->timeText},
                {"time", s->lifeProcess->time()},
                {"noHeartLeftText", s->lifeProcess->time_NoHeartLeft_text}};
});

const SimRegistration typeCmd(
    "type",
    [](const SimArgs& a) {
        if (a.size() < 2) return SimResult::Fail("usage: type TEXT");
        // Synced before the search, so a text field on a screen that has just opened or closed is
        // judged by its present state.
        SyncScreens();
        const auto shown = ui::InputField::Shown();
        if (shown.empty()) return SimResult::Fail("type: no text field is shown");
        // The topmost shown field takes the keyboard.
        ui::InputField* field = shown.back();
        // One quoted word keeps its blanks ("type \" 8 \""); several words go in as written.
        field->SetText(a.size() == 2 ? a[1] : a.Rest(1));
        SyncScreens();
        return SimResult::Ok("typed into " + field->sceneName);
    },
    "type TEXT  fill the shown text field (the level picker's) with TEXT, as the keyboard would (\"quote\" it to "
    "keep blanks at its ends)");

const SimFieldRegistration levelMapField("levelMap", []() -> json {
    ProgressionScene* s = ProgressionScene::Current();
    json out = json::array();
    // Without a level map the list is empty, not null, so scripts can always loop over it.
    if (!s || !s->levelZone) return out;
    for (const LevelUnit& u : s->levelZone->levelUnits)
        out.push_back({{"number", u.number}, {"icon", u.icon}, {"y", u.anchoredPosition.y}});
    return out;
});

// The ad adapter's part in the banner room: its view was made or loaded.
const SimRegistration bannerHeightCmd(
    "banner-height",
    [](const SimArgs& a) {
        auto px = a.Number(1);
        if (a.size() != 2 || !px || *px < 0) return SimResult::Fail("usage: banner-height PIXELS (0 or more)");
        // Takes the same way in as a real banner would, and the sync that follows lets the screens
        // take up the new height before `mainMenu` is read.
        GameLinks::AnnounceBannerHeight(static_cast<float>(*px));
        SyncScreens();
        return SimResult::Ok("banner height " + a[1] + " px announced");
    },
    "banner-height PX  the ad adapter announces its standard banner's height in screen pixels");

const SimFieldRegistration homeField("home", []() -> json {
    ProgressionScene* s = ProgressionScene::Current();
    // Null means that the home screen has not been built; a screen that is built but hidden gives
    // an object with `shown` false.
    if (!s || !s->homeManager) return nullptr;
    return json{{"shown", s->homeManager->IsShown()},
                {"heartZone", s->homeManager->heartZoneShown},
                {"coinText", s->homeManager->coinText}};
});

const SimFieldRegistration mainMenuField("mainMenu", []() -> json {
    ProgressionScene* s = ProgressionScene::Current();
    // The same rule as for `home`: null for a menu that does not exist, `shown` false for one that
    // is closed.
    if (!s || !s->mainMenu) return nullptr;
    const MainMenu& m = *s->mainMenu;
    return json{{"shown", m.IsOpen()},
                {"addLivesButton", m.addLivesButtonShown},
                {"bannerRect", {{"y", m.bannerRectY}, {"height", m.bannerRectHeight}}},
                {"botHomeY", m.botHomeY}};
});

const SimFieldRegistration bannerRequestsField("bannerRequests", [] { return json(GameLinks::bannerRequests); });

const SimFieldRegistration openedField("opened", [] { return json(ui::Application::Opened()); });
const SimFieldRegistration soundsField("sounds", [] { return json(SoundManager::played); });
const SimFieldRegistration vibrationsField("vibrations", [] { return json(ui::Application::Vibrations()); });

// Collects what can be read on the screens as a map from scene name to text, so a script can check
// a label without knowing where it sits in the tree.
const SimFieldRegistration textsField("texts", [] {
    SyncScreens();
    json out = json::object();
    for (ui::Canvas* c : ui::EventSystem::Canvases()) {
        // An inactive canvas is skipped with all that is below it, so texts of closed screens do
        // not turn up.
        if (!c->isActiveAndEnabled()) continue;
        for (ui::Text* t : c->node()->GetBehavioursInChildren<ui::Text>()) {
            const std::string& name = t->node()->name;
            // Only names with a dot, such as "TopUI.Replay", are listed; other text nodes carry no
            // owner in their name and are left out. If two listed texts share a name, the later
            // one replaces the earlier.
            if (!t->enabled() || name.find('.') == std::string::npos) continue;
            out[name] = t->PlainText();
        }
    }
    return out;
});

}  // namespace
}  // namespace plexo::sim
