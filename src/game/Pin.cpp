#include "game/Pin.h"

#include <algorithm>
#include <cmath>

#include "game/BoardMath.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "game/Routine.h"
#include "game/Tween.h"
#include "game/VoraManager.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"

namespace plexo {

void Pin::InitPin(bool isLock) {
    voraIds.clear();
    isLocked = isLock;
}

void Pin::ConfigPin(bool lockedMesh) { lockedLook = lockedMesh; }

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
        if (len > rad) pos = c + d * (rad / len);
    }
    SetWorldPosition({pos.x, pos.y + kLift, pos.z});
    return pos;
}

void Pin::PutDown(engine::Vec3 pos, std::function<void()> onPutDown) {
    SoundManager::PlaySound(SoundType::PickPin);
    GameHooks::Vibrate();
    isPick = false;
    isPutDown = true;
    Tweens::LocalMove(this, pos, GlobalValues::putDownTime, [this, pos, onPutDown] {
        isPutDown = false;
        if (onPutDown) onPutDown();
        MinusMove(pos);
    });
}

void Pin::MinusMove(engine::Vec3 pos) {
    if (!LevelManager::levelData->saveData.HasMoveCount) return;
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
    float dx = pos.x - localPosition.x, dz = pos.z - localPosition.z;
    float len = std::sqrt(dx * dx + dz * dz);
    float yaw = 0.0f;
    if (len >= 1e-15f) yaw = std::acos(std::clamp(dz / len, -1.0f, 1.0f)) * 57.29578f;
    localEulerAngles({0, yaw, 0});
    float T = std::max(0.5f * len * GlobalValues::vora_extrude_time, GlobalValues::vora_extrude_time);
    Tweens::LocalRotate(this, {180, yaw, 0}, T / 2.0f);
    float height = GameManager::isShuffle ? -1.0f : 1.0f;
    Tweens::LocalJump(this, pos, height, T, [this, onComplete] {
        if (onComplete) onComplete();
        isPick = false;
        isCollect = false;
    });
}

bool Pin::isComplete(std::int32_t voraId) {
    if (voraIds.size() < 2) return true;
    auto* gm = GameManager::Instance();
    return gm && gm->voraManager && gm->voraManager->CheckRopesComplete(voraIds, voraId);
}

void Pin::CollectOtherRopes(std::int32_t voraId) {
    auto* gm = GameManager::Instance();
    if (gm && gm->voraManager) gm->voraManager->CollectOtherRopes(voraIds, voraId);
}

namespace {
Routine PinTurn(Pin* pin) {
    engine::Vec3 a = pin->localEulerAngles();
    engine::Vec3 target{a.x, a.y, a.z + 180.0f};
    float t = 0.0f;
    while (true) {
        co_await NextFrame();
        t += GameHooks::deltaTime;
        if (t >= 0.3f) {
            pin->localEulerAngles(target);
            co_return;
        }
        pin->localEulerAngles(a + (target - a) * std::clamp(t / 0.3f, 0.0f, 1.0f));
    }
}
}  // namespace

void Pin::Shuffle() {
    if (activeInHierarchy()) Routines::Start(this, PinTurn(this));
}

float Pin::RayHit(engine::Vec3 o, engine::Vec3 d, float maxDistance) const {
    if (!activeInHierarchy()) return -1.0f;
    engine::Vec3 base = WorldPosition();
    // Vertical cylinder [base.y, base.y + height] of radius r, in world space.
    const float r = kTouchRadius, top = base.y + kTouchHeight;
    float ox = o.x - base.x, oz = o.z - base.z;
    float a = d.x * d.x + d.z * d.z;
    float best = -1.0f;
    auto consider = [&](float t) {
        if (t < 0.0f || t > maxDistance) return;
        float y = o.y + d.y * t;
        if (y < base.y - 1e-4f || y > top + 1e-4f) return;
        float px = ox + d.x * t, pz = oz + d.z * t;
        if (px * px + pz * pz > r * r * (1.0f + 1e-4f)) return;
        if (best < 0.0f || t < best) best = t;
    };
    if (a > 1e-12f) {
        float b = 2.0f * (ox * d.x + oz * d.z), c = ox * ox + oz * oz - r * r;
        float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f) {
            float s = std::sqrt(disc);
            consider((-b - s) / (2.0f * a));
            consider((-b + s) / (2.0f * a));
        }
    }
    if (std::fabs(d.y) > 1e-12f) {
        consider((top - o.y) / d.y);
        consider((base.y - o.y) / d.y);
    }
    return best;
}

}  // namespace plexo
