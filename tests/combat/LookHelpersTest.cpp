/*
 * Checks two display helpers by driving their inputs and stepping frames by hand. A soldier's shot
 * has to light the muzzle and draw a tracer that both go out again, and animator floats have to
 * turn the wheels. Each test wires its parts by hand before Begin().
 */
#include "SoldierVehicleFixture.h"
#include "combat/MuzzleFlash.h"
#include "combat/VehicleWheels.h"

namespace ls::test {
namespace {

using LookHelpersTest = SoldierVehicleFixture;

TEST_F(LookHelpersTest, EachShotFlashesTheMuzzleAndDrawsATracerToTheTargetForAMoment) {
    UnitPolice* s = Soldier(Vec3(0), 0, 0.0f);
    MuzzleFlash* look = nullptr;
    {
        Scene::Construction scope(f.scene);
        GameObject* muzzle = f.scene.CreateObject("Muzzle", s->rotateTransform.get());
        muzzle->SetLocalPosition(Vec3(0.4f, 1.0f, 0.7f));
        auto* fx = muzzle->AddComponent<ParticleEffect>();
        fx->playOnAwake = false;
        fx->duration = 0.1f;
        auto* light = muzzle->AddComponent<PointLight>();
        light->flashTime = 0.15f;
        light->flashOnEnable = false;
        // Already past the 0.15 of flashTime, so the light is dark until a shot restarts it.
        light->time = 1.0f;
        look = muzzle->AddComponent<MuzzleFlash>();
        look->particle = fx;
        look->flash = light;
        look->tracer = muzzle->AddComponent<LineDisplay>();
        look->tracerTime = 0.08f;
        s->particle = fx;
    }
    GameObject* z = Zombie(Vec3(0, 0, 6));
    Begin();
    EXPECT_FALSE(look->tracer->enabled());
    EXPECT_EQ(look->flash->Brightness(), 0.0f);
    s->SeeNewObject(z);
    // A second shot within the 0.2 seconds stepped here would relight the flash and tracer and
    // break the last two checks.
    s->shoot_speed_static = 10.0f;  // one shot in this test
    f.Frame(0.02f);
    f.Frame(0.02f);  // whichever of the two steps runs first, the shot shows by now
    EXPECT_GT(look->flash->Brightness(), 0.5f);
    ASSERT_TRUE(look->tracer->enabled());
    EXPECT_NEAR(look->tracer->EndPoint().z, 6.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(look->tracer->StartPoint(), look->gameObject().position()), 0.0f, 1e-4f);
    // Eight steps of 0.02 make 0.16 seconds, longer than both tracerTime (0.08) and flashTime
    // (0.15).
    f.Frames(8, 0.02f);
    EXPECT_FALSE(look->tracer->enabled());
    EXPECT_EQ(look->flash->Brightness(), 0.0f);
}

TEST_F(LookHelpersTest, WheelsRollWithForwardAndTheFrontOnesSteerWithinTheLock) {
    GameObject* car = f.scene.CreateObject("Car");
    auto* anim = car->AddComponent<Animator>();
    GameObject* front = f.scene.CreateObject("Front", car);
    GameObject* rear = f.scene.CreateObject("Rear", car);
    auto* wheels = car->AddComponent<VehicleWheels>();
    wheels->animator = anim;
    wheels->wheels = {front->ref(), rear->ref()};
    wheels->steered = {front->ref()};
    wheels->radius = 0.5f;
    anim->SetFloat("Forward", 0.5f * math::kPi / 2.0f);  // a quarter turn a second
    anim->SetFloat("Turn", math::kPi / 2.0f);          // hard right: beyond the lock
    Begin();
    f.Frames(4, 0.25f);
    // One second at about 0.785 units, divided by the radius 0.5, is pi/2 radians, or 90 degrees.
    EXPECT_NEAR(wheels->roll, 90.0f, 1e-3f);
    EXPECT_NEAR(rear->localRotation().w, math::Euler(90, 0, 0).w, 1e-4f);
    // The 90 degrees asked for stop at a lock of 30, and steering multiplies from the left so that
    // the wheel rolls about its steered axle.
    EXPECT_NEAR(math::Angle(front->localRotation(), math::Euler(0, 30, 0) * math::Euler(90, 0, 0)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace ls::test
