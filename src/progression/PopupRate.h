#pragma once
// A star picker: the stars found under StarContainer set Star when pressed,
// the chosen ones light up and the OK button shows once a star is chosen.
// The rating popup (Rate) has its own stars; this picker is for scenes that
// want a bare one.
#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace plexo::ui {
class Image;
}

namespace plexo {

// One star of the picker; its button is bound by the picker.
class RateStar : public engine::Behaviour {
public:
    ui::Image* iStar = nullptr;
    void OnClick() {}
};

class PopupRate : public engine::Behaviour {
public:
    engine::Node* StarContainer = nullptr;
    std::vector<RateStar*> RateStars;
    engine::Node* bOk = nullptr;

    int32_t Star() const { return _star; }
    // Star images with index below v lit, the rest not; OK shown iff v > 0.
    void Star(int32_t v);

    // When first active: every RateStar under StarContainer (hidden ones
    // too), star i's button setting Star = i + 1.
    void Awake() override;
    // Each time it shows: no star chosen.
    void OnEnable() override;
    void Close();

private:
    int32_t _star = 0;
};

}  // namespace plexo
