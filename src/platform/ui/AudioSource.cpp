#include "platform/ui/AudioSource.h"

#include "platform/engine/ResetRegistry.h"

namespace plexo::ui {
namespace {
const engine::ResetRegistry::Registration kReset{"ui audio", [] { AudioSource::Reset(); }};
constexpr size_t kPlayedKept = 10000;  // a long run keeps its first clips, not all of them
}  // namespace

void AudioSource::PlayOneShot(const std::string& clip) {
    if (mute || clip.empty()) return;
    if (played_.size() < kPlayedKept) played_.push_back(clip);
    if (device) device(clip);
}

void AudioSource::Reset() {
    device = nullptr;
    played_.clear();
}

}  // namespace plexo::ui
