#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/physics/Ray.h"
#include "runtime/physics/WorldShape.h"

namespace ls {

// Exact overlap and ray tests between world shapes. Shapes that only touch count as overlapping;
// a slop of kContactSlop absorbs rounding so that a capsule resting on a box touches it.
class ShapeTests {
public:
    static constexpr float kContactSlop = 1e-4f;

    // True when the shapes touch or overlap; `point` (optional) gets a point of the contact.
    static bool Overlap(const WorldShape& a, const WorldShape& b, Vec3* point = nullptr);
    // The entry distance of a ray (unit direction) into the shape, within maxDistance. A ray that
    // starts inside a shape does not hit it.
    static bool Raycast(const Ray& ray, float maxDistance, const WorldShape& s, float& distance, Vec3& normal);

    static bool AabbOverlap(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
        return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
               bmin.z <= amax.z;
    }

    // Building blocks, public for the tests.
    static float SegmentSegmentSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2);
    static float SegmentBoxSq(const Vec3& p, const Vec3& q, const WorldShape& box, Vec3& onSegment);
    static Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& p);
    static bool BoxBox(const WorldShape& a, const WorldShape& b);
    static Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);
    static float SegmentTriangleSq(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c,
                                   Vec3& onTriangle);
    static bool TriangleBox(const Vec3& a, const Vec3& b, const Vec3& c, const WorldShape& box);
};

}  // namespace ls
