/*
 * Checks generated meshes by measuring their vertices and triangles: primitives, figures,
 * buildings and road tiles. ExpectWellFormed is the common ground for usable indices and normals,
 * and ExpectOutwardFaces adds the winding test for convex shapes. LitWindows and EdgeHeight turn a
 * mesh into a number, a count of lit windows or the height of the surface at a point, which the
 * city tests compare with the expected layout. The last test looks shapes up by name in
 * MeshLibrary and then through an AssetRegistry that the library fills.
 */
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "runtime/mesh/CityMeshes.h"
#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/MeshLibrary.h"
#include "runtime/mesh/Primitives.h"
#include "runtime/scene/AssetRegistry.h"

namespace ls {
namespace {

// Every face of a convex shape must face away from its centre, or back-face culling eats it.
void ExpectOutwardFaces(const Mesh& m, const char* what) {
    const Vec3 centre = (m.boundsMin() + m.boundsMax()) * 0.5f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position;
        const Vec3 b = m.vertices[m.indices[i + 1]].position;
        const Vec3 c = m.vertices[m.indices[i + 2]].position;
        // For counter-clockwise corners the cross product points out of the face; only its sign
        // against the two directions below matters, so it is not normalised. A triangle without
        // area gives a zero vector and fails the strict comparison.
        const Vec3 n = glm::cross(b - a, c - a);
        ASSERT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0.0f) << what << " triangle " << i / 3;
        // The stored normal agrees with the winding.
        ASSERT_GT(glm::dot(n, m.vertices[m.indices[i]].normal), 0.0f) << what << " triangle " << i / 3;
    }
}

// An ASSERT here leaves only this helper, and the calling test goes on with its next statement. A
// NaN normal fails too, since its length is not near 1.
void ExpectWellFormed(const Mesh& m, const std::string& what) {
    ASSERT_FALSE(m.indices.empty()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
    for (const auto& v : m.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z)) << what;
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << what;
    }
}

