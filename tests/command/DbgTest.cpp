/*
 * Prints the ray that the main camera casts through pixel (500, 500) and the first thing it hits,
 * for reading by eye; the one thing asserted is that the standard fixture has a main camera.
 */
#include <gtest/gtest.h>
#include "CommandFixture.h"
#include <cstdio>
namespace ls::test {
TEST(Dbg, Ray) {
    CommandFixture f;
    f.BuildStandardRoster();
    Camera* cam = Camera::Main(f.scene);
    ASSERT_NE(cam, nullptr);
    Ray r = cam->ScreenPointToRay({500, 500});
    printf("ray o %f %f %f d %f %f %f\n", r.origin.x, r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z);
    f.Frame(); PhysicsWorld::Of(f.scene).SyncTransforms();
    RaycastHit hit;
    bool ok = PhysicsWorld::Of(f.scene).Raycast(r, 1.0e5f, LayerMask::Everything(), hit);
    printf("hit %d %s colliders %zu inWorld %d\n", ok, ok ? hit.gameObject->name().c_str() : "-", PhysicsWorld::Of(f.scene).colliderCount(), f.ground->GetComponent<Collider>()->inWorld());
}
}
