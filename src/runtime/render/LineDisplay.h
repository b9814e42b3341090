#pragma once
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"

namespace ls {

// A straight line between two world points (a sniper's aiming line). Each end is the position
// of its object when one is set, else the given world point. The component's enabled flag
// shows and hides it.
//
// Renderer: when isActiveAndEnabled(), a flat strip of `width` world units from StartPoint() to
// EndPoint() in `color`, turned to face the camera, never thinner on screen than a line the eye
// can follow from the tactical camera. `sprite` names a picture along the strip as for a
// SpriteRenderer (the picture's v runs from start to end): "" a plain strip, "tracer" a bright
// streak with its head at the end.
class LineDisplay : public Behaviour {
public:
    Vec3 startPoint{0.0f};
    Vec3 endPoint{0.0f, 0.0f, 1.0f};
    ObjectRef startObject;
    ObjectRef endObject;
    float width = 0.1f;
    Vec4 color{1.0f, 0.0f, 0.0f, 1.0f};
    std::string sprite;

    Vec3 StartPoint() const;
    Vec3 EndPoint() const;
    // Index 0 is the start, 1 the end; sets the world point (an end's object still wins).
    void SetPosition(int index, const Vec3& p);
};

}  // namespace ls
