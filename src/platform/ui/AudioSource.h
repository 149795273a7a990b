#pragma once
// Short clips through the device's audio output. An audio source plays clips
// by name, several at once; the front end installs `device` (its mixer).
// Without one (plexo-sim, tests) a clip is only recorded.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class AudioSource : public engine::Behaviour {
public:
    bool mute = false;

    // Plays the clip once, over whatever is already playing; nothing while muted.
    void PlayOneShot(const std::string& clip);

    // The device's player of one clip.
    static inline std::function<void(const std::string& clip)> device;
    // Clips handed to the device this run, oldest first.
    static const std::vector<std::string>& Played() { return played_; }
    static void Reset();

private:
    static inline std::vector<std::string> played_;
};

}  // namespace plexo::ui
