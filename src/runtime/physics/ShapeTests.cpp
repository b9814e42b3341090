/*
 * Decides whether two world shapes touch, and where a ray enters one, using plain geometry with no
 * state kept between calls. Spheres and capsules are treated as a core segment with a radius, so
 * most round tests come down to a squared distance from that segment compared with a squared
 * reach. Box against box and triangle against box look for a separating axis instead. Overlap
 * compares bounds first and then picks the test by kind, swapping its arguments where only the
 * mirrored case is written. The contact tests widen their reach by kContactSlop; the ray tests do
 * not.
 */
#include "runtime/physics/ShapeTests.h"

#include <algorithm>
#include <cmath>

#include "runtime/physics/TriangleMesh.h"

namespace ls {

namespace {

// One threshold serves for squared lengths, denominators and single direction components, so
// changing it moves every degenerate case in these tests at once.
constexpr float kEps = ShapeTests::kCoreEps;

bool IsRound(const WorldShape& s) {
    return s.kind == WorldShape::Kind::Sphere || s.kind == WorldShape::Kind::Capsule;
}

// Gives coordinates with the box centred on the origin and spanning -half to half on each axis.
// The dot products undo the box's rotation only while its axes are unit length and at right
// angles.
Vec3 ToBoxLocal(const Vec3& center, const Vec3* axis, const Vec3& p) {
    const Vec3 d = p - center;
    return {glm::dot(d, axis[0]), glm::dot(d, axis[1]), glm::dot(d, axis[2])};
}
Vec3 ToBoxLocal(const WorldShape& box, const Vec3& p) { return ToBoxLocal(box.p0, box.axis, p); }

// The world's own axes, as an unrotated box has them.
const Vec3 kWorldAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// Squared distance from a point in the box's frame to the box, zero inside or on it. With half (1,
// 1, 1), the point (3, 2, 0) exceeds by 2 and 1, giving 4 + 1 = 5.
float PointBoxExcessSq(const Vec3& local, const Vec3& half) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float e = std::fabs(local[i]) - half[i];
        if (e > 0.0f) sum += e * e;
    }
    return sum;
}

// `dir` must be unit length, since the quadratic's leading term is taken as 1. From the origin
// along z to a sphere of radius 1 at z = 5, b is -5, cc is 24 and disc is 1, so t = 4. An origin
// inside gives a negative t and so no hit.
bool RaySphere(const Vec3& o, const Vec3& dir, const Vec3& c, float r, float& t) {
    const Vec3 m = o - c;
    const float b = glm::dot(m, dir);
    const float cc = glm::dot(m, m) - r * r;
    if (cc > 0.0f && b > 0.0f) return false;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

}  // namespace

// Finds the closest points of two segments by solving for the fractions s and t along them, then
// clamping to the ends. A segment shorter than the threshold is treated as its first point, which
// keeps the divisions away from near-zero lengths.
float ShapeTests::SegmentSegmentSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1,
                                   Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEps && e <= kEps) {
        c1 = p1;
        c2 = p2;
        return glm::dot(c1 - c2, c1 - c2);
    }
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Near-parallel segments have no single best s, so it starts at 0 and the clamping of
            // t corrects it. For (0,0,0)-(2,0,0) against (3,1,0)-(5,1,0), t comes out as -1.5 and
            // is clamped to 0, then s is solved again and clamped to 1, for a squared distance of
            // 2.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

// The squared distance from a point of the segment to the box is convex and piecewise quadratic
// in the segment parameter; its pieces change where the segment crosses a face plane, so the
// minimum is at an end, a crossing or the vertex of one piece.
float ShapeTests::SegmentBoxSq(const Vec3& p, const Vec3& q, const WorldShape& box, Vec3& onSegment) {
    return SegmentBoxSq(p, q, box.p0, box.axis, box.half, onSegment);
}

namespace {
// The segment P + D t, t in [0, 1], in the box's own frame: its least squared distance to the
// box, and where on it.
float LocalSegmentBoxSq(const Vec3& P, const Vec3& D, const Vec3& h, float& bestT);

// Whether the segment comes within sqrt(rr) of the box, as !(SegmentBoxSq > rr) says: the
// search starts from its ends and only goes down, so an end within reach settles it at once
// (a unit standing on the ground does not search its whole body every step).
bool SegmentBoxWithin(const Vec3& p, const Vec3& q, const Vec3& center, const Vec3* axis, const Vec3& h, float rr) {
    const Vec3 P = ToBoxLocal(center, axis, p);
    const Vec3 D = ToBoxLocal(center, axis, q) - P;
    // The ends are written as P + D * t, just as the search evaluates them, so both routes compare
    // the same floats.
    if (PointBoxExcessSq(P + D * 0.0f, h) <= rr || PointBoxExcessSq(P + D * 1.0f, h) <= rr) return true;
    float t;
    return !(LocalSegmentBoxSq(P, D, h, t) > rr);
}
}  // namespace

