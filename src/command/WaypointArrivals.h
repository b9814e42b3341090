#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/ObjectRef.h"

namespace ls {

// The soldiers' and the vehicles' markers end the same way: a pass over their kind's live list
// in order, each unit within `reach` adding one to `value` and any other setting it back to 0,
// `value` carried from frame to frame. True when the marker is done: its list is empty, or the
// count reached the list's size during the pass (which still finishes, so `value` ends as the
// whole pass left it).
inline bool WaypointArrivals(const std::vector<ObjectRef>& units, const Vec3& marker, float reach, int32_t& value) {
    if (units.empty()) return true;
    bool done = false;
    for (const ObjectRef& entry : units) {
        const GameObject* o = entry.get();
        if (!o) continue;
        if (glm::distance(o->position(), marker) <= reach) {
            if (++value >= static_cast<int32_t>(units.size())) done = true;
        } else {
            value = 0;
        }
    }
    return done;
}

}  // namespace ls
