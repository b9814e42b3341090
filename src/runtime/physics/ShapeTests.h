#pragma once
#include <algorithm>
#include <cmath>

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

    // Overlap for two spheres or capsules whose boxes are known to meet, without the point: the
    // step's hot path. A sphere's core is a point, which skips most of the segment search; the
    // arithmetic is that of SegmentSegmentSq, so both agree to the bit.
    static bool RoundsTouch(const WorldShape& a, const WorldShape& b) {
        return RoundsTouch(a.p0, a.p1, a.radius, b.p0, b.p1, b.radius);
    }
    // The same on the cores and radii alone.
    static bool RoundsTouch(const Vec3& a0, const Vec3& a1, float ra, const Vec3& b0, const Vec3& b1, float rb) {
        const float r = ra + rb + kContactSlop;
        const Vec3 d1 = a1 - a0;
        if (glm::dot(d1, d1) > kCoreEps) {
            Vec3 c1, c2;
            return !(SegmentSegmentSq(a0, a1, b0, b1, c1, c2) > r * r);
        }
        const Vec3 d2 = b1 - b0;
        const float e = glm::dot(d2, d2);
        Vec3 c2 = b0;
        if (e > kCoreEps) c2 = b0 + d2 * std::clamp(glm::dot(d2, a0 - b0) / e, 0.0f, 1.0f);
        const Vec3 c1 = a0 + d1 * 0.0f;
        return !(glm::dot(c1 - c2, c1 - c2) > r * r);
    }
    static constexpr float kCoreEps = 1e-12f;  // a core shorter than this is a point

    // A box on the world's axes with finite centre and size: the city's blocks and ground.
    static bool IsUnrotatedBox(const WorldShape& s);
    // Overlap of a sphere or capsule (core p0-p1, radius) with such a box, from the parts alone,
    // without the point: the step's path for units against the city. Same result as Overlap.
    static bool RoundTouchesUnrotatedBox(const Vec3& p0, const Vec3& p1, float radius, const Vec3& center,
                                         const Vec3& half);
    // Its part for a sphere (core p), once the boxes are known to meet, without a branch on the
    // outcome: the step tests every sensing sphere against the ground and the blocks near it.
    // The sums are Overlap's on the world's axes, products with 0 and 1 included.
    static bool PointWithinUnrotatedBox(const Vec3& p, float radius, const Vec3& center, const Vec3& half) {
        const float r = radius + kContactSlop;
        const Vec3 local = ToWorldAxes(p - center);
        return !(ExcessSq(local, half) > r * r);
    }
    // The same for a capsule (core p0-p1, not a point): its ends first, which settle it for a
    // unit standing on the ground, then the search along the core.
    static bool SegmentWithinUnrotatedBox(const Vec3& p0, const Vec3& p1, float radius, const Vec3& center,
                                          const Vec3& half) {
        const float r = radius + kContactSlop;
        const Vec3 P = ToWorldAxes(p0 - center);
        const Vec3 D = ToWorldAxes(p1 - center) - P;
        if (ExcessSq(P + D * 0.0f, half) <= r * r || ExcessSq(P + D * 1.0f, half) <= r * r) return true;
        return LocalSegmentWithin(P, D, half, r * r);
    }
    // How far the point (in the box's frame) lies outside the box of half extents h, squared.
    static float ExcessSq(const Vec3& local, const Vec3& h) {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float e = std::fabs(local[i]) - h[i];
            sum += e > 0.0f ? e * e : 0.0f;
        }
        return sum;
    }
    // d in an unrotated box's frame, products with 0 and 1 included.
    static Vec3 ToWorldAxes(const Vec3& d) {
        return {glm::dot(d, Vec3(1.0f, 0.0f, 0.0f)), glm::dot(d, Vec3(0.0f, 1.0f, 0.0f)), glm::dot(d, Vec3(0.0f, 0.0f, 1.0f))};
    }
    // Whether the segment P + D t (box frame) comes within sqrt(rr) of the box: the search along it.
    static bool LocalSegmentWithin(const Vec3& P, const Vec3& D, const Vec3& h, float rr);
    // The same for a box of any turn, whose bounds are known to meet the round shape's: the
    // round side from its parts alone, without the point. Same result as Overlap.
    static bool RoundTouchesBox(const Vec3& p0, const Vec3& p1, float radius, const WorldShape& box);

    // Building blocks, public for the tests.
    static float SegmentSegmentSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2);
    static float SegmentBoxSq(const Vec3& p, const Vec3& q, const WorldShape& box, Vec3& onSegment);
    // The same for a box given by its centre, three unit axes and half extents.
    static float SegmentBoxSq(const Vec3& p, const Vec3& q, const Vec3& center, const Vec3* axis, const Vec3& half,
                              Vec3& onSegment);
    static Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& p);
    static bool BoxBox(const WorldShape& a, const WorldShape& b);
    static Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);
    static float SegmentTriangleSq(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c,
                                   Vec3& onTriangle);
    static bool TriangleBox(const Vec3& a, const Vec3& b, const Vec3& c, const WorldShape& box);
};

}  // namespace ls