// For callers that already have the segment in the box's frame: P is its start and D the whole way
// to its end, not a unit direction.
bool ShapeTests::LocalSegmentWithin(const Vec3& P, const Vec3& D, const Vec3& h, float rr) {
    float t;
    return !(LocalSegmentBoxSq(P, D, h, t) > rr);
}

float ShapeTests::SegmentBoxSq(const Vec3& p, const Vec3& q, const Vec3& center, const Vec3* axis, const Vec3& h,
                               Vec3& onSegment) {
    const Vec3 P = ToBoxLocal(center, axis, p);
    const Vec3 D = ToBoxLocal(center, axis, q) - P;
    float bestT = 0.0f;
    const float best = LocalSegmentBoxSq(P, D, h, bestT);
    // Changing frame does not change the fraction along the segment, so bestT can be applied to
    // the world-space ends directly.
    onSegment = p + (q - p) * bestT;
    return best;
}

namespace {
float LocalSegmentBoxSq(const Vec3& P, const Vec3& D, const Vec3& h, float& bestT) {
    float ts[8];
    int n = 0;
    ts[n++] = 0.0f;
    ts[n++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A segment that hardly moves along this axis has no useful crossing with its faces, and
        // the division below would blow up.
        if (std::fabs(D[i]) <= kEps) continue;
        for (float side : {-h[i], h[i]}) {
            const float t = (side - P[i]) / D[i];
            if (t > 0.0f && t < 1.0f) ts[n++] = t;
        }
    }
    // At most eight entries: an insertion sort, which also keeps GCC's bounds analysis quiet.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
    auto eval = [&](float t) { return PointBoxExcessSq(P + D * t, h); };
    bestT = 0.0f;
    float best = eval(0.0f);
    auto consider = [&](float t) {
        const float v = eval(t);
        // The strict comparison keeps the earlier candidate on a tie, so a segment lying wholly
        // inside the box reports its start.
        if (v < best) best = v, bestT = t;
    };
    consider(1.0f);
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = ts[k], t1 = ts[k + 1];
        // Crossings can coincide, as when the segment passes through an edge of the box; the empty
        // piece between them is skipped.
        if (t1 - t0 <= 0.0f) continue;
        consider(t0);
        // No face plane is crossed within a piece, so its midpoint tells which faces are exceeded
        // throughout it.
        const float mid = 0.5f * (t0 + t1);
        float num = 0.0f, den = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float v = P[i] + D[i] * mid;
            float s;
            if (v > h[i]) s = h[i];
            else if (v < -h[i]) s = -h[i];
            else continue;
            // Sums the derivative of the squared excess, whose root is -num / den. With half 1, P
            // = (1, 4, 0) and D = (3, -3, 0), num is -9 and den is 18, so t = 0.5 with a squared
            // distance of 4.5, against 9 at either end.
            num += D[i] * (P[i] - s);
            den += D[i] * D[i];
        }
        // When den is near zero the distance hardly changes over the piece, and its start has
        // already been considered.
        if (den > kEps) consider(std::clamp(-num / den, t0, t1));
    }
    return best;
}
}  // namespace

// The axes are compared exactly and in order, so a slightly turned box, or one turned by a
// quarter, is refused and has to take the general path.
bool ShapeTests::IsUnrotatedBox(const WorldShape& s) {
    if (s.kind != WorldShape::Kind::Box) return false;
    for (int i = 0; i < 3; ++i)
        if (s.axis[i] != kWorldAxes[i]) return false;
    // With finite parts its bounds are exactly centre -/+ half, which the fast path relies on.
    return std::isfinite(s.p0.x) && std::isfinite(s.p0.y) && std::isfinite(s.p0.z) && std::isfinite(s.half.x) &&
           std::isfinite(s.half.y) && std::isfinite(s.half.z);
}

