#include "runtime/mesh/CityMeshes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/mesh/Primitives.h"

namespace ls {
namespace {

// A small integer hash: the same seed lights the same windows on every machine.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

constexpr Vec3 kAsphalt{0.23f, 0.23f, 0.25f};
constexpr Vec3 kMarking{0.92f, 0.90f, 0.78f};
constexpr Vec3 kPavement{0.58f, 0.57f, 0.55f};
constexpr Vec3 kKerb{0.70f, 0.69f, 0.66f};

// Windows on one wall: the wall runs from `origin` along `along` for `length` metres, up `floors`
// rows, facing `out`. Windows sit a few centimetres proud so they never fight the wall in depth.
void AddWindows(Mesh& m, const Vec3& origin, const Vec3& along, const Vec3& out, float length, int floors,
                float floorHeight, uint32_t seed) {
    const int columns = std::max(1, static_cast<int>(length / 2.6f));
    const float cell = length / static_cast<float>(columns);
    const float w = std::min(1.3f, cell * 0.55f), h = floorHeight * 0.45f;
    const Vec3 up(0, 1, 0);
    const Vec3 front = out * 0.03f;
    m.paint.slot = ColorSlot::Window;
    for (int f = 0; f < floors; ++f) {
        for (int c = 0; c < columns; ++c) {
            const uint32_t h32 = Hash(seed * 7919U + static_cast<uint32_t>(f * 131 + c));
            // About two windows in five are lit; lit ones vary a little in brightness.
            const bool lit = (h32 % 5U) < 2U;
            const float glow = lit ? 0.75f + 0.25f * static_cast<float>((h32 >> 8) % 100U) / 100.0f : 0.0f;
            m.paint.color = Vec3(glow, 0.0f, 0.0f);
            const Vec3 centre = origin + along * (cell * (static_cast<float>(c) + 0.5f)) +
                                up * (floorHeight * (static_cast<float>(f) + 0.55f)) + front;
            const Vec3 a = centre - along * (w / 2) - up * (h / 2);
            m.AddQuad(a, a + along * w, a + along * w + up * h, a + up * h);
        }
    }
}

}  // namespace

Mesh CityMeshes::Building(float width, float depth, float height, uint32_t seed) {
    width = std::max(width, 1.0f);
    depth = std::max(depth, 1.0f);
    height = std::max(height, 1.0f);
    Mesh m;
    const float hw = width / 2, hd = depth / 2;
    m.paint.slot = ColorSlot::Primary;
    m.paint.color = Vec3(1.0f);
    // Only the faces anyone can see: the walls, then the parapet's outside, top and inside. The
    // roof and the parapet hide the block's own top and the parapet pieces' ends where they
    // meet, and from the tactical camera roofs cover much of the screen: a software rasteriser
    // would fill them twice.
    const float top = height + 0.5f;
    const Vec3 a(-hw, 0, -hd), b(hw, 0, -hd), c(hw, 0, hd), d(-hw, 0, hd);  // the foot's corners
    const Vec3 up(0, height, 0), upTop(0, top, 0);
    m.AddQuad(d, c, c + up, d + up);  // +z
    m.AddQuad(b, a, a + up, b + up);  // -z
    m.AddQuad(c, b, b + up, c + up);  // +x
    m.AddQuad(a, d, d + up, a + up);  // -x
    // The parapet: a slightly darker rim around a roof in the second colour.
    const float rim = std::min(0.4f, std::min(width, depth) * 0.1f);
    m.paint.color = Vec3(0.85f);
    m.AddQuad(d + up, c + up, c + upTop, d + upTop);
    m.AddQuad(b + up, a + up, a + upTop, b + upTop);
    m.AddQuad(c + up, b + up, b + upTop, c + upTop);
    m.AddQuad(a + up, d + up, d + upTop, a + upTop);
    const Vec3 ia(-hw + rim, 0, -hd + rim), ib(hw - rim, 0, -hd + rim), ic(hw - rim, 0, hd - rim), id(-hw + rim, 0, hd - rim);
    // Its top: the long sides whole, the short ones between them.
    m.AddQuad(Vec3(-hw, top, hd), Vec3(hw, top, hd), Vec3(hw, top, hd - rim), Vec3(-hw, top, hd - rim));
    m.AddQuad(Vec3(hw, top, -hd), Vec3(-hw, top, -hd), Vec3(-hw, top, -hd + rim), Vec3(hw, top, -hd + rim));
    m.AddQuad(Vec3(hw - rim, top, hd - rim), Vec3(hw, top, hd - rim), Vec3(hw, top, -hd + rim), Vec3(hw - rim, top, -hd + rim));
    m.AddQuad(Vec3(-hw, top, hd - rim), Vec3(-hw + rim, top, hd - rim), Vec3(-hw + rim, top, -hd + rim), Vec3(-hw, top, -hd + rim));
    // Its inside, facing the roof.
    m.AddQuad(ic + up, id + up, id + upTop, ic + upTop);
    m.AddQuad(ia + up, ib + up, ib + upTop, ia + upTop);
    m.AddQuad(id + up, ia + up, ia + upTop, id + upTop);
    m.AddQuad(ib + up, ic + up, ic + upTop, ib + upTop);
    m.paint.slot = ColorSlot::Secondary;
    m.paint.color = Vec3(1.0f);
    m.AddQuad(Vec3(-hw + rim, height + 0.01f, hd - rim), Vec3(hw - rim, height + 0.01f, hd - rim),
              Vec3(hw - rim, height + 0.01f, -hd + rim), Vec3(-hw + rim, height + 0.01f, -hd + rim));

    const int floors = std::max(1, static_cast<int>(height / kFloorHeight));
    const float floorHeight = height / static_cast<float>(floors);
    AddWindows(m, Vec3(-hw, 0, hd), Vec3(1, 0, 0), Vec3(0, 0, 1), width, floors, floorHeight, seed * 4 + 0);
    AddWindows(m, Vec3(hw, 0, -hd), Vec3(-1, 0, 0), Vec3(0, 0, -1), width, floors, floorHeight, seed * 4 + 1);
    AddWindows(m, Vec3(hw, 0, hd), Vec3(0, 0, -1), Vec3(1, 0, 0), depth, floors, floorHeight, seed * 4 + 2);
    AddWindows(m, Vec3(-hw, 0, -hd), Vec3(0, 0, 1), Vec3(-1, 0, 0), depth, floors, floorHeight, seed * 4 + 3);
    return m;
}

Mesh CityMeshes::Road(RoadSides sides) {
    Mesh m;
    const float h = kRoadTile / 2, p = kPavementWidth, k = kKerbHeight;
    m.paint.slot = ColorSlot::Fixed;
    // The asphalt cross: centre square plus one arm per open side, pavements fill the rest.
    m.paint.color = kAsphalt;
    m.AddQuad(Vec3(-h + p, 0, h - p), Vec3(h - p, 0, h - p), Vec3(h - p, 0, -h + p), Vec3(-h + p, 0, -h + p));
    const bool open[4] = {sides.north, sides.east, sides.south, sides.west};
    for (int s = 0; s < 4; ++s) {
        // Each side's strip in tile coordinates, then rotated a quarter turn per side.
        const Mat4 turn = glm::rotate(Mat4(1.0f), static_cast<float>(s) * math::kPi / 2, Vec3(0, 1, 0));
        Mesh side;
        if (open[s]) {
            side.paint.slot = ColorSlot::Fixed;
            side.paint.color = kAsphalt;
            side.AddQuad(Vec3(-h + p, 0, h), Vec3(h - p, 0, h), Vec3(h - p, 0, h - p), Vec3(-h + p, 0, h - p));
            // Dashed centre line along the arm.
            side.paint.color = kMarking;
            for (float z = h - p + 0.3f; z + 1.0f <= h; z += 1.6f)
                side.AddQuad(Vec3(-0.08f, 0.01f, z + 1.0f), Vec3(0.08f, 0.01f, z + 1.0f), Vec3(0.08f, 0.01f, z),
                             Vec3(-0.08f, 0.01f, z));
        } else {
            side.paint.slot = ColorSlot::Fixed;
            side.paint.color = kPavement;
            side.AddBox(Vec3(-h + p, 0, h - p), Vec3(h - p, k, h), false);
        }
        // The corner square is always pavement.
        side.paint.color = kKerb;
        side.AddBox(Vec3(h - p, 0, h - p), Vec3(h, k, h), false);
        m.Append(side, turn);
    }
    // A dashed line across the centre for straights: the arms' dashes meet in the middle.
    if (sides.north && sides.south && !sides.east && !sides.west) {
        m.paint.color = kMarking;
        for (float z = -h + p + 0.3f; z + 1.0f <= h - p; z += 1.6f)
            m.AddQuad(Vec3(-0.08f, 0.01f, z + 1.0f), Vec3(0.08f, 0.01f, z + 1.0f), Vec3(0.08f, 0.01f, z),
                      Vec3(-0.08f, 0.01f, z));
    }
    return m;
}

Mesh CityMeshes::Pavement() {
    Mesh m;
    const float h = kRoadTile / 2;
    m.paint.slot = ColorSlot::Fixed;
    m.paint.color = kPavement;
    m.AddBox(Vec3(-h, 0, -h), Vec3(h, kKerbHeight, h), false);
    return m;
}

Mesh CityMeshes::Tree() {
    Mesh m;
    m.paint.slot = ColorSlot::Primary;
    m.paint.color = Vec3(1.0f);
    m.Append(Primitives::Cylinder(6), glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 0.75f, 0)), Vec3(0.3f, 0.75f, 0.3f)));
    Mesh foliage = Primitives::Cone(7);
    for (auto& v : foliage.vertices) v.slot = static_cast<float>(ColorSlot::Secondary);
    m.Append(foliage, glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 1.2f, 0)), Vec3(2.4f, 2.2f, 2.4f)));
    m.Append(foliage, glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 2.4f, 0)), Vec3(1.7f, 1.9f, 1.7f)));
    return m;
}

Mesh CityMeshes::Lamp() {
    Mesh m;
    m.paint.slot = ColorSlot::Primary;
    m.paint.color = Vec3(1.0f);
    m.AddBox(Vec3(-0.06f, 0, -0.06f), Vec3(0.06f, 4.0f, 0.06f));
    m.AddBox(Vec3(-0.06f, 3.9f, -0.06f), Vec3(0.06f, 4.0f, 0.9f));
    m.AddBox(Vec3(-0.18f, 3.8f, 0.7f), Vec3(0.18f, 3.9f, 1.1f), false);
    m.paint.slot = ColorSlot::Window;
    m.paint.color = Vec3(1.0f, 0, 0);
    m.AddQuad(Vec3(-0.16f, 3.79f, 0.72f), Vec3(0.16f, 3.79f, 0.72f), Vec3(0.16f, 3.79f, 1.08f), Vec3(-0.16f, 3.79f, 1.08f));
    return m;
}

}  // namespace ls
