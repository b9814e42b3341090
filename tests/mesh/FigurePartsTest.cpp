#include <gtest/gtest.h>

#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/FigureParts.h"

namespace ls {
namespace {

// The soldier cut at the belt: nothing lost or doubled, legs below, arms and rifle above.
TEST(FigureParts, TheTwoHalvesOfASoldierMakeTheWholeFigure) {
    const Mesh whole = FigureMesh::Build(FigureMesh::Kind::Soldier);
    const Mesh lower = FigureParts::Lower(whole), upper = FigureParts::Upper(whole);
    EXPECT_EQ(lower.triangleCount() + upper.triangleCount(), whole.triangleCount());
    EXPECT_LE(lower.boundsMax().y, FigureMesh::kHipY + 0.13f);
    EXPECT_GT(upper.boundsMax().y, FigureMesh::kHeight);  // the helmet
    EXPECT_GT(upper.boundsMax().z, 0.6f);                 // the rifle
    for (const MeshVertex& v : lower.vertices) {
        const auto j = static_cast<Joint>(static_cast<int>(v.joint));
        EXPECT_TRUE(j == Joint::None || j == Joint::LeftLeg || j == Joint::RightLeg);
    }
    for (const MeshVertex& v : upper.vertices) {
        const auto j = static_cast<Joint>(static_cast<int>(v.joint));
        EXPECT_TRUE(j != Joint::LeftLeg && j != Joint::RightLeg);  // hands hang low but stay with the arms
    }
}

}  // namespace
}  // namespace ls
