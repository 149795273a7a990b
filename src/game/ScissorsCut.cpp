/*
 * Flies the scissors along a quadratic Bezier curve to the cut point, holds them there, then ends
 * the booster and hides the model. CutVora must set start, target and bending before it starts
 * Flight, which reads them.
 */
#include "game/ScissorsCut.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "progression/ItemManager.h"

namespace plexo {

engine::Vec3 ScissorsCut::GetBendingPoint(engine::Vec3 s, engine::Vec3 tg) {
    // Carries x as far past the target as the start lies before it: from -1.2 to -0.5 gives 0.2.
    return {tg.x + (tg.x - s.x), 4.0f, tg.z + 6.0f};
}

engine::Vec3 ScissorsCut::GetPoint(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, float k) {
    // The last frame usually oversteps the flight time; clamping lands it exactly on p2.
    k = std::clamp(k, 0.0f, 1.0f);
    float u = 1.0f - k;
    return p0 * (u * u) + p1 * (2.0f * u * k) + p2 * (k * k);
}

void ScissorsCut::CutVora(engine::Vec2 voraPos) {
    node()->SetActive(true);
    start = {voraPos.x < 0 ? -1.2f : 1.2f, 5.0f, -3.8f};
    node()->SetPosition(start);
    node()->SetLocalEulerAngles({0, 0, 0});
    target = {voraPos.x, 0.5f, voraPos.y + 0.4f};
    bending = GetBendingPoint(start, target);
    StartRoutine(Flight());
    engine::Tweens::LocalRotate(node(), {150, 0, 0}, kFlightTime).SetEase(engine::Ease::InOutQuad);
}

engine::Routine ScissorsCut::Flight() {
    t = 0.0f;
    while (t < kFlightTime) {
        t += engine::Time::deltaTime();
        node()->SetPosition(GetPoint(start, bending, target, t / kFlightTime));
        co_await engine::NextFrame();
    }
    co_await engine::Wait(0.6f);
    ItemManager::onFinishUseItem.Invoke(ItemType::Scissors);
    ItemManager::usingItem = false;
    node()->SetActive(false);
}

}  // namespace plexo
