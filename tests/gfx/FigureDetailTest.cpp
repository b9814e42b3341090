// Far figures: which ones a quality level draws coarse, and the coarse figure the library ships
// (it must still look like the full one from afar and still walk).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/MeshLibrary.h"
#include "runtime/render/FigureDetail.h"
#include "runtime/render/QualitySettings.h"

namespace ls {
namespace {

TEST(FigureDetail, EachQualityLevelDrawsOnlyTheFiguresBeyondItsDistanceCoarse) {
    // The camera stands high and off the origin, as the tactical camera does: the distance is
    // measured from it in three dimensions, not from the origin or along the ground.
    const Vec3 camera(12.0f, 80.0f, -56.0f);
    const Vec3 away = glm::normalize(Vec3(0.3f, -0.8f, 0.52f));
    struct Case {
        const char* level;
        float distance;
        int coarse;  // of 1000 figures 0.1 m .. 199.9 m from the camera
    };
    const Case cases[] = {{"Low", 30.0f, 850}, {"Medium", 90.0f, 550}, {"High", 0.0f, 0}};
    const QualitySettings quality;
    ASSERT_EQ(quality.levels().size(), std::size(cases));
    for (size_t l = 0; l < std::size(cases); ++l) {
        const QualityLevel& level = quality.levels()[l];
        SCOPED_TRACE(level.name);
        EXPECT_EQ(level.name, cases[l].level);
        const FigureDetail detail(level, camera);
        EXPECT_FLOAT_EQ(detail.distance(), cases[l].distance);
        int coarse = 0, full = 0;
        for (int i = 0; i < 1000; ++i) (detail.Coarse(camera + away * (static_cast<float>(i) * 0.2f + 0.1f)) ? coarse : full)++;
        EXPECT_EQ(coarse, cases[l].coarse);
        EXPECT_EQ(full, 1000 - cases[l].coarse);
        if (cases[l].distance > 0.0f) {
            EXPECT_FALSE(detail.Coarse(camera + away * (cases[l].distance - 0.05f)));
            EXPECT_TRUE(detail.Coarse(camera + away * (cases[l].distance + 0.05f)));
        }
    }
    // A negative distance from a hand-made level means "never", not "always".
    QualityLevel odd;
    odd.figureDetailDistance = -5.0f;
    EXPECT_FALSE(FigureDetail(odd, camera).Coarse(camera + Vec3(0.0f, 0.0f, 400.0f)));
}

TEST(FigureDetail, HighDrawsNoPicturesAndEachFigureChangesAtItsOwnDistanceWithinTheBand) {
    const Vec3 camera(12.0f, 80.0f, -56.0f);
    const Vec3 away = glm::normalize(Vec3(0.3f, -0.8f, 0.52f));
    const QualitySettings quality;
    for (const QualityLevel& level : quality.levels()) {
        SCOPED_TRACE(level.name);
        const FigureDetail detail(level, camera);
        const float d = detail.impostorDistance();
        EXPECT_EQ(d > 0.0f, level.name != "High");
        if (d <= 0.0f) {
            for (uint64_t id = 0; id < 100; ++id) EXPECT_FALSE(detail.Impostor(camera + away * 400.0f, id));
            continue;
        }
        // Pictures only where the coarse figure would stand anyway.
        EXPECT_GE(d, level.figureDetailDistance);
        int inBand = 0;
        for (uint64_t id = 1; id <= 1000; ++id) {
            EXPECT_FALSE(detail.Impostor(camera + away * (d - 0.05f), id));
            EXPECT_TRUE(detail.Impostor(camera + away * (d * 1.2f + 0.05f), id));
            const bool middle = detail.Impostor(camera + away * (d * 1.1f), id);
            EXPECT_EQ(middle, detail.Impostor(camera + away * (d * 1.1f), id)) << "the same figure decides the same";
            inBand += middle ? 1 : 0;
        }
        // Halfway through the band about half the crowd has turned.
        EXPECT_GT(inBand, 400);
        EXPECT_LT(inBand, 600);
    }
}

TEST(FigureCoarse, TheShippedFarFigureHasTheFullOnesShapeColoursAndWalkAtHalfTheVertices) {
    const MeshLibrary lib;
    const Mesh* full = lib.Find("figure");
    const Mesh* far = lib.Find("figure_coarse");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_LE(far->vertices.size() * 2, full->vertices.size());
    // Same outline: a far crowd is neither taller nor wider than a near one.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(far->boundsMin()[axis], full->boundsMin()[axis], 1e-4f) << axis;
        EXPECT_NEAR(far->boundsMax()[axis], full->boundsMax()[axis], 1e-4f) << axis;
    }
    std::map<int, std::set<int>> slotsByJoint;
    for (const MeshVertex& v : far->vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        EXPECT_GT(v.normal.y, -0.5f) << "no bottoms: the camera never looks up at them";
        const auto joint = static_cast<Joint>(std::lround(v.joint));
        slotsByJoint[static_cast<int>(joint)].insert(static_cast<int>(std::lround(v.slot)));
        // Limbs swing about the same axes as the full figure's, or the far crowd would limp.
        if (joint == Joint::LeftArm || joint == Joint::RightArm) {
            EXPECT_FLOAT_EQ(v.pivotY, FigureMesh::kShoulderY);
        }
        if (joint == Joint::LeftLeg || joint == Joint::RightLeg) {
            EXPECT_FLOAT_EQ(v.pivotY, FigureMesh::kHipY);
            EXPECT_LT(std::abs(v.position.x) - 0.2f, 1e-4f);
        }
    }
    // Shirt and sleeves take the first colour, trousers the second, the head stays skin.
    EXPECT_EQ(slotsByJoint.size(), 5u);
    for (int limb : {1, 2}) EXPECT_EQ(slotsByJoint[limb], std::set<int>{static_cast<int>(ColorSlot::Primary)}) << limb;
    for (int limb : {3, 4}) EXPECT_EQ(slotsByJoint[limb], std::set<int>{static_cast<int>(ColorSlot::Secondary)}) << limb;
    EXPECT_EQ(slotsByJoint[0], (std::set<int>{static_cast<int>(ColorSlot::Primary), static_cast<int>(ColorSlot::Fixed)}));
    for (const MeshVertex& v : far->vertices)
        if (v.position.y > FigureMesh::kHeight - 0.01f) {
            EXPECT_EQ(static_cast<ColorSlot>(std::lround(v.slot)), ColorSlot::Fixed) << "the top of the head";
        }
}

}  // namespace
}  // namespace ls
