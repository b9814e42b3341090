#pragma once
#include "runtime/scene/FieldTraits.h"

namespace ls {

// One time-of-day lighting preset.
struct SceneLightType {
    Vec4 lightColor{1.0f};
    Vec4 ambientColor{0.2f, 0.2f, 0.2f, 1.0f};
    Vec3 lightRotation{50.0f, -30.0f, 0.0f};  // degrees about x, y and z
    float lightShadows = 1.0f;
};
LS_DECLARE_RECORD(SceneLightType);

}  // namespace ls
