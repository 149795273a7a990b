/*
 * Each button adds itself to one shared list when built and leaves it when destroyed, so the list
 * holds no dead pointers.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/CanvasGroup.h"

namespace plexo::ui {
namespace {

std::vector<Button*>& Registry() {
    static std::vector<Button*> all;
    return all;
}

}  // namespace

Button::Button() { Registry().push_back(this); }

Button::~Button() { std::erase(Registry(), this); }

const std::vector<Button*>& Button::All() { return Registry(); }

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Of(node()).interactable;
}

bool Button::Press() {
    // The state is checked at the moment of the press.
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace plexo::ui
