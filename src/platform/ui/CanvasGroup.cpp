/*
 * Folds the settings of the enabled canvas groups on a node and its ancestors into one effect,
 * from which a graphic takes its drawn alpha.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/ui/Graphic.h"

namespace plexo::ui {

CanvasGroup::Effect CanvasGroup::Of(const engine::Node* node) {
    Effect e;
    for (const engine::Node* n = node; n; n = n->parent()) {
        bool stop = false;
        for (CanvasGroup* g : n->GetBehaviours<CanvasGroup>()) {
            if (!g->enabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested once the node's whole list is folded in, so other groups beside the one that
        // stops the climb still count.
        if (stop) break;
    }
    return e;
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::Of(node()).alpha; }

}  // namespace plexo::ui
