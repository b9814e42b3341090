#include "runtime/audio/AudioClip.h"

#include <utility>

namespace ls {

AudioClip::AudioClip(std::string name, std::vector<float> samples, bool loopable)
    : name_(std::move(name)), samples_(std::move(samples)), loopable_(loopable) {
    // Written as selects so that the loop vectorises: every clip passes through here at start-up.
    for (float& s : samples_) {
        const float clamped = s < 1.0f ? s : 1.0f;
        s = s > -1.0f ? clamped : (s <= -1.0f ? -1.0f : 0.0f);  // NaN fails both tests
    }
}

}  // namespace ls
