/*
 * Generates the basic solids by walking round the y axis one segment at a time and joining
 * neighbouring ring points into faces. Ring places the points, SpherePoint builds on it for the
 * sphere and the capsule's caps, and Mesh derives the normals. Corner order therefore decides
 * which way a face looks.
 */
#include "runtime/mesh/Primitives.h"

#include <algorithm>
#include <cmath>

namespace ls {
namespace {

// Starts at +z and turns towards +x, counter-clockwise seen from above: with 12 segments, i = 3
// lies on +x. Passing i = segments comes back to the start, which closes the shape.
Vec3 Ring(float radius, float y, int i, int segments) {
    const float a = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
    return Vec3(std::sin(a) * radius, y, std::cos(a) * radius);
}

// A latitude band of a sphere of `radius` about (0, centreY, 0); lat from -pi/2 to pi/2.
Vec3 SpherePoint(float radius, float centreY, float lat, int i, int segments) {
    const float r = std::cos(lat) * radius;
    return Ring(r, centreY + std::sin(lat) * radius, i, segments);
}

}  // namespace

Mesh Primitives::Box() {
    Mesh m;
    m.AddBox(Vec3(-0.5f), Vec3(0.5f));
    return m;
}

Mesh Primitives::Cylinder(int segments) {
    // Fewer than three sides would enclose no volume.
    segments = std::max(segments, 3);
    Mesh m;
    const Vec3 top(0.0f, 1.0f, 0.0f), bottom(0.0f, -1.0f, 0.0f);
    for (int i = 0; i < segments; ++i) {
        const Vec3 a0 = Ring(0.5f, -1.0f, i, segments), b0 = Ring(0.5f, -1.0f, i + 1, segments);
        const Vec3 a1 = Ring(0.5f, 1.0f, i, segments), b1 = Ring(0.5f, 1.0f, i + 1, segments);
        m.AddQuad(a0, b0, b1, a1);
        m.AddTriangle(top, a1, b1);
        // The ring runs backwards here, so the bottom cap faces down.
        m.AddTriangle(bottom, b0, a0);
    }
    return m;
}

Mesh Primitives::Cone(int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    const Vec3 tip(0.0f, 1.0f, 0.0f), centre(0.0f);
    for (int i = 0; i < segments; ++i) {
        const Vec3 a = Ring(0.5f, 0.0f, i, segments), b = Ring(0.5f, 0.0f, i + 1, segments);
        m.AddTriangle(a, b, tip);
        m.AddTriangle(centre, b, a);
    }
    return m;
}

Mesh Primitives::Sphere(int rings, int segments) {
    // With a single ring the first band would also be the last, and only the bottom pole's case
    // would run.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh m;
    for (int r = 0; r < rings; ++r) {
        const float lat0 = -math::kPi / 2 + math::kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float lat1 = -math::kPi / 2 + math::kPi * static_cast<float>(r + 1) / static_cast<float>(rings);
        for (int i = 0; i < segments; ++i) {
            const Vec3 a = SpherePoint(0.5f, 0.0f, lat0, i, segments), b = SpherePoint(0.5f, 0.0f, lat0, i + 1, segments);
            const Vec3 c = SpherePoint(0.5f, 0.0f, lat1, i + 1, segments), d = SpherePoint(0.5f, 0.0f, lat1, i, segments);
            // At a pole two corners of the quad fall together, so one triangle is enough: a meets
            // b at the bottom, c meets d at the top.
            if (r == 0) m.AddTriangle(a, c, d);
            else if (r == rings - 1) m.AddTriangle(a, b, c);
            else m.AddQuad(a, b, c, d);
        }
    }
    return m;
}

Mesh Primitives::Capsule(int rings, int segments) {
    rings = std::max(rings, 1);
    segments = std::max(segments, 3);
    Mesh m;
    const float radius = 0.5f, half = 0.5f;  // total height 2: two caps of 0.5 and a 1 m side
    // Bands from the bottom pole to the top pole: `rings` per cap, one for the side.
    std::vector<std::pair<float, float>> bands;  // (latitude, centre y)
    // Both ends are included: 3 rings give latitudes -90, -60, -30 and 0 degrees about the lower
    // centre.
    for (int r = 0; r <= rings; ++r)
        bands.emplace_back(-math::kPi / 2 + (math::kPi / 2) * static_cast<float>(r) / static_cast<float>(rings), -half);
    for (int r = 0; r <= rings; ++r)
        bands.emplace_back((math::kPi / 2) * static_cast<float>(r) / static_cast<float>(rings), half);
    // The equator is listed twice, once for each centre, so the pair in the middle forms the
    // straight side. With 3 rings, 8 entries make 7 bands.
    for (size_t b = 0; b + 1 < bands.size(); ++b) {
        const auto [lat0, y0] = bands[b];
        const auto [lat1, y1] = bands[b + 1];
        for (int i = 0; i < segments; ++i) {
            const Vec3 p0 = SpherePoint(radius, y0, lat0, i, segments), p1 = SpherePoint(radius, y0, lat0, i + 1, segments);
            const Vec3 p2 = SpherePoint(radius, y1, lat1, i + 1, segments), p3 = SpherePoint(radius, y1, lat1, i, segments);
            if (b == 0) m.AddTriangle(p0, p2, p3);
            else if (b + 2 == bands.size()) m.AddTriangle(p0, p1, p2);
            else m.AddQuad(p0, p1, p2, p3);
        }
    }
    return m;
}

Mesh Primitives::Plane() {
    Mesh m;
    // Starting at -x, +z and going to +x first makes the normal point up.
    m.AddQuad(Vec3(-5, 0, 5), Vec3(5, 0, 5), Vec3(5, 0, -5), Vec3(-5, 0, -5));
    return m;
}

Mesh Primitives::Quad() {
    Mesh m;
    m.AddQuad(Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0, 0.5f), Vec3(0.5f, 0, -0.5f), Vec3(-0.5f, 0, -0.5f));
    return m;
}

}  // namespace ls
