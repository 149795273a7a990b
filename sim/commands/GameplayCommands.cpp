// The gameplay in plexo-sim: opening a level as the level picker does, the
// pointer on pins and slots, swipes, and the state of the board, pins and
// ropes. Screen points are pixels with the origin at the bottom left.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "game/BoardMath.h"
#include "game/GameManager.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "game/Node.h"
#include "game/NodeManager.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"
#include "scene/ProgressionSceneBuilder.h"
#include "scene/GameplayDriver.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace plexo::sim {
namespace {

using nlohmann::json;

// Drives a level from a script and reports the board, pins and ropes as JSON. Commands that touch
// the board check that the scene exists, build a GameplayDriver on it for that one command and
// turn the driver's error text into the result. Nothing is kept in the driver between commands, so
// a pin held by `press-pin` is still held for `drag-to-slot` only through the game's own state.
// The scene is looked up again on each use instead of being stored. Without a scene the fields
// that read it answer null, false or an empty list.
GameScene* Scene() { return GameScene::Current(); }

SimResult NoScene() { return SimResult::Fail("the game scene is not built"); }

// Reads argument i as an int. The bound of one million either way makes the narrowing cast
// lossless; 1000001 comes back empty, just as text that is no number does. Callers read their
// arguments before they check a.size(), so they also rely on a missing argument coming back empty.
std::optional<int> Int(const SimArgs& a, size_t i) {
    auto v = a.Integer(i);
    if (!v || *v < -1000000 || *v > 1000000) return std::nullopt;
    return static_cast<int>(*v);
}

// A level that unlocks a booster opens with the unlock popup over its board
// (the scene change ends in Play, then the unlock check opens the popup and
// the state is Idle until it is claimed or closed): that too is a level opened.
bool LevelOpened() {
    // Tested first: while the scene change popup is up, the level does not count as opened, even
    // if the game state already says Play.
    if (PopupManager::IsOpen(PopupType::ChangeScene)) return false;
    return GameManager::gameState() == GameState::Play || PopupManager::IsOpen(PopupType::UnlockItem);
}

// Runs frames until the level is open, so the next command in a script finds a finished board and
// not a transition.
const SimRegistration playCmd(
    "play",
    [](const SimArgs& a) {
        auto level = Int(a, 1);
        // The size test refuses extra words: `play 3 4` fails although 3 is a valid level.
        if (a.size() != 2 || !level || *level < 1) return SimResult::Fail("usage: play LEVEL (1 or more)");
        GameManager* gm = GameManager::Instance();
        if (!Scene() || !gm) return NoScene();
        // Has to come before OpenGameplay, which takes no level argument and so depends on the
        // level chosen here.
        LevelManager::currentLevel(*level);  // as the level picker's Play button
        gm->OpenGameplay();
        // The limit is in frames: 60 * 10 = 600, the 10 s named in the message at 60 frames a
        // second.
        if (!Sim::RunUntil(LevelOpened, 60 * 10)) return SimResult::Fail("level " + a[1] + " did not open within 10 s");
        // The transition can end although the level's files did not load, so the asset error is
        // looked at separately before success is reported.
        if (!LevelAssets::LastError().empty()) return SimResult::Fail(LevelAssets::LastError());
        std::string msg = "playing level " + a[1] + " (" + LevelManager::levelFile + ")";
        // Said in the answer because the state is then Idle, not Play, until a script claims or
        // closes the popup.
        if (PopupManager::IsOpen(PopupType::UnlockItem)) msg += "; the booster unlock popup is open";
        return SimResult::Ok(msg);
    },
    "play LEVEL  open that level as the level picker does (runs until the transition has ended; a level that "
    "unlocks a booster ends with its unlock popup open)");

const SimRegistration levelsCmd(
    "levels",
    [](const SimArgs& a) {
        if (a.size() != 2) return SimResult::Fail("usage: levels DIR|default");
        if (a[1] == "default") {
            LevelAssets::SetLevelRoot("");
            return SimResult::Ok("level files from the assets folder");
        }
        std::string dir = a[1];
        // Only a relative path is joined to the source folder. With PLEXO_SOURCE_DIR=/src, `levels
        // fixtures` gives /src/fixtures and so reads /src/fixtures/Levels. If the variable is
        // unset or empty, the path is used as written.
        if (!dir.empty() && dir[0] != '/') {
            if (const char* src = std::getenv("PLEXO_SOURCE_DIR"); src && *src) dir = std::string(src) + "/" + dir;
        }
        LevelAssets::SetLevelRoot(dir);
        return SimResult::Ok("level files from " + dir + "/Levels");
    },
    "levels DIR|default  load level files from DIR/Levels (relative to $PLEXO_SOURCE_DIR when set)");

const SimRegistration pressPinCmd(
    "press-pin",
    [](const SimArgs& a) {
        auto id = Int(a, 1);
        if (a.size() != 2 || !id) return SimResult::Fail("usage: press-pin ID");
        if (!Scene()) return NoScene();
        GameplayDriver d(*Scene());
        std::string error;
        if (!d.PressPin(*id, &error)) return SimResult::Fail(error);
        // A press that reached the pin without picking it up is still Ok; only the text tells the
        // two apart. isHit is read after the driver's frame, when the game has handled the press.
        return SimResult::Ok(Scene()->voraManager->isHit ? "holding pin " + a[1] : "pressed pin " + a[1] + " (not picked)");
    },
    "press-pin ID  pointer down on the pin's head; one frame");

// Meant to follow `press-pin`. The release and the wait until the pin has settled belong to
// `move-pin`.
const SimRegistration dragCmd(
    "drag-to-slot",
    [](const SimArgs& a) {
        auto c = Int(a, 1), r = Int(a, 2);
        if (a.size() != 3 || !c || !r) return SimResult::Fail("usage: drag-to-slot COL ROW");
        if (!Scene()) return NoScene();
        GameplayDriver d(*Scene());
        std::string error;
        // Int only bounds the size of the numbers; a slot that the driver cannot reach is reported
        // through its error text.
        if (!d.DragToSlot(*c, *r, &error)) return SimResult::Fail(error);
        return SimResult::Ok("pointer over slot " + a[1] + " " + a[2]);
    },
    "drag-to-slot COL ROW  move the pointer to the slot's screen point over 30 frames, then 6 more");

// The whole move as one command, for scripts that do not need to look at the state while the pin
// is held.
const SimRegistration movePinCmd(
    "move-pin",
    [](const SimArgs& a) {
        auto id = Int(a, 1), c = Int(a, 2), r = Int(a, 3);
        if (a.size() != 4 || !id || !c || !r) return SimResult::Fail("usage: move-pin ID COL ROW");
        if (!Scene()) return NoScene();
        GameplayDriver d(*Scene());
        std::string error;
        if (!d.MovePin(*id, *c, *r, &error)) return SimResult::Fail(error);
        return SimResult::Ok("pin " + a[1] + " moved");
    },
    "move-pin ID COL ROW  press the pin, drag it to the slot, release, and run until it has settled");

const SimRegistration swipeCmd(
    "swipe",
    [](const SimArgs& a) {
        // Read with Number, not Int, because screen points may be fractions of a pixel.
        auto x1 = a.Number(1), y1 = a.Number(2), x2 = a.Number(3), y2 = a.Number(4);
        if (a.size() != 5 || !x1 || !y1 || !x2 || !y2) return SimResult::Fail("usage: swipe X1 Y1 X2 Y2");
        if (!Scene()) return NoScene();
        GameplayDriver d(*Scene());
        // Swipe hands back no error, so the command succeeds once its arguments parse; what the
        // swipe did has to be read from the state fields.
        d.Swipe({static_cast<float>(*x1), static_cast<float>(*y1)}, {static_cast<float>(*x2), static_cast<float>(*y2)});
        return SimResult::Ok("swiped");
    },
    "swipe X1 Y1 X2 Y2  press, move, release, one frame each");

const SimRegistration screenOfCmd(
    "where",
    [](const SimArgs& a) {
        if (!Scene()) return NoScene();
        GameplayDriver d(*Scene());
        if (a.size() == 3 && a[1] == "pin") {
            auto id = Int(a, 2);
            // The id is looked up first because PinScreenPoint returns just a point and has no way
            // to say that the pin does not exist.
            if (!id || !Scene()->pinManager->PinById(*id)) return SimResult::Fail("no pin " + a[2]);
            auto p = d.PinScreenPoint(*id);
            // Printed on its own while the result carries no text, so that the JSON can be parsed
            // without cutting a message away.
            Sim::Print(json{{"x", p.x}, {"y", p.y}}.dump());
            return SimResult::Ok();
        }
        if (a.size() == 4 && a[1] == "slot") {
            auto c = Int(a, 2), r = Int(a, 3);
            if (!c || !r) return SimResult::Fail("usage: where slot COL ROW");
            auto p = d.SlotScreenPoint(*c, *r);
            Sim::Print(json{{"x", p.x}, {"y", p.y}}.dump());
            return SimResult::Ok();
        }
        return SimResult::Fail("usage: where pin ID | where slot COL ROW");
    },
    "where pin ID | where slot COL ROW  print the screen point (JSON) of a pin's head or a slot");

// ---- state ----

const SimFieldRegistration gameStateField("gameState", [] { return json(std::string(GameStateName(GameManager::gameState()))); });
const SimFieldRegistration levelField("level", [] { return json(DataManager::data.currentLevel); });
// Null until a level file has been named, so that a script does not have to compare with an empty
// name.
const SimFieldRegistration levelFileField("levelFile", [] {
    return LevelManager::levelFile.empty() ? json(nullptr) : json(LevelManager::levelFile);
});

// The two tutorials: the first level's hand over the board, and the booster
// tutorial at an unlock level (the dim, the lifted booster and its hand).
const SimFieldRegistration tutorialField("tutorial", [] {
    // The two tutorials hang on different scenes, so each is tested by itself and one can be true
    // while the other scene is missing. The chained tests stop at the first null pointer.
    GameScene* s = Scene();
    const ProgressionScene* screens = ProgressionScene::Current();
    const bool hand = s && s->voraManager && s->voraManager->handTut && s->voraManager->handTut->activeInHierarchy();
    const bool booster = screens && screens->itemManager && screens->itemManager->tutorialShown;
    return json{{"levelOneHand", hand}, {"booster", booster}};
});

// Turns a board position into [column, row] with the board's offsets. It works from where the
// thing is now, so a pin being dragged reports the slot under it and not the one it was lifted
// from.
json Slot(const NodeManager& b, engine::Vec3 p) {
    plexo::SlotCoord s = plexo::SlotUnder(p, b.x_offset, b.y_offset);
    return json::array({s.x, s.y});
}

const SimFieldRegistration boardField("board", [] {
    GameScene* s = Scene();
    // A column count of 0 means that no level is laid out yet; null keeps that apart from a board
    // with nothing filled or locked.
    if (!s || s->nodeManager->X_max == 0) return json(nullptr);
    const NodeManager& b = *s->nodeManager;
    json filled = json::array(), locked = json::array();
    // Columns outside, rows inside, so both lists are ordered [0,0], [0,1], ... and then [1,0].
    // Scripts that compare a whole list depend on this order.
    for (std::int32_t x = 0; x < b.X_max; ++x)
        for (std::int32_t y = 0; y < b.Y_max; ++y) {
            Node* n = b.At(x, y);
            // A place without a node still counts in `columns` and `rows` but appears in neither
            // list.
            if (!n) continue;
            // The two tests are independent: a node that is both filled and locked is in both
            // lists.
            if (n->isFilled) filled.push_back(json::array({x, y}));
            if (n->isLocked) locked.push_back(json::array({x, y}));
        }
    return json{{"columns", b.X_max}, {"rows", b.Y_max}, {"filled", filled}, {"locked", locked},
                {"mirrored", GameManager::isShuffle}};
});

// Pins that are hidden or collected stay in the list for as long as the PinManager holds them, so
// scripts should look at `shown` and `isCollect` rather than count entries.
const SimFieldRegistration pinsField("pins", [] {
    GameScene* s = Scene();
    json out = json::array();
    if (!s) return out;
    for (Pin* p : s->pinManager->pins)
        out.push_back({{"id", p->Id()},
                       {"slot", Slot(*s->nodeManager, p->localPosition())},
                       {"isLocked", p->isLocked},
                       {"isPick", p->isPick},
                       {"isCollect", p->isCollect},
                       {"shown", p->shown()}});
    return out;
});

// A script finds out whether a drop was refused by comparing `count` before and after it; `pin`
// goes with the refusal last recorded.
const SimFieldRegistration refusedDropsField("refusedDrops", [] {
    GameScene* s = Scene();
    if (!s) return json(nullptr);
    const VoraManager::DropRefusal& r = s->voraManager->refusal;
    return json{{"count", r.count}, {"pin", r.pinId}};
});

const SimFieldRegistration ropesField("ropes", [] {
    GameScene* s = Scene();
    json out = json::array();
    if (!s) return out;
    for (Vora* r : s->voraManager->ropes) {
        // An end without a pin becomes null, which keeps `pins` two entries long with the start
        // first and the end second.
        auto pinId = [](const Pin* p) { return p ? json(p->Id()) : json(nullptr); };
        out.push_back({{"id", r->Id()},
                       {"pins", json::array({pinId(r->Pin_start), pinId(r->Pin_end)})},
                       {"isFree", r->isFree},
                       {"isStuck", r->isStuck},
                       {"isCompleted", r->isCompleted},
                       {"isCut", r->isCut},
                       {"hasKey", r->hasKey},
                       {"restLength", r->RestLength()},
                       {"length", r->CurrentLength()},
                       {"colorIndex", r->colorIndex},
                       {"shown", r->shown()}});
    }
    return out;
});

}  // namespace
}  // namespace plexo::sim
