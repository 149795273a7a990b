#include "app/audio/Celebration.h"

namespace plexo::app {

std::vector<std::string> CelebrationSounds::Step(bool winOpen, int32_t counterSets, bool soundOn) {
    std::vector<std::string> clips;
    if (winOpen && !open_) {
        // Opening sets the counter once: that is not a coin landing.
        if (soundOn) clips.emplace_back(kFanfare);
    } else if (winOpen && counterSets > seen_ && soundOn) {
        // However many landed this frame, one clink: they would only be louder.
        clips.emplace_back(kCoin);
    }
    open_ = winOpen;
    seen_ = counterSets;
    return clips;
}

}  // namespace plexo::app
