#pragma once
// The home screen's short map: a rope of 45 pieces and ten level markers from
// the current level up.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace plexo {

struct LevelUnit {
    std::string icon;    // the marker sprite
    std::string number;  // the level shown
    engine::Vec2 anchoredPosition;
    // number = level; icon = iconSprite (native size); position (0, posY).
    void ConfigLevel(int32_t level, const std::string& iconSprite, float posY);
};

class LevelZone : public engine::Behaviour {
public:
    static constexpr float dis_vora = 73.5f;
    static constexpr int kVoraPieces = 45;
    static constexpr int kMarkers = 10;
    // [0] an upcoming level, [1] the current level.
    std::array<std::string, 2> levelSprites{"level_marker", "level_marker_current"};
    std::vector<LevelUnit> levelUnits;       // the ten markers, in order
    std::vector<engine::Vec2> voraPieces;    // the rope pieces' anchored positions

    void OnEnable() override;  // builds once, then refreshes
    void Refresh();

private:
    void Build();
};

}  // namespace plexo
