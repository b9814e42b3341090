/*
 * Keeps one fraction per scene that can only grow between Begin and End, and wakes the listener
 * only when a report reaches a new whole percent.
 */
#include "runtime/engine/BuildProgress.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/scene/Scene.h"

namespace ls {

BuildProgress& BuildProgress::Of(Scene& scene) {
    if (BuildProgress* p = scene.system<BuildProgress>()) return *p;
    return *scene.AddSystem(std::make_unique<BuildProgress>());
}

void BuildProgress::Begin(const std::string& what) {
    what_ = what;
    fraction_ = 0.0f;
    percent_ = 0;
    building_ = true;
    if (listener_) listener_(what_, 0.0f);
}

void BuildProgress::Report(float fraction) {
    if (!building_ || !(fraction > fraction_)) return;  // also drops NaN
    fraction_ = std::min(fraction, 1.0f);
    // Rounding down means a percent is told only once it is reached: 0.293 gives 29, and 0.297
    // after it gives 29 again and stays silent.
    const int percent = static_cast<int>(std::floor(fraction_ * 100.0f));
    // The end is told by End alone, so a listener sees 100% once.
    if (percent <= percent_ || percent >= 100) return;
    percent_ = percent;
    if (listener_) listener_(what_, fraction_);
}

void BuildProgress::End() {
    // A second End, or one without a Begin, tells the listener nothing.
    if (!building_) return;
    building_ = false;
    fraction_ = 1.0f;
    percent_ = 100;
    if (listener_) listener_(what_, 1.0f);
}

}  // namespace ls
