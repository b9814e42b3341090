#include <gtest/gtest.h>

#include <set>

#include "runtime/core/MathUtil.h"
#include "runtime/core/Random.h"

namespace ls {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // A point on +x: z by 90 takes it to +y, then x by 90 takes +y to +z, then y by 90 takes +z to +x.
    ExpectNear(math::Euler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    ExpectNear(math::Euler(90, 0, 90) * Vec3(1, 0, 0), Vec3(0, 0, 1));
    ExpectNear(math::Euler(90, 90, 90) * Vec3(1, 0, 0), Vec3(1, 0, 0));
    // Any other order would land elsewhere: x first would leave +x alone, then z would lift it to +y.
    // Yaw turns +z towards +x.
    ExpectNear(math::Euler(0, 90, 0) * math::kForward, Vec3(1, 0, 0));
    ExpectNear(math::Euler(0, 30, 0) * math::kForward, Vec3(0.5f, 0, 0.8660254f));
}

TEST(Math, EulerAnglesRebuildTheRotation) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {89, 10, 0}, {0, 0, 0}};
    for (const Vec3& e : cases) {
        const Quat q = math::Euler(e);
        EXPECT_LT(math::Angle(q, math::Euler(math::EulerAngles(q))), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(math::EulerAngles(math::Euler(0, -90, 0)), Vec3(0, 270, 0), 1e-3f);
}

TEST(Math, LookRotationSlerpAndLerp) {
    const Quat look = math::LookRotation(Vec3(1, 0, 0));
    ExpectNear(look * math::kForward, Vec3(1, 0, 0));
    ExpectNear(look * math::kUp, Vec3(0, 1, 0));
    ExpectNear(math::LookRotation(Vec3(0, -1, 0)) * math::kForward, Vec3(0, -1, 0));  // straight down still works
    EXPECT_EQ(math::LookRotation(Vec3(0)), math::Identity());

    const Quat a = math::Euler(0, 0, 0), b = math::Euler(0, 90, 0);
    ExpectNear(math::Slerp(a, b, 0.5f) * math::kForward, glm::normalize(Vec3(1, 0, 1)));
    EXPECT_NEAR(math::Angle(math::Slerp(a, b, 2.0f), b), 0.0f, 1e-3f);  // t is clamped
    ExpectNear(math::Lerp(a, b, 0.5f) * math::kForward, glm::normalize(Vec3(1, 0, 1)));
    // The shorter arc: 350 and 10 degrees of yaw meet at 0, not at 180.
    ExpectNear(math::Slerp(math::Euler(0, 350, 0), math::Euler(0, 10, 0), 0.5f) * math::kForward, math::kForward);
}

TEST(Random, IntegerRangesExcludeTheTopAndRealRangesIncludeBothEnds) {
    Random r(1234);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int v = r.Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        seen.insert(v);
        const int n = r.Range(-3, -1);
        ASSERT_TRUE(n == -3 || n == -2);
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.Range(7, 7), 7);
    EXPECT_EQ(r.Range(7, 3), 7);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);

    // Both ends of a real range can come out: the draw maps 24 bits onto [0, 1] inclusive.
    Random edges(99);
    bool low = false, high = false;
    for (int i = 0; i < 60000000 && !(low && high); ++i) {
        const float v = edges.Value();
        low = low || v == 0.0f;
        high = high || v == 1.0f;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}

TEST(Random, ASeedRepeatsItsSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace ls
