#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/AssetRef.h"

namespace ls {

// How a vertex takes its colour. Figures wear two colours (shirt and trousers), buildings take
// the wall colour and the roof colour from their material, windows glow with its emission.
enum class ColorSlot : uint8_t {
    Primary = 0,    // material colour × vertex colour
    Secondary = 1,  // material second colour × vertex colour
    Window = 2,     // dark glass, lit by the material's emission; vertex colour red = how lit
    Fixed = 3,      // vertex colour only (skin, road markings)
};

// Limbs that swing in a walk cycle: the vertex shader rotates them about the x axis through
// the vertex's pivot height, so thousands of walking figures need no per-figure CPU work.
enum class Joint : uint8_t { None = 0, LeftArm = 1, RightArm = 2, LeftLeg = 3, RightLeg = 4 };

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec3 color{1.0f};
    float slot = 0.0f;    // ColorSlot
    float joint = 0.0f;   // Joint
    float pivotY = 0.0f;  // height of the joint's axis
};

// Low-poly geometry on the CPU: flat-shaded triangles (every face has its own vertices, so
// normals are face normals), built by our own code and uploaded by the renderer. Headless
// builds have it too: physics and tools may read the shapes.
class Mesh {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Paint state for the faces added next.
    struct Paint {
        Vec3 color{1.0f};
        ColorSlot slot = ColorSlot::Primary;
        Joint joint = Joint::None;
        float pivotY = 0.0f;
    };
    Paint paint;

    // A triangle and a quad (counter-clockwise seen from the front); the normal comes from the
    // winding.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    // An axis-aligned box from min to max; `bottom` false leaves the underside out.
    void AddBox(const Vec3& min, const Vec3& max, bool bottom = true);
    // Appends another mesh moved by `transform`.
    void Append(const Mesh& other, const Mat4& transform);

    size_t triangleCount() const { return indices.size() / 3; }
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

private:
    void Push(const Vec3& p, const Vec3& n);
};

template <>
struct AssetKindName<Mesh> {
    static constexpr const char* kName = "a mesh";
};

}  // namespace ls
