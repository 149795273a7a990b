#pragma once
// Settings for a whole branch of a UI tree: its alpha multiplies into every
// graphic below; interactable = false turns every button below off;
// blocksRaycasts = false lets pointer hits pass through the branch.
#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class CanvasGroup : public engine::Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;  // groups above this one do not count

    // The combined values of every enabled group from `node` up.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Of(const engine::Node* node);
};

}  // namespace plexo::ui
