/*
 * Finds what a pointer hits by walking the canvases from the top down and each one's node tree,
 * then climbs from the graphic it found to a button. Update remembers the button under a press and
 * clicks it on release only if that button is still the one hit; CancelPress can drop it in
 * between. Click reaches buttons by key instead of by pointer, but relies on the same hit test to
 * tell whether one is covered. The remembered press is static state, shared by all instances.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace plexo::ui {
namespace {

engine::ObjectRef<Button> pressed;
bool pressOverUI = false;

// Last hit in draw order under `node` (depth first, later siblings over earlier ones).
void Collect(const engine::Node* node, engine::Vec2 p, Graphic*& hit) {
    // An inactive node ends the walk for its whole branch, while a disabled graphic below is only
    // skipped and its children are still searched.
    if (!node->activeInHierarchy()) return;
    // Nothing of a masked branch is hit outside the mask.
    if (const auto* mask = node->GetBehaviour<RectMask>();
        mask && mask->enabled() && !RectTransform::VisibleRectOf(node).Contains(p))
        return;
    // Each match overwrites the one before, and children come after their parent's own graphics,
    // so a child beats the parent it lies on.
    for (Graphic* g : node->GetBehaviours<Graphic>()) {
        if (!g->enabled() || !g->raycastTarget) continue;
        if (!CanvasGroup::Of(node).blocksRaycasts) continue;
        if (RectTransform::VisibleRectOf(node).Contains(p)) hit = g;
    }
    for (const engine::Node* c : node->children()) Collect(c, p, hit);
}

std::vector<Canvas*> ByOrderTopFirst() {
    std::vector<Canvas*> cs;
    for (Canvas* c : EventSystem::Canvases())
        if (c->isActiveAndEnabled()) cs.push_back(c);
    // Stable: among equal orders the later canvas is on top.
    std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Reversing also turns ties round: canvases A, B, C with orders 0, 0, 5 sort to A, B, C and
    // come out as C, B, A.
    std::reverse(cs.begin(), cs.end());
    return cs;
}

}  // namespace

std::vector<Canvas*>& EventSystem::Canvases() {
    static std::vector<Canvas*> all;
    return all;
}

Graphic* EventSystem::Raycast(engine::Vec2 screenPoint) {
    for (Canvas* c : ByOrderTopFirst()) {
        Graphic* hit = nullptr;
        Collect(c->node(), c->ScreenToCanvas(screenPoint), hit);
        if (hit) return hit;
    }
    return nullptr;
}

Button* EventSystem::ButtonAt(engine::Vec2 screenPoint) {
    Graphic* g = Raycast(screenPoint);
    if (!g) return nullptr;
    // A disabled button is passed over and the climb goes on, but an enabled one that is not
    // interactable is still returned and so keeps the hit from a button further up.
    for (const engine::Node* n = g->node(); n; n = n->parent())
        if (Button* b = n->GetBehaviour<Button>(); b && b->enabled()) return b;
    return nullptr;
}

bool EventSystem::IsPointerOverUI(engine::Vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }

engine::Vec2 EventSystem::ScreenCenter(const Button* b) {
    const engine::Node* n = b->node();
    Rect r = RectTransform::VisibleRectOf(n);
    Canvas* c = n ? n->GetBehaviourInParent<Canvas>() : nullptr;
    return c ? c->CanvasToScreen(r.center()) : r.center();
}

bool EventSystem::IsPressable(const Button* b) {
    if (!b || !b->IsInteractable()) return false;
    // Comparing buttons rather than graphics lets a raycast target nested inside the button, such
    // as an icon, count as the button itself.
    return ButtonAt(ScreenCenter(b)) == b;
}

std::vector<Button*> EventSystem::PressableButtons() {
    std::vector<Button*> out;
    for (Button* b : Button::All())
        if (IsPressable(b)) out.push_back(b);
    return out;
}

bool EventSystem::Click(const std::string& key, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::vector<Button*> named;
    for (Button* b : Button::All())
        if (b->Key() == key) named.push_back(b);
    if (named.empty()) return fail("no button named \"" + key + "\"");
    // Several buttons may share a key: the first pressable one is pressed, and if there is none
    // the error describes only the first of them.
    for (Button* b : named)
        if (IsPressable(b)) return b->Press();
    Button* b = named.front();
    if (!b->isActiveAndEnabled()) return fail("button \"" + key + "\" is hidden");
    if (!b->IsInteractable()) return fail("button \"" + key + "\" is not interactable");
    Graphic* top = Raycast(ScreenCenter(b));
    std::string over = top && top->node() ? top->node()->name : std::string("nothing");
    return fail("button \"" + key + "\" is covered by \"" + over + "\"");
}

void EventSystem::Update() {
    const engine::Vec3 m = engine::Input::mousePosition();
    const engine::Vec2 p{m.x, m.y};
    if (engine::Input::GetMouseButtonDown(0)) {
        pressOverUI = IsPointerOverUI(p);
        pressed = ButtonAt(p);
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        // The reference is cleared before Press runs and whatever the release hits, so one press
        // gives at most one click.
        Button* b = pressed.Get();
        pressed.Reset();
        if (b && ButtonAt(p) == b) b->Press();
    }
}

// Neither the release nor CancelPress clears this flag; it holds its value until the next press or
// Reset.
bool EventSystem::pressStartedOverUI() { return pressOverUI; }

void EventSystem::CancelPress() { pressed.Reset(); }

void EventSystem::Reset() {
    pressed.Reset();
    pressOverUI = false;
}

}  // namespace plexo::ui
