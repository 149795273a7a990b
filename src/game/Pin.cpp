/*
 * Runs a pin through its drag, drop and collection. Move keeps a held pin within reach of the
 * given centres, PutDown settles it and may charge a move, and CollectVora flies it to another
 * pin. The state flags are cleared in the tween callbacks, so they stay set while the motion
 * lasts. Questions about the attached ropes are passed on to the VoraManager by rope id.
 */
#include "game/Pin.h"

#include <algorithm>
#include <cmath>

#include "game/BoardMath.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "game/VoraManager.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"

namespace plexo {

void Pin::InitPin(bool isLock) {
    voraIds.clear();
    isLocked = isLock;
}

void Pin::ConfigPin(bool lockedMesh) { lockedLook = lockedMesh; }

// Takes effect once per pin. A locked pin keeps its own material colour, but its ropes are still
// coloured.
void Pin::ChangeColor(Color4 col, Color4 warningCol) {
    if (isSetup) return;
    isSetup = true;
    if (!isLocked) materialColor = col;
    if (auto* gm = GameManager::Instance(); gm && gm->voraManager) gm->voraManager->SetVoraBunchColors(voraIds, col, warningCol);
}

engine::Vec3 Pin::Move(engine::Vec3 pos, const std::vector<engine::Vec3>& centers) {
    for (const auto& c : centers) {
        engine::Vec3 d = pos - c;
        float len = d.Length();
        // Pulls the point back onto the sphere around c: 4 units away, d is scaled by 2.8 / 4 and
        // ends 2.8 away. The centres are applied in turn, each to the result of the one before.
        if (len > rad) pos = c + d * (rad / len);
    }
    node()->SetPosition({pos.x, pos.y + kLift, pos.z});
    return pos;
}

void Pin::PutDown(engine::Vec3 pos, std::function<void()> onPutDown) {
    SoundManager::PlaySound(SoundType::PickPin);
    GameHooks::Vibrate();
    isPick = false;
    isPutDown = true;
    // onPutDown runs before MinusMove, which still compares with startPos, so a callback that
    // changes startPos changes whether a move is charged.
    engine::Tweens::LocalMove(node(), pos, GlobalValues::putDownTime).OnComplete([this, pos, onPutDown] {
        isPutDown = false;
        if (onPutDown) onPutDown();
        MinusMove(pos);
    });
}

void Pin::MinusMove(engine::Vec3 pos) {
    if (!LevelManager::levelData->saveData.HasMoveCount) return;
    // The offsets turn slot centres into whole numbers. With 4 columns the offset is 1.5, so -0.5
    // and 0.5 become 1 and 2; without it both would round to 0 and a step between them would cost
    // nothing.
    const double xo = GlobalValues::x_offset, yo = GlobalValues::y_offset;
    if (RoundHalfEven(pos.x + xo) == RoundHalfEven(startPos.x + xo) &&
        RoundHalfEven(pos.z + yo) == RoundHalfEven(startPos.z + yo))
        return;
    auto* gm = GameManager::Instance();
    if (gm && gm->topUI) gm->topUI->moves(gm->topUI->moves() - 1);
}

void Pin::CollectVora(engine::Vec3 pos, std::function<void()> onComplete) {
    isCollect = true;
    SoundManager::PlaySound(SoundType::CollectVora);
    const engine::Vec3 here = node()->localPosition;
    float dx = pos.x - here.x, dz = pos.z - here.z;
    float len = std::sqrt(dx * dx + dz * dz);
    float yaw = 0.0f;
    if (len >= 1e-15f) yaw = std::acos(std::clamp(dz / len, -1.0f, 1.0f)) * 57.29578f;
    node()->SetLocalEulerAngles({0, yaw, 0});
    // Distances up to 2 take vora_extrude_time and longer ones grow in proportion, so 4 units take
    // twice that.
    float T = std::max(0.5f * len * GlobalValues::vora_extrude_time, GlobalValues::vora_extrude_time);
    engine::Tweens::LocalRotate(node(), {180, yaw, 0}, T / 2.0f);
    float height = GameManager::isShuffle ? -1.0f : 1.0f;
    engine::Tweens::LocalJump(node(), pos, height, 1, T).OnComplete([this, onComplete] {
        if (onComplete) onComplete();
        isPick = false;
        isCollect = false;
    });
}

bool Pin::isComplete(std::int32_t voraId) {
    // With fewer than two ropes there is no other rope to wait for.
    if (voraIds.size() < 2) return true;
    auto* gm = GameManager::Instance();
    return gm && gm->voraManager && gm->voraManager->CheckRopesComplete(voraIds, voraId);
}

void Pin::CollectOtherRopes(std::int32_t voraId) {
    auto* gm = GameManager::Instance();
    if (gm && gm->voraManager) gm->voraManager->CollectOtherRopes(voraIds, voraId);
}

engine::Routine Pin::Turn() {
    engine::Vec3 a = node()->localEulerAngles();
    engine::Vec3 target{a.x, a.y, a.z + 180.0f};
    float t = 0.0f;
    while (true) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        if (t >= 0.3f) {
            node()->SetLocalEulerAngles(target);
            co_return;
        }
        // Blends the Euler angles themselves, so z sweeps the full half turn, 90 degrees after
        // 0.15 s. The branch above sets the exact target at the end.
        node()->SetLocalEulerAngles(a + (target - a) * std::clamp(t / 0.3f, 0.0f, 1.0f));
    }
}

void Pin::Shuffle() {
    if (node()->activeInHierarchy()) StartRoutine(Turn());
}

}  // namespace plexo
