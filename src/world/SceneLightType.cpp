/*
 * Binds a lighting preset's fields to the names under which data files give them.
 */
#include "world/SceneLightType.h"

namespace ls {

LS_RECORD(SceneLightType) {
    r.Field("lightColor", &SceneLightType::lightColor);
    r.Field("ambientColor", &SceneLightType::ambientColor);
    r.Field("lightRotation", &SceneLightType::lightRotation);
    r.Field("lightShadows", &SceneLightType::lightShadows);
}

}  // namespace ls
