#pragma once
#include <cstdint>
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/render/NamedEnum.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

enum class SpriteFacing : int32_t { ground, camera, object };
EnumNameList<SpriteFacing> EnumNames(SpriteFacing);
template <>
struct FieldTraits<SpriteFacing> : NamedEnumTraits<SpriteFacing> {};

// A flat picture in the world: blood marks, ground marks, landing signs, the cross marker.
//
// Renderer: a quad of `size` world units (times the object's scale) centred on the object,
// showing `sprite` (a generated picture by name: "blood", "cross", "landing", "circle"...) tinted
// by `color`:
//   ground: lying flat just above the ground (normal +y), turned by the object's yaw;
//   camera: a billboard always facing the camera;
//   object: in the object's own x-y plane.
class SpriteRenderer : public Behaviour {
public:
    std::string sprite;
    Vec4 color{1.0f};
    Vec2 size{1.0f, 1.0f};
    SpriteFacing facing = SpriteFacing::ground;

    void SetColor(const Vec4& c) { color = c; }
};

}  // namespace ls