bool ShapeTests::RoundTouchesUnrotatedBox(const Vec3& p0, const Vec3& p1, float radius, const Vec3& center,
                                          const Vec3& half) {
    // The round shape's own bounds, built from its core. The box's bounds are taken as centre -/+
    // half, so the caller must have a box that IsUnrotatedBox accepts.
    const Vec3 amin = glm::min(p0, p1) - Vec3(radius), amax = glm::max(p0, p1) + Vec3(radius);
    if (!AabbOverlap(amin, amax, center - half, center + half)) return false;
    // Overlap's sums, on the world's axes: the products with 0 and 1 stay in, so that the
    // result is Overlap's to the bit even for the odd infinite point.
    if (p0 != p1) return SegmentWithinUnrotatedBox(p0, p1, radius, center, half);
    return PointWithinUnrotatedBox(p0, radius, center, half);
}

bool ShapeTests::RoundTouchesBox(const Vec3& p0, const Vec3& p1, float radius, const WorldShape& box) {
    // Overlap's round-against-box sums, in the same order, once the bounds are known to meet.
    const float r = radius + kContactSlop;
    if (p0 != p1) return SegmentBoxWithin(p0, p1, box.p0, box.axis, box.half, r * r);
    return !(PointBoxExcessSq(ToBoxLocal(box, p0), box.half) > r * r);
}

// Clamps the point in the box's frame and rebuilds it in world space. A point already inside comes
// back as itself, not moved to the surface. Halves must not be negative, or std::clamp has its
// limits the wrong way round.
Vec3 ShapeTests::ClosestPointOnBox(const WorldShape& box, const Vec3& p) {
    const Vec3 l = ToBoxLocal(box, p);
    Vec3 out = box.p0;
    for (int i = 0; i < 3; ++i) out += box.axis[i] * std::clamp(l[i], -box.half[i], box.half[i]);
    return out;
}

// Two boxes are apart exactly when some axis separates them, and only fifteen need trying: three
// face normals of each box and the nine cross products of their edges. Everything is worked out in
// a's frame, where R holds b's axes.
bool ShapeTests::BoxBox(const WorldShape& a, const WorldShape& b) {
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(a.axis[i], b.axis[j]);
            // Near-parallel edges have a cross product close to zero, on which rounding alone
            // could look like a gap; the small addition pads the radii against that.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    const Vec3 d = b.p0 - a.p0;
    const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    const Vec3& ea = a.half;
    const Vec3& eb = b.half;
    const float slop = kContactSlop;
    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb + slop) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        const float rb = eb[j];
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > ra + rb + slop) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            // The axis is a's edge i crossed with b's edge j. In a's frame it has only the two
            // components R[i1][j] and R[i2][j], up to sign, so the centre offset and both radii
            // need just two products each.
            const float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tl) > ra + rb + slop) return false;
        }
    }
    return true;
}

// Tries the regions around the triangle in turn: each corner, each edge, then the face. The order
// matters, as the edge tests rely on the corners before them having been ruled out.
Vec3 ShapeTests::ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is the fraction along that edge. For a
    // = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 is 2 and d3 is -2, giving 0.5 and
    // the point (1,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = va + vb + vc;
    if (std::fabs(denom) <= kEps) return a;  // degenerate triangle
    const float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

float ShapeTests::SegmentTriangleSq(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c,
                                    Vec3& onTriangle) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float dp = glm::dot(p - a, n), dq = glm::dot(q - a, n);
    // Looks for a point where the segment pierces the triangle. The test that dp and dq differ
    // protects the division, and sends single points and segments parallel to the plane on to the
    // distance tests below.
    if (glm::dot(n, n) > kEps && dp * dq <= 0.0f && dp != dq) {
        // The normal's length cancels out in the ratio: with dp = 1 and dq = -3 the crossing is a
        // quarter of the way along.
        const Vec3 x = p + (q - p) * (dp / (dp - dq));
        const Vec3 onPlane = ClosestPointOnTriangle(x, a, b, c);
        if (glm::dot(onPlane - x, onPlane - x) <= 1e-10f) {
            onTriangle = x;
            return 0.0f;
        }
    }
    Vec3 cp = ClosestPointOnTriangle(p, a, b, c);
    float best = glm::dot(cp - p, cp - p);
    onTriangle = cp;
    cp = ClosestPointOnTriangle(q, a, b, c);
    float d = glm::dot(cp - q, cp - q);
    if (d < best) best = d, onTriangle = cp;
    const Vec3* verts[3] = {&a, &b, &c};
    // Without a piercing point the least distance involves an end of the segment or an edge of the
    // triangle. The ends are done, so the three edges complete the search.
    for (int e = 0; e < 3; ++e) {
        Vec3 c1, c2;
        d = SegmentSegmentSq(p, q, *verts[e], *verts[(e + 1) % 3], c1, c2);
        if (d < best) best = d, onTriangle = c2;
    }
    return best;
}