TEST(Primitives, ConvexShapesFaceOutwardWithTheirDocumentedSize) {
    struct Case {
        const char* name;
        Mesh mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", Primitives::Box(), Vec3(-0.5f), Vec3(0.5f)},
        {"cylinder", Primitives::Cylinder(), Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
        {"cone", Primitives::Cone(), Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 1, 0.5f)},
        {"sphere", Primitives::Sphere(), Vec3(-0.5f), Vec3(0.5f)},
        {"capsule", Primitives::Capsule(), Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
    };
    for (const auto& c : cases) {
        ExpectWellFormed(c.mesh, c.name);
        ExpectOutwardFaces(c.mesh, c.name);
        // Round shapes' polygons may sit inside the ideal circle, never outside it.
        const Vec3 lo = c.mesh.boundsMin(), hi = c.mesh.boundsMax();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(lo[k], c.min[k] - 1e-4f) << c.name;
            EXPECT_LE(hi[k], c.max[k] + 1e-4f) << c.name;
            // The shape must also reach near its documented lower bound: for -0.5 the lowest point
            // has to lie below about -0.4, and for the cone's base at 0 it may not rise more than
            // 0.0001.
            EXPECT_LT(lo[k], c.min[k] * 0.8f + 1e-4f) << c.name;
        }
    }
    // Flat pieces face up.
    for (const Mesh& flat : {Primitives::Plane(), Primitives::Quad()})
        for (const auto& v : flat.vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
}

TEST(Mesh, AppendKeepsFacesOutwardUnderAMirror) {
    Mesh m;
    // The -2 along x mirrors the box, which reverses every triangle's winding, and stretches it,
    // which can leave normals that are not of unit length. Append has to undo both for the two
    // checks to pass.
    m.Append(Primitives::Box(), glm::scale(Mat4(1.0f), Vec3(-2.0f, 1.0f, 1.0f)));
    ExpectWellFormed(m, "mirrored box");
    ExpectOutwardFaces(m, "mirrored box");
}

TEST(Mesh, DegenerateFacesAreDropped) {
    Mesh m;
    // Three points on one line enclose no area, so this must add nothing. The flat box then
    // accounts for the whole count: two faces of two triangles each, 4.
    m.AddTriangle(Vec3(0), Vec3(1, 0, 0), Vec3(2, 0, 0));
    m.AddBox(Vec3(0), Vec3(1, 0, 1));  // zero height: only the top and bottom survive
    EXPECT_EQ(m.triangleCount(), 4u);
    ExpectWellFormed(m, "flat box");
}

TEST(FigureMesh, LimbsCarryTheirJointAndPivot) {
    for (auto kind : {FigureMesh::Kind::Person, FigureMesh::Kind::Soldier, FigureMesh::Kind::Hazard}) {
        const Mesh m = FigureMesh::Build(kind);
        ExpectWellFormed(m, "figure");
        std::set<int> joints;
        for (const auto& v : m.vertices) {
            const auto j = static_cast<Joint>(static_cast<int>(v.joint));
            joints.insert(static_cast<int>(v.joint));
            if (j == Joint::LeftArm || j == Joint::RightArm) {
                EXPECT_FLOAT_EQ(v.pivotY, FigureMesh::kShoulderY);
                EXPECT_LE(v.position.y, FigureMesh::kShoulderY + 0.06f);
            }
            if (j == Joint::LeftLeg || j == Joint::RightLeg) {
                EXPECT_FLOAT_EQ(v.pivotY, FigureMesh::kHipY);
                EXPECT_LE(v.position.y, FigureMesh::kHipY + 0.03f);
            }
            // Left limbs on the figure's left (-x), right on the right.
            if (j == Joint::LeftArm || j == Joint::LeftLeg) {
                EXPECT_LT(v.position.x, 0.0f);
            }
            if (j == Joint::RightLeg) {
                EXPECT_GT(v.position.x, 0.0f);
            }
        }
        EXPECT_EQ(joints, (std::set<int>{0, 1, 2, 3, 4}));
        EXPECT_NEAR(m.boundsMin().y, 0.0f, 1e-5f);
        // At least, not exactly: a soldier's helmet rises above kHeight.
        EXPECT_GE(m.boundsMax().y, FigureMesh::kHeight - 1e-5f);
        // Both clothes slots are used, so two colours show.
        std::set<int> slots;
        for (const auto& v : m.vertices) slots.insert(static_cast<int>(v.slot));
        EXPECT_TRUE(slots.count(0) && slots.count(1));
    }
}

int LitWindows(const Mesh& m, int& windows) {
    int lit = 0;
    windows = 0;
    // Steps one quad at a time and lets its first vertex speak for all four. This holds only while
    // every face in the mesh is added as its own four vertices; a lone triangle would shift every
    // later step.
    for (size_t i = 0; i < m.vertices.size(); i += 4)
        if (static_cast<ColorSlot>(static_cast<int>(m.vertices[i].slot)) == ColorSlot::Window) {
            ++windows;
            if (m.vertices[i].color.x > 0.0f) ++lit;
        }
    return lit;
}

TEST(CityMeshes, BuildingsHaveWindowsOnEveryFloorWithSomeLit) {
    const Mesh a = CityMeshes::Building(7, 7, 12, 1), b = CityMeshes::Building(7, 7, 12, 2);
    ExpectWellFormed(a, "building");
    int windows = 0;
    const int lit = LitWindows(a, windows);
    // Four floors on four sides of two windows each.
    EXPECT_EQ(windows, 4 * 4 * 2);
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, windows);
    // Another seed lights other windows.
    bool differ = false;
    for (size_t i = 0; i < a.vertices.size() && i < b.vertices.size(); ++i) differ |= a.vertices[i].color != b.vertices[i].color;
    EXPECT_TRUE(differ);
    // Windows sit proud of the walls (no depth fighting) and within the roof line.
    for (const auto& v : a.vertices)
        if (static_cast<ColorSlot>(static_cast<int>(v.slot)) == ColorSlot::Window) {
            // The walls of a 7 by 7 building stand at 3.5, so 3.53 puts the glass 0.03 in front.
            // The larger of |x| and |z| picks the axis the window faces, whichever side it is on.
            EXPECT_NEAR(std::max(std::abs(v.position.x), std::abs(v.position.z)), 3.53f, 1e-3f);
            EXPECT_LT(v.position.y, 12.0f);
        }
    // Degenerate sizes still give a block.
    ExpectWellFormed(CityMeshes::Building(0, -1, 0, 9), "tiny building");
}

