// The figures' outlines as the far view shows them: what tells a zombie, a sniper and a soldier
// from a civilian must be in the mesh, where the walk cycle still swings every limb.
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/MeshLibrary.h"

namespace ls {
namespace {

struct Outline {
    float handsAhead = -std::numeric_limits<float>::infinity();  // furthest forward point of the arms
    float handsLow = std::numeric_limits<float>::infinity();     // lowest point of the arms
    float topWidth = 0.0f;                                       // widest extent above the head's middle
    float headAhead = 0.0f;                                      // the head's centre along forward
};

Outline OutlineOf(const Mesh& m) {
    Outline o;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo, headMin = lo, headMax = -lo;
    for (const MeshVertex& v : m.vertices) {
        const auto j = static_cast<Joint>(static_cast<int>(v.joint));
        const Vec3& p = v.position;
        if (j == Joint::LeftArm || j == Joint::RightArm) {
            o.handsAhead = std::max(o.handsAhead, p.z);
            o.handsLow = std::min(o.handsLow, p.y);
        }
        if (j == Joint::None && p.y > FigureMesh::kHeight - 0.12f) {
            lo = std::min(lo, p.x), hi = std::max(hi, p.x);
            headMin = std::min(headMin, p.z), headMax = std::max(headMax, p.z);
        }
    }
    o.topWidth = hi - lo;
    o.headAhead = 0.5f * (headMin + headMax);
    return o;
}

TEST(FigureKinds, EachKindHasItsOwnOutlineAndKeepsItsJoints) {
    const Outline person = OutlineOf(FigureMesh::Build(FigureMesh::Kind::Person));
    const Outline zombie = OutlineOf(FigureMesh::Build(FigureMesh::Kind::Zombie));
    const Outline sniper = OutlineOf(FigureMesh::Build(FigureMesh::Kind::Sniper));
    const Outline soldier = OutlineOf(FigureMesh::Build(FigureMesh::Kind::Soldier));

    // A civilian's arms hang; a zombie holds them out at shoulder height, its head thrust ahead.
    EXPECT_LT(person.handsLow, FigureMesh::kShoulderY - 0.5f);
    EXPECT_GT(zombie.handsLow, FigureMesh::kShoulderY - 0.15f);
    EXPECT_GT(zombie.handsAhead, 0.5f);
    EXPECT_GT(zombie.headAhead, person.headAhead + 0.08f);
    // From above a sniper's brim is twice as wide as a helmet or a bare head.
    EXPECT_GT(sniper.topWidth, 2.0f * soldier.topWidth * 0.9f);
    EXPECT_GT(sniper.topWidth, 2.0f * person.topWidth * 0.9f);

    for (auto kind : {FigureMesh::Kind::Zombie, FigureMesh::Kind::Sniper}) {
        const Mesh m = FigureMesh::Build(kind);
        for (const MeshVertex& v : m.vertices) {
            const auto j = static_cast<Joint>(static_cast<int>(v.joint));
            if (j == Joint::LeftArm || j == Joint::RightArm) {
                ASSERT_FLOAT_EQ(v.pivotY, FigureMesh::kShoulderY);
            }
            if (j == Joint::LeftLeg || j == Joint::RightLeg) {
                ASSERT_FLOAT_EQ(v.pivotY, FigureMesh::kHipY);
            }
        }
        EXPECT_NEAR(m.boundsMin().y, 0.0f, 1e-5f);
    }
    MeshLibrary lib;
    for (const char* name : {"figure_zombie", "figure_sniper"}) EXPECT_NE(lib.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace ls