// Looks for a separating axis in the box's frame among thirteen: the box's three face normals, the
// triangle's normal, and each box axis crossed with each triangle edge.
bool ShapeTests::TriangleBox(const Vec3& a, const Vec3& b, const Vec3& c, const WorldShape& box) {
    const Vec3 v[3] = {ToBoxLocal(box, a), ToBoxLocal(box, b), ToBoxLocal(box, c)};
    const Vec3& h = box.half;
    auto separated = [&](const Vec3& axis) {
        // A cross product of parallel edges, or the normal of a flattened triangle, has no
        // direction and can separate nothing.
        if (glm::dot(axis, axis) <= 1e-10f) return false;
        const float p0 = glm::dot(v[0], axis), p1 = glm::dot(v[1], axis), p2 = glm::dot(v[2], axis);
        const float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
        // The axes are not normalised, so projections grow with their length; the slop is scaled
        // alike to stay the same distance in world space.
        const float slop = kContactSlop * std::sqrt(glm::dot(axis, axis));
        return std::min({p0, p1, p2}) > r + slop || std::max({p0, p1, p2}) < -r - slop;
    };
    const Vec3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& u : units)
        if (separated(u)) return false;
    const Vec3 f[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    if (separated(glm::cross(f[0], f[1]))) return false;
    for (const Vec3& u : units)
        for (const Vec3& e : f)
            if (separated(glm::cross(u, e))) return false;
    return true;
}

// `point` may be null, and is written only when the result is true.
bool ShapeTests::Overlap(const WorldShape& a, const WorldShape& b, Vec3* point) {
    using K = WorldShape::Kind;
    if (!AabbOverlap(a.aabbMin, a.aabbMax, b.aabbMin, b.aabbMax)) return false;
    if (IsRound(a) && IsRound(b)) {
        Vec3 c1, c2;
        const float d2 = SegmentSegmentSq(a.p0, a.p1, b.p0, b.p1, c1, c2);
        const float r = a.radius + b.radius + kContactSlop;
        if (d2 > r * r) return false;
        // Divides the gap between the cores in proportion to the radii: with radii 1 and 3 and
        // cores 4 apart, the point lies 1 from a's core. Two zero radii would divide by zero, so
        // c1 is used instead.
        if (point) *point = a.radius + b.radius > 0.0f ? c1 + (c2 - c1) * (a.radius / (a.radius + b.radius)) : c1;
        return true;
    }
    if (IsRound(a) && b.kind == K::Box) {
        // Starts at the core point because the sphere branch below does not set it.
        Vec3 on = a.p0;
        const float r = a.radius + kContactSlop;
        // A sphere's core is a point: the segment search would come to the same distance.
        const float d2 = a.p0 == a.p1 ? PointBoxExcessSq(ToBoxLocal(b, a.p0), b.half) : SegmentBoxSq(a.p0, a.p1, b, on);
        if (d2 > r * r) return false;
        if (point) *point = ClosestPointOnBox(b, on);
        return true;
    }
    // The swapped call meets the round-against-box case above, so it goes no deeper than one
    // level.
    if (a.kind == K::Box && IsRound(b)) return Overlap(b, a, point);
    if (a.kind == K::Box && b.kind == K::Box) {
        if (!BoxBox(a, b)) return false;
        if (point) *point = ClosestPointOnBox(a, ClosestPointOnBox(b, a.p0));
        return true;
    }
    if (a.kind == K::Mesh && b.kind != K::Mesh) {
        if (!a.mesh) return false;
        bool hit = false;
        a.mesh->ForEachTriangle(b.aabbMin, b.aabbMax, [&](const Vec3& t0, const Vec3& t1, const Vec3& t2) {
            // The callback has no result with which to stop the walk, so later triangles are
            // passed over here. The contact point therefore comes from the first touching triangle
            // visited, not the nearest one.
            if (hit) return;
            if (b.kind == K::Box) {
                if (TriangleBox(t0, t1, t2, b)) {
                    hit = true;
                    if (point) *point = ClosestPointOnTriangle(b.p0, t0, t1, t2);
                }
                return;
            }
            Vec3 on;
            const float r = b.radius + kContactSlop;
            if (SegmentTriangleSq(b.p0, b.p1, t0, t1, t2, on) <= r * r) {
                hit = true;
                if (point) *point = on;
            }
        });
        return hit;
    }
    if (b.kind == K::Mesh && a.kind != K::Mesh) return Overlap(b, a, point);
    return false;  // two meshes are both static and are never tested against each other
}