// The height of the road surface just inside the tile's edge, in the middle of one side.
float EdgeHeight(const Mesh& m, const Vec3& at) {
    float top = -1.0f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        // Keeps only triangles facing straight up, leaving out kerb sides; being level, each has
        // one height, so a.y is enough.
        if (m.vertices[m.indices[i]].normal.y < 0.99f) continue;
        // Point in triangle, in x-z.
        auto side = [](const Vec3& p, const Vec3& q, const Vec3& r) { return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x); };
        const float d1 = side(a, b, at), d2 = side(b, c, at), d3 = side(c, a, at);
        // The point is inside when the three side values do not mix signs, whichever way the
        // triangle winds; a zero means it lies on an edge line and does not rule it out. For
        // corners (0,0), (1,0), (0,1), point (0.2, 0.2) gives 0.2, 0.6, 0.2, while (1, 1) gives 1,
        // -1, 1 and is outside.
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) top = std::max(top, a.y);
    }
    return top;
}

TEST(CityMeshes, RoadPiecesOpenExactlyTheirSides) {
    const float e = CityMeshes::kRoadTile / 2 - 0.2f;
    const Vec3 north(0.3f, 0, e), east(e, 0, 0.3f), south(0.3f, 0, -e), west(-e, 0, 0.3f);
    struct Case {
        const char* name;
        Mesh mesh;
        bool n, e, s, w;
    };
    const Case cases[] = {
        {"straight", CityMeshes::RoadStraight(), true, false, true, false},
        {"corner", CityMeshes::RoadCorner(), true, true, false, false},
        {"t", CityMeshes::RoadT(), true, true, false, true},
        {"cross", CityMeshes::RoadCross(), true, true, true, true},
        {"end", CityMeshes::RoadEnd(), true, false, false, false},
    };
    for (const auto& c : cases) {
        ExpectWellFormed(c.mesh, c.name);
        const bool open[] = {c.n, c.e, c.s, c.w};
        // Same order as the flags in open: north is +z, east +x, south -z, west -x. A corner tile
        // is thus low at the first two points and at kerb height at the other two.
        const Vec3 at[] = {north, east, south, west};
        for (int s = 0; s < 4; ++s) {
            const float h = EdgeHeight(c.mesh, at[s]);
            if (open[s]) {
                EXPECT_LT(h, 0.05f) << c.name << " side " << s;
            } else {
                EXPECT_NEAR(h, CityMeshes::kKerbHeight, 1e-4f) << c.name << " side " << s;
            }
        }
        // Corners are always pavement.
        EXPECT_NEAR(EdgeHeight(c.mesh, Vec3(e, 0, e)), CityMeshes::kKerbHeight, 1e-4f) << c.name;
    }
}

TEST(MeshLibrary, NamesEveryShapeAndLendsThemToTheRegistry) {
    MeshLibrary lib;
    for (const char* name : {"box", "cylinder", "cone", "sphere", "capsule", "plane", "quad", "building_low", "building_mid",
                             "building_tall", "road_straight", "road_corner", "road_t", "road_cross", "figure",
                             "figure_soldier", "tree", "lamp"}) {
        const Mesh* m = lib.Find(name);
        ASSERT_NE(m, nullptr) << name;
        ExpectWellFormed(*m, name);
    }
    EXPECT_EQ(lib.Find("no such mesh"), nullptr);
    // Declared after the library, so it is destroyed first: the registry hands out the library's
    // own meshes, as the equal pointers below show, not copies.
    AssetRegistry assets;
    lib.RegisterAssets(assets);
    EXPECT_EQ(assets.Find<Mesh>("figure"), lib.Find("figure"));
    EXPECT_EQ(assets.Names(typeid(Mesh)).size(), lib.Names().size());
}

}  // namespace
}  // namespace ls
