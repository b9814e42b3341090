/*
 * Registers the line's fields and resolves each end whenever it is asked for, so an end tied to an
 * object follows it.
 */
#include "runtime/render/LineDisplay.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(LineDisplay) {
    c.Field("startPoint", &LineDisplay::startPoint);
    c.Field("endPoint", &LineDisplay::endPoint);
    c.Field("startObject", &LineDisplay::startObject);
    c.Field("endObject", &LineDisplay::endObject);
    c.Field("width", &LineDisplay::width);
    c.Field("color", &LineDisplay::color);
    c.Field("sprite", &LineDisplay::sprite);
}

Vec3 LineDisplay::StartPoint() const {
    if (GameObject* o = startObject.get()) return o->position();
    return startPoint;
}

Vec3 LineDisplay::EndPoint() const {
    if (GameObject* o = endObject.get()) return o->position();
    return endPoint;
}

// Indices other than 0 and 1 are ignored. The stored point shows only while that end has no
// object.
void LineDisplay::SetPosition(int index, const Vec3& p) {
    if (index == 0) startPoint = p;
    else if (index == 1) endPoint = p;
}

}  // namespace ls