// Expects a unit direction, as PhysicsWorld::Raycast passes it, because distances are read
// straight from the ray parameter. A ray starting inside a shape does not hit it, and `distance`
// and `normal` are written only on a hit.
bool ShapeTests::Raycast(const Ray& ray, float maxDistance, const WorldShape& s, float& distance, Vec3& normal) {
    const Vec3& o = ray.origin;
    const Vec3& dir = ray.direction;
    float best = maxDistance;
    bool found = false;
    switch (s.kind) {
        case WorldShape::Kind::Sphere: {
            float t;
            if (RaySphere(o, dir, s.p0, s.radius, t) && t <= best) {
                best = t;
                normal = glm::normalize(o + dir * t - s.p0);
                found = true;
            }
            break;
        }
        case WorldShape::Kind::Capsule: {
            Vec3 c1, c2;
            // Without this a ray starting in the middle of the capsule could report the near side
            // of an end sphere, which lies inside the body.
            if (SegmentSegmentSq(o, o, s.p0, s.p1, c1, c2) < s.radius * s.radius) return false;  // starts inside
            const Vec3 d = s.p1 - s.p0, m = o - s.p0;
            const float dd = glm::dot(d, d), md = glm::dot(m, d), nd = glm::dot(dir, d), mn = glm::dot(m, dir);
            // Coefficients for the endless cylinder around the core, multiplied by dd to avoid a
            // division. For a core (0,0,0)-(0,2,0) of radius 1 and a ray from (-5,1,0) along x, qa
            // is 4, qb is -20 and qc is 96, so t = 4 at axial 0.5.
            const float qa = dd - nd * nd, k = glm::dot(m, m) - s.radius * s.radius;
            const float qb = dd * mn - nd * md, qc = dd * k - md * md;
            // A ray parallel to the core makes qa vanish, and a capsule without length makes dd
            // vanish; both are left to the end spheres.
            if (dd > kEps && std::fabs(qa) > kEps) {
                const float disc = qb * qb - qa * qc;
                if (disc >= 0.0f) {
                    const float t = (-qb - std::sqrt(disc)) / qa;
                    const float axial = (md + t * nd) / dd;
                    // Outside 0 to 1 the hit is on the cylinder's extension beyond the core, where
                    // only the end spheres can be met.
                    if (t >= 0.0f && t <= best && axial >= 0.0f && axial <= 1.0f) {
                        best = t;
                        normal = glm::normalize(o + dir * t - (s.p0 + d * axial));
                        found = true;
                    }
                }
            }
            // An end sphere replaces the cylinder's hit only when it is no farther, so its parts
            // buried in the body lose to the side the ray entered first.
            for (const Vec3& c : {s.p0, s.p1}) {
                float t;
                if (RaySphere(o, dir, c, s.radius, t) && t <= best) {
                    best = t;
                    normal = glm::normalize(o + dir * t - c);
                    found = true;
                }
            }
            break;
        }
        case WorldShape::Kind::Box: {
            const Vec3 lo = ToBoxLocal(s, o);
            const Vec3 ld{glm::dot(dir, s.axis[0]), glm::dot(dir, s.axis[1]), glm::dot(dir, s.axis[2])};
            // The ray is cut down to the stretch inside all three pairs of faces. Starting from 0
            // to best makes boxes behind the origin or beyond reach end with tmin above tmax.
            float tmin = 0.0f, tmax = best;
            int enterAxis = -1;
            float enterSign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(ld[i]) < 1e-9f) {
                    // A ray running along the faces never crosses them, so it must already lie
                    // between them.
                    if (lo[i] < -s.half[i] || lo[i] > s.half[i]) return false;
                    continue;
                }
                float t1 = (-s.half[i] - lo[i]) / ld[i];
                float t2 = (s.half[i] - lo[i]) / ld[i];
                float sign = -1.0f;  // entering through the -half face
                // A ray going against the axis meets the +half face first, so the times swap and
                // the normal flips. With half 1, from -5 going along the axis the times are 4 and
                // 6, and the normal points back along it.
                if (t1 > t2) std::swap(t1, t2), sign = 1.0f;
                if (t1 > tmin) tmin = t1, enterAxis = i, enterSign = sign;
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            if (enterAxis < 0) return false;  // the origin is inside the box
            best = tmin;
            normal = s.axis[enterAxis] * enterSign;
            found = true;
            break;
        }
        case WorldShape::Kind::Mesh:
            return false;  // meshes are static: Bullet answers rays against them
    }
    if (found) distance = best;
    return found;
}

}  // namespace ls
