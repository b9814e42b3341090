/*
 * Checks that a pair of colliders is dropped when either one's mask holds the other's layer, by
 * comparing the contact log after each step with the exact lines expected, order included. The
 * first test runs a table of setups, each in its own scene, and also queries for the second
 * collider to show that exclusion leaves queries alone. The second keeps one scene and changes
 * layers and masks between steps, so each expectation depends on the pairs left by the step
 * before.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace ls::test {
namespace {

using Log = std::vector<std::string>;

constexpr int kA = 8, kB = 9;

// "a" (layer 8, moving sphere) touches "b" (layer 9, a moving capsule or a static box).
TEST(PhysicsExcludeLayers, EitherSideExcludingTheOthersLayerRemovesThePair) {
    struct Case {
        const char* what;
        bool trigger, bStatic;
        uint32_t aExclude, bExclude;
        Log reports;
    };
    const uint32_t a = LayerMask::Of(kA).value, b = LayerMask::Of(kB).value;
    const Case cases[] = {
        {"trigger excludes the other's layer", true, false, b, 0, {}},
        {"the other excludes the trigger's layer", true, false, 0, a, {}},
        {"static other excludes the trigger's layer", true, true, 0, a, {}},
        {"excluding its own layer changes nothing", true, false, a, b, {"a:Enter:b", "b:Enter:a"}},
        {"solids: the older excludes", false, false, b, 0, {}},
        {"solids: the newer excludes", false, false, 0, a, {}},
        {"solid against static, static excludes", false, true, 0, a, {}},
        {"solids, nothing excluded", false, false, 0, 0, {"a:Collide:b", "b:Collide:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsTestScene t;
        GameObject* ao = t.Object("a", {0, 0, 0}, true);
        ao->SetLayer(kA);
        // The mask is written after the helper has already joined the collider to the world, so
        // the step has to pick up the changed field.
        t.Sphere(ao, 1.0f, c.trigger)->excludeLayers.value = c.aExclude;
        GameObject* bo = t.Object("b", {1.2f, 0, 0}, !c.bStatic);
        bo->SetLayer(kB);
        // Either shape overlaps the unit sphere: the capsule's side starts at x 0.7 (1.2 - 0.5),
        // as does the box's face. The cast gives both branches one pointer type.
        Collider* bc = c.bStatic ? static_cast<Collider*>(t.Box(bo, {1, 1, 1})) : t.Capsule(bo, 0.5f, 2.0f);
        bc->excludeLayers.value = c.bExclude;
        t.Step();
        EXPECT_EQ(t.Take(), c.reports);
        // Queries still see every collider.
        std::vector<Collider*> found;
        // Reaches down to x 1.1 only, so the sphere ending at x 1.0 stays out of the result.
        t.world.OverlapSphere({1.2f, 0, 0}, 0.1f, found);
        EXPECT_EQ(found, std::vector<Collider*>{bc});
    }
}

TEST(PhysicsExcludeLayers, ChangesAtRunTimeTakeEffectOnTheNextStep) {
    PhysicsTestScene t;
    GameObject* sensor = t.Object("sensor", {0, 0, 0}, true);
    sensor->SetLayer(kA);
    Collider* eye = t.Sphere(sensor, 3.0f, true);
    GameObject* body = t.Object("body", {1, 0, 0}, true);
    t.Capsule(body, 0.5f, 2.0f);
    GameObject* wall = t.Object("wall", {-1, 0, 0}, false);
    Collider* wallBox = t.Box(wall, {1, 1, 1});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:body", "body:Enter:sensor", "sensor:Enter:wall", "wall:Enter:sensor"}));

    // Excluded while touching: the pair parts.
    eye->excludeLayers = LayerMask::Of(kB);
    body->SetLayer(kB);
    wallBox->excludeLayers = LayerMask::Of(kA);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Exit:body", "body:Exit:sensor", "sensor:Exit:wall", "wall:Exit:sensor"}));
    // An exit is told once; a step later the parted pairs are silent.
    t.Step();
    EXPECT_EQ(t.Take(), Log{});

    body->SetLayer(kLayerDefault);
    sensor->SetLayer(kB);  // the wall excludes layer 8 only
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:body", "body:Enter:sensor", "sensor:Enter:wall", "wall:Enter:sensor"}));

    // A static collider's mask is kept with the static shapes, which are refiled when another
    // static joins: clearing the mask afterwards must still bring the pair back.
    wallBox->excludeLayers = LayerMask::Of(kB);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:body", "body:Stay:sensor", "sensor:Exit:wall", "wall:Exit:sensor"}));
    // Fifty units away, beyond the sensor's radius of 3, so it adds no reports of its own.
    t.Box(t.Object("far", {50, 0, 0}, false), {1, 1, 1});
    t.Step();
    // Empties the log, so the last check sees one step's reports only.
    t.Take();
    wallBox->excludeLayers = LayerMask{};
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:body", "body:Stay:sensor", "sensor:Enter:wall", "wall:Enter:sensor"}));
}

}  // namespace
}  // namespace ls::test
