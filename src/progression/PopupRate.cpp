/*
 * Turns a row of star buttons into a number. Awake collects the stars and binds their buttons, a
 * press goes to Star, which updates the images and the OK button, and OnEnable resets the choice
 * to 0. Awake has to fill RateStars before Star can reach an image.
 */
#include "progression/PopupRate.h"

#include "platform/engine/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace plexo {

void PopupRate::Star(int32_t v) {
    _star = v;
    for (size_t i = 0; i < RateStars.size(); ++i)
        if (ui::Image* img = RateStars[i] ? RateStars[i]->iStar : nullptr)
            img->SetEnabled(static_cast<int32_t>(i) < v);
    if (bOk) bOk->SetActive(v > 0);
}

void PopupRate::Awake() {
    if (!StarContainer) return;
    RateStars = StarContainer->GetBehavioursInChildren<RateStar>(true);
    for (size_t i = 0; i < RateStars.size(); ++i) {
        ui::Button* b = RateStars[i]->node()->GetBehaviour<ui::Button>();
        if (!b) continue;
        // Copied into the lambda, so each button keeps its own number: the star at index 2 sets 3.
        const auto stars = static_cast<int32_t>(i) + 1;
        b->onClick.Subscribe(this, [this, stars] { Star(stars); });
    }
}

void PopupRate::OnEnable() { Star(0); }

void PopupRate::Close() {
    if (node()) node()->SetActive(false);
}

}  // namespace plexo
