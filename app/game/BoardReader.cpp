#include "app/game/BoardReader.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/render/Camera.h"
#include "game/ColourMarks.h"
#include "game/ColumnPool.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/KeyPadlock.h"
#include "game/Node.h"
#include "game/NodeManager.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include "game/ScissorsCut.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Node.h"
#include "platform/engine/Time.h"
#include "platform/rope/Rope.h"
#include "platform/rope/Solver.h"
#include "progression/ColourMarksSetting.h"

namespace plexo::app {
namespace {

constexpr float kRopeRadius = 0.1f;

// A refused drop: the pin shakes from side to side on its way home, fading out.
constexpr float kShakeSeconds = 0.45f;
constexpr float kShakeAmplitude = 0.09f;  // slots
constexpr float kShakeHz = 7.0f;
// The key rides the middle of its rope: drawn larger than its node and
// lifted over the tube so it reads on a phone (the padlock, as big as its
// collider, already does). Only the picture changes; the rules never see it.
constexpr float kKeyScale = 1.8f;
constexpr float kKeyLift = 0.14f;

float ShakeOffset(float t) {
    if (t < 0 || t >= kShakeSeconds) return 0;
    return kShakeAmplitude * (1 - t / kShakeSeconds) * std::sin(6.2831853f * kShakeHz * t);
}

glm::vec3 G(engine::Vec3 v) { return {v.x, v.y, v.z}; }

glm::mat4 RotationMatrix(engine::Quat q) { return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)); }

glm::mat4 World(const engine::Node& n) {
    return glm::translate(glm::mat4(1), G(n.position())) * RotationMatrix(n.rotation()) *
           glm::scale(glm::mat4(1), G(n.lossyScale()));
}

Rgba C(Color4 c) { return {c.r, c.g, c.b, c.a}; }

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }
bool Shown(const engine::Behaviour* b) { return b && b->node() && b->node()->activeInHierarchy(); }

}  // namespace

void ReadBoard(const BoardObjects& objects, int width, int height, BoardDraw* out) {
    BoardDraw& b = *out;
    b.slots.clear();
    b.pins.clear();
    b.ropes.clear();
    b.props.clear();
    b.visible = false;
    b.hasPlane = false;
    GameManager* gm = objects.game ? objects.game : GameManager::Instance();
    if (!gm || !gm->nodeManager || !gm->voraManager || !gm->pinManager) return;
    // The board is part of the gameplay view; the home screen hides it.
    if (gm->gameController && !Shown(gm->gameController)) return;
    NodeManager& nm = *gm->nodeManager;
    VoraManager& vm = *gm->voraManager;
    PinManager& pm = *gm->pinManager;
    if (nm.X_max <= 0 || nm.Y_max <= 0) return;
    b.visible = true;

    if (vm.mainCam && vm.mainCam->node()) {
        const engine::Node& cam = *vm.mainCam->node();
        CameraMatrices m = MakeCamera(G(cam.position()), RotationMatrix(cam.rotation()), vm.mainCam->fieldOfView,
                                      float(width) / float(height > 0 ? height : 1), 0.3f, 100.0f,
                                      glm::vec2(vm.mainCam->lensShift.x, vm.mainCam->lensShift.y));
        b.view = m.view;
        b.proj = m.proj;
        b.eye = m.eye;
    }
    b.shadowY = -0.12f;
    if (Shown(pm.planeTr)) {
        b.hasPlane = true;
        b.plane = World(*pm.planeTr);
        b.planeSize = {float(nm.X_max) + 0.5f, float(nm.Y_max) + 0.5f};
        // Shadows fall on the board's surface even while the plane has dropped away.
        b.shadowY = std::max(pm.planeTr->position().y, -0.12f);
    }
    for (const Node* n : nm.nodes) {
        if (!Shown(n)) continue;
        SlotDraw s;
        s.world = World(*n->node());
        s.blocked = n->nodeSprite == NodeSprite::Blocked;
        s.target = n->hightlight && n->hightlight->activeSelf();
        s.origin = n->nodeEffect && n->nodeEffect->activeSelf();
        b.slots.push_back(s);
    }
    // With the colour-blind option on, every colour of the palette wears its mark.
    const bool marks = ColourMarksSetting::on();
    auto markOf = [&](Color4 c) {
        const int slot = marks ? vm.voraColors.IndexOf(c) : -1;
        return slot < 0 ? -1 : static_cast<int>(ColourMarkOf(slot));
    };
    for (const Pin* p : pm.pins) {
        if (!Shown(p)) continue;
        PinDraw d;
        d.world = World(*p->node());
        if (vm.refusal.count > 0 && vm.refusal.pinId == p->Id()) {
            const float dx = ShakeOffset(engine::Time::time() - vm.refusal.at);
            d.world = glm::translate(glm::mat4(1), glm::vec3(dx, 0, 0)) * d.world;
        }
        d.color = C(p->materialColor);
        d.locked = p->lockedLook;
        d.mark = markOf(p->materialColor);
        b.pins.push_back(d);
    }
    if (vm.solver && vm.solverObject) {
        const rope::Solver& solver = *vm.solver;
        for (const Vora* r : vm.ropes) {
            if (!Shown(r)) continue;
            const rope::Rope* actor = r->Actor();
            if (!actor) continue;
            // Walk the elements end to end; a torn rope has a break where one
            // element does not start at the previous one's end, and shows as
            // two pieces.
            RopeDraw piece;
            piece.color = C(r->rendererColor);
            piece.radius = kRopeRadius;
            piece.mark = markOf(r->color);
            auto at = [&](int slot) { return G(vm.solverObject->TransformPoint(solver.Position(slot))); };
            int last = -1;
            for (const rope::Element& e : actor->Elements()) {
                if (last >= 0 && e.a != last) {
                    if (piece.points.size() >= 2) b.ropes.push_back(piece);
                    piece.points.clear();
                }
                if (piece.points.empty()) piece.points.push_back(at(e.a));
                piece.points.push_back(at(e.b));
                last = e.b;
            }
            if (piece.points.size() >= 2) b.ropes.push_back(std::move(piece));
        }
    }
    auto prop = [&](const engine::Node* n, PropKind kind, float scale = 1.0f, float lift = 0.0f) {
        if (!Shown(n)) return;
        PropDraw d;
        d.kind = kind;
        d.world = glm::translate(glm::mat4(1), glm::vec3(0, lift, 0)) * World(*n) *
                  glm::scale(glm::mat4(1), glm::vec3(scale));
        b.props.push_back(d);
    };
    if (vm.padLock) prop(vm.padLock->node(), PropKind::Padlock);
    if (vm.key) prop(vm.key->node(), PropKind::Key, kKeyScale, kKeyLift);
    if (gm->columnPool) {
        for (const engine::Node* c : gm->columnPool->columns) prop(c, PropKind::Column);
    }
    ScissorsCut* scissors = objects.scissors ? objects.scissors : engine::FindFirstActive<ScissorsCut>();
    if (scissors) prop(scissors->node(), PropKind::Scissors);
    prop(vm.handTut, PropKind::Hand);
}

}  // namespace plexo::app
