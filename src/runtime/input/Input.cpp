#include "runtime/input/Input.h"

namespace ls {

void Input::BeginFrame() {
    mouseDown_ = false;
    mouseUp_ = false;
    scroll_ = 0.0f;
    for (bool& k : keysDown_) k = false;
    // Touches that ended last frame are gone; the rest stand still until the platform says otherwise.
    std::vector<Touch> kept;
    for (Touch t : touches_) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
        kept.push_back(t);
    }
    touches_ = std::move(kept);
}

void Input::UpdateTouch(const Touch& t) {
    for (Touch& existing : touches_) {
        if (existing.fingerId == t.fingerId) {
            Touch updated = t;
            updated.deltaPosition = t.position - existing.position;
            existing = updated;
            return;
        }
    }
    touches_.push_back(t);
}

}  // namespace ls
