#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "runtime/physics/ShapeTests.h"

namespace ls::test {
namespace {

// A street: ground, a unit walking on it, a wall further on, a static sensing zone and a moving
// sensor; the ray runs along +z at knee height.
struct Street {
    PhysicsTestScene t;
    GameObject* ground = t.Object("ground", {0, -0.5f, 0}, false, false);
    GameObject* unit = t.Object("unit", {0, 1, 5}, true, false);
    GameObject* wall = t.Object("wall", {0, 1, 10}, false, false);
    GameObject* zone = t.Object("zone", {0, 1, 2}, false, false);
    GameObject* sensor = t.Object("sensor", {0, 1, 7}, true, false);
    Street() {
        t.Box(ground, {100, 1, 100});
        t.Capsule(unit, 0.5f, 2.0f);  // front at z 4.5
        t.Box(wall, {4, 2, 1});       // face at z 9.5
        t.Sphere(zone, 0.5f, true);   // front at z 1.5
        t.Sphere(sensor, 0.5f, true); // front at z 6.5
        zone->SetLayer(kLayerIgnoreRaycast);
        sensor->SetLayer(kLayerIgnoreRaycast);
        wall->SetLayer(8);
        t.Step();
    }
    const char* Cast(float maxDistance, LayerMask mask, float* distance = nullptr) {
        RaycastHit hit;
        if (!t.world.Raycast(Ray{{0, 1, 0}, {0, 0, 1}}, maxDistance, mask, hit)) return "none";
        if (distance) *distance = hit.distance;
        return hit.gameObject->name().c_str();
    }
};

WorldShape Round(const Vec3& a, const Vec3& b, float radius) {
    WorldShape s;
    s.kind = a == b ? WorldShape::Kind::Sphere : WorldShape::Kind::Capsule;
    s.p0 = a;
    s.p1 = b;
    s.radius = radius;
    s.ComputeBounds();
    return s;
}

// The step's shortcuts for spheres must agree with the general tests, touching cases included.
TEST(PhysicsShapeTests, SphereShortcutsAgreeWithTheGeneralTests) {
    const WorldShape capsule = Round({0, 0, 0}, {0, 2, 0}, 0.5f);
    const struct {
        WorldShape a, b;
        bool touch;
    } cases[] = {
        {Round({1.5f, 1, 0}, {1.5f, 1, 0}, 1.0f), capsule, true},         // side to side
        {Round({1.6f, 1, 0}, {1.6f, 1, 0}, 1.0f), capsule, false},
        {Round({0, 3.5f, 0}, {0, 3.5f, 0}, 1.0f), capsule, true},         // over the top end
        {Round({0, 3.6f, 0}, {0, 3.6f, 0}, 1.0f), capsule, false},
        {Round({3, 0, 0}, {3, 0, 0}, 1.0f), Round({1, 0, 0}, {1, 0, 0}, 1.0f), true},  // two spheres
        {capsule, Round({1.5f, 1, 0}, {1.5f, 1, 0}, 1.0f), true},         // capsule first
        {capsule, Round({1.5f, 0, 0}, {2.5f, 0, 0}, 0.5f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShapeTests::Overlap(c.a, c.b), c.touch);
        EXPECT_EQ(ShapeTests::RoundsTouch(c.a, c.b), c.touch);
    }
    WorldShape box;
    box.kind = WorldShape::Kind::Box;
    box.p0 = {0, 0, 0};
    box.half = {1, 1, 1};
    box.ComputeBounds();
    for (const Vec3& centre : {Vec3(2.5f, 0, 0), Vec3(2.4f, 2.4f, 0), Vec3(1.8f, 1.8f, 0.5f), Vec3(0.2f, 0.1f, 0)}) {
        const WorldShape sphere = Round(centre, centre, 1.0f);
        Vec3 on;
        const float r = 1.0f + ShapeTests::kContactSlop;
        EXPECT_EQ(ShapeTests::Overlap(sphere, box), ShapeTests::SegmentBoxSq(centre, centre, box, on) <= r * r) << centre.x;
    }
}

// The step's path for units against unrotated boxes must answer as the general test does, at
// the touching distance too; a turned box is left to the general test.
TEST(PhysicsShapeTests, UnrotatedBoxPathAgreesWithTheGeneralTest) {
    WorldShape box;
    box.kind = WorldShape::Kind::Box;
    box.p0 = {1, 0.5f, -2};
    box.half = {2, 0.5f, 1};  // x -1..3, y 0..1, z -3..-1
    box.ComputeBounds();
    ASSERT_TRUE(ShapeTests::IsUnrotatedBox(box));
    const struct {
        WorldShape round;
        bool touch;
    } cases[] = {
        {Round({4, 0.5f, -2}, {4, 0.5f, -2}, 1.0f), true},                 // sphere on a face, just touching
        {Round({4.01f, 0.5f, -2}, {4.01f, 0.5f, -2}, 1.0f), false},
        {Round({3.7f, 1.7f, -0.3f}, {3.7f, 1.7f, -0.3f}, 1.0f), false},   // off a corner, inside the box's bounds
        {Round({3.5f, 1.5f, -0.5f}, {3.5f, 1.5f, -0.5f}, 1.0f), true},
        {Round({0, 1.4f, -4}, {0, 1.4f, 0}, 0.4f), true},                  // lying across the top
        {Round({0, 1.45f, -4}, {0, 1.45f, 0}, 0.4f), false},
        {Round({3.25f, 0.5f, -0.75f}, {3.25f, 2.5f, -0.75f}, 0.4f), true},   // standing by an edge
        {Round({3.3f, 0.5f, -0.6f}, {3.3f, 2.5f, -0.6f}, 0.4f), false},
        {Round({-3, 3, -2}, {5, -2, -2}, 0.1f), true},                      // piercing it at a slant
        {Round({-3, 4, -2}, {5, 3, -2}, 0.5f), false},
        {Round({0, 0.5f, -2}, {2, 0.5f, -2}, 0.2f), true},                  // wholly inside
    };
    for (const auto& c : cases) {
        const WorldShape& s = c.round;
        EXPECT_EQ(ShapeTests::Overlap(s, box), c.touch) << s.p0.x << " " << s.p0.y;
        EXPECT_EQ(ShapeTests::RoundTouchesUnrotatedBox(s.p0, s.p1, s.radius, box.p0, box.half), c.touch)
            << s.p0.x << " " << s.p0.y;
        if (ShapeTests::AabbOverlap(s.aabbMin, s.aabbMax, box.aabbMin, box.aabbMax)) {
            EXPECT_EQ(ShapeTests::RoundTouchesBox(s.p0, s.p1, s.radius, box), c.touch) << s.p0.x << " " << s.p0.y;
        }
    }
    WorldShape turned = box;
    turned.axis[0] = {0, 0, -1};
    turned.axis[2] = {1, 0, 0};
    EXPECT_FALSE(ShapeTests::IsUnrotatedBox(turned));
    WorldShape endless = box;
    endless.half.x = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(ShapeTests::IsUnrotatedBox(endless));
}

// The step's round-against-box shortcuts decide every pair as Overlap does, for boxes on the
// world's axes and turned ones, whether an end of the core reaches the box or not.
TEST(PhysicsShapeTests, RoundAgainstBoxShortcutsAgreeWithTheGeneralTestEverywhere) {
    uint64_t seed = 77;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(seed >> 40) / static_cast<float>(1u << 24);
    };
    WorldShape box;
    box.kind = WorldShape::Kind::Box;
    box.p0 = {1, 0.5f, -2};
    box.half = {2, 0.5f, 1};
    for (const bool turned : {false, true}) {
        if (turned) {
            box.axis[0] = {0.6f, 0, -0.8f};
            box.axis[2] = {0.8f, 0, 0.6f};
        }
        box.ComputeBounds();
        int touching = 0, tested = 0;
        for (int i = 0; i < 4000; ++i) {
            const Vec3 a(next() * 8 - 3, next() * 4 - 1.5f, next() * 6 - 5);
            const Vec3 b = next() < 0.2f ? a : a + Vec3(next() * 3 - 1.5f, next() * 3 - 1.5f, next() * 3 - 1.5f);
            const WorldShape s = Round(a, b, next() * 0.8f);
            if (!ShapeTests::AabbOverlap(s.aabbMin, s.aabbMax, box.aabbMin, box.aabbMax)) continue;
            const bool touch = ShapeTests::Overlap(s, box);
            ++tested;
            touching += touch ? 1 : 0;
            EXPECT_EQ(ShapeTests::RoundTouchesBox(s.p0, s.p1, s.radius, box), touch) << i;
            if (!turned) {
                EXPECT_EQ(ShapeTests::RoundTouchesUnrotatedBox(s.p0, s.p1, s.radius, box.p0, box.half), touch) << i;
            }
        }
        EXPECT_GT(touching, tested / 10);  // both answers come up often
        EXPECT_LT(touching, tested * 9 / 10);
    }
}

TEST(PhysicsQueries, RayTakesTheNearestHitOfBothBackEndsWithinLimitAndMask) {
    Street s;
    const LayerMask all = LayerMask::Everything(), walls = LayerMask::Of(8);
    struct Case {
        float maxDistance;
        LayerMask mask;
        const char* expect;
        float distance;
    } cases[] = {
        {PhysicsWorld::kNoLimit, LayerMask::DefaultRaycast(), "unit", 4.5f},  // triggers on the ignore layer unseen
        {PhysicsWorld::kNoLimit, all, "zone", 1.5f},                          // static trigger first
        {4.0f, LayerMask::DefaultRaycast(), "none", 0},                       // the unit is beyond reach
        {4.6f, LayerMask::DefaultRaycast(), "unit", 4.5f},
        {PhysicsWorld::kNoLimit, walls, "wall", 9.5f},
        {9.0f, walls, "none", 0},
    };
    for (const Case& c : cases) {
        float d = -1.0f;
        EXPECT_STREQ(s.Cast(c.maxDistance, c.mask, &d), c.expect) << c.maxDistance << " " << c.mask.value;
        if (std::string(c.expect) != "none") {
            EXPECT_NEAR(d, c.distance, 1e-3f) << c.expect;
        }
    }

    // Moving the unit behind the wall: the static wall is nearer now, once a step has moved it.
    s.unit->SetPosition({0, 1, 15});
    s.t.Step();
    EXPECT_STREQ(s.Cast(PhysicsWorld::kNoLimit, LayerMask::DefaultRaycast()), "wall");
    // The moving trigger, with the static one masked out.
    s.zone->SetLayer(9);
    EXPECT_STREQ(s.Cast(PhysicsWorld::kNoLimit, LayerMask{all.value & ~LayerMask::Of(9).value}), "sensor");
    // The unit on the ignore layer is skipped by the default mask.
    s.unit->SetPosition({0, 1, 5});
    s.unit->SetLayer(kLayerIgnoreRaycast);
    s.t.Step();
    s.zone->SetLayer(kLayerIgnoreRaycast);
    EXPECT_STREQ(s.Cast(PhysicsWorld::kNoLimit, LayerMask::DefaultRaycast()), "wall");
}

// Moving triggers are sorted by layer for the queries, each layer's cells built when a query
// first asks for it: every mask still sees exactly its own layers, step after step.
TEST(PhysicsQueries, MovingTriggersOfEachLayerAreSeenByTheMasksThatHoldIt) {
    PhysicsTestScene t;
    GameObject* near = t.Object("near", {0, 1, 3}, true, false);
    GameObject* far = t.Object("far", {0, 1, 6}, true, false);
    t.Sphere(near, 0.5f, true);
    t.Sphere(far, 0.5f, true);
    near->SetLayer(9);
    far->SetLayer(10);
    t.Step();
    auto cast = [&](LayerMask mask) -> std::string {
        RaycastHit hit;
        return t.world.Raycast(Ray{{0, 1, 0}, {0, 0, 1}}, PhysicsWorld::kNoLimit, mask, hit) ? hit.gameObject->name() : "none";
    };
    auto overlap = [&](LayerMask mask) {
        std::vector<Collider*> out;
        t.world.OverlapSphere({0, 1, 4.5f}, 2.0f, mask, out);
        std::string names;
        for (Collider* c : out) names += c->gameObject().name() + " ";
        return names;
    };
    const LayerMask nine = LayerMask::Of(9), ten = LayerMask::Of(10), both{nine.value | ten.value};
    EXPECT_EQ(cast(ten), "far");  // layer 10's cells first, then 9's on their own, then both
    EXPECT_EQ(cast(nine), "near");
    EXPECT_EQ(cast(both), "near");
    EXPECT_EQ(overlap(ten), "far ");
    EXPECT_EQ(overlap(LayerMask::Of(11)), "");
    // A step moves the far one ahead; one that joins after a query is seen by the next.
    far->SetPosition({0, 1, 2});
    t.Step();
    EXPECT_EQ(cast(nine), "near");
    EXPECT_EQ(cast(both), "far");
    GameObject* late = t.Object("late", {0, 1, 1}, true, false);
    t.Sphere(late, 0.25f, true);
    late->SetLayer(11);
    EXPECT_EQ(cast(LayerMask::Of(11)), "late");
    EXPECT_EQ(overlap(LayerMask::Everything()), "near far ");
}

TEST(PhysicsQueries, RayHitGivesPointAndNormalAndIgnoresBadInput) {
    Street s;
    RaycastHit hit;
    ASSERT_TRUE(s.t.world.Raycast(Ray{{0, 20, 0}, {0, -2, 0}}, PhysicsWorld::kNoLimit, LayerMask::DefaultRaycast(), hit));
    EXPECT_EQ(hit.gameObject, s.ground);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 20.0f, 1e-3f);  // in world units, whatever the direction's length
    EXPECT_FALSE(s.t.world.Raycast(Ray{{0, 1, 0}, {0, 0, 0}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(s.t.world.Raycast(Ray{{0, 1, 0}, {0, 0, 1}}, -1.0f, LayerMask::Everything(), hit));
}

TEST(PhysicsQueries, SphereOverlapFindsTouchingShapesOfBothBackEndsInCreationOrder) {
    Street s;
    std::vector<Collider*> out;
    auto names = [&] {
        std::vector<std::string> n;
        for (Collider* c : out) n.push_back(c->gameObject().name());
        return n;
    };
    using Names = std::vector<std::string>;
    // Centre at z 7.5, y 1: the unit's side is 2 away, the wall's face exactly 2, the sensor 0.
    s.t.world.OverlapSphere({0, 1, 7.5f}, 2.0f, out);
    EXPECT_EQ(names(), (Names{"ground", "unit", "wall", "sensor"}));
    s.t.world.OverlapSphere({0, 1, 7.5f}, 1.9f, out);
    EXPECT_EQ(names(), (Names{"ground", "sensor"}));
    s.t.world.OverlapSphere({0, 1, 7.5f}, 2.0f, LayerMask::Of(8), out);
    EXPECT_EQ(names(), (Names{"wall"}));
    s.t.world.OverlapSphere({0, 5, 2}, 0.5f, out);
    EXPECT_EQ(names(), Names{});
    s.t.world.OverlapSphere({0, 1, 2}, 0.0f, out);  // a point inside the static trigger
    EXPECT_EQ(names(), (Names{"zone"}));
}

}  // namespace
}  // namespace ls::test
