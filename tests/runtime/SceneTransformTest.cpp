/*
 * Builds the same small hierarchy twice in one scene, then moves one copy with SetPosition
 * followed by SetRotation and the other with a single SetPositionAndRotation. Both must end with
 * identical local and world values, for the moved object and for the child below it. The check
 * runs under no parent, one parent and two, so converting world values to local ones is covered
 * with turned and scaled ancestors too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/scene/Scene.h"

namespace ls {
namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, and so does a result that is off
// only in its last bit.
bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two copies of one little hierarchy: a root, a turned and scaled parent under it, the object.
struct Pair {
    Scene scene;
    GameObject* object[2] = {};
    GameObject* below[2] = {};
    // Depth 0 leaves the parent null, so the object is itself a root. Both rounds use the same
    // numbers, so any difference found later comes from the setters.
    explicit Pair(int depth) {
        for (int k = 0; k < 2; ++k) {
            GameObject* parent = nullptr;
            if (depth >= 1) {
                parent = scene.CreateObject("root");
                parent->SetPosition(Vec3(3.0f, -1.0f, 7.5f));
                parent->SetRotation(math::Euler(0.0f, 33.0f, 0.0f));
            }
            if (depth >= 2) {
                GameObject* mid = scene.CreateObject("mid", parent);
                mid->SetLocalPosition(Vec3(-2.0f, 0.5f, 1.25f));
                mid->SetLocalRotation(math::Euler(10.0f, -70.0f, 5.0f));
                mid->SetLocalScale(Vec3(1.3f, 0.7f, 2.0f));
                parent = mid;
            }
            object[k] = scene.CreateObject("object", parent);
            below[k] = scene.CreateObject("below", object[k]);
            below[k]->SetLocalPosition(Vec3(0.0f, 0.9f, 0.4f));
        }
    }
};

TEST(SceneTransform, PositionAndRotationInOneGoMatchTheTwoSettersBitForBit) {
    const Vec3 p(12.25f, 0.0f, -4.5f);
    const Quat q = math::Euler(0.0f, 123.0f, 0.0f) * Quat(1.0f, 0.0f, 0.0f, 1e-3f);  // slightly off unit
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        Pair t(depth);
        (void)t.below[0]->position();  // the world values are cached before the move
        (void)t.below[1]->position();
        const uint32_t before = t.object[1]->transformVersion();
        const uint32_t belowBefore = t.below[1]->transformVersion();
        t.object[0]->SetPosition(p);
        t.object[0]->SetRotation(q);
        t.object[1]->SetPositionAndRotation(p, q);
        EXPECT_TRUE(SameBits(t.object[0]->localPosition(), t.object[1]->localPosition()));
        EXPECT_TRUE(SameBits(t.object[0]->localRotation(), t.object[1]->localRotation()));
        EXPECT_TRUE(SameBits(t.object[0]->position(), t.object[1]->position()));
        EXPECT_TRUE(SameBits(t.object[0]->rotation(), t.object[1]->rotation()));
        // What hangs below follows the move: its cached world values were dropped.
        EXPECT_TRUE(SameBits(t.below[0]->position(), t.below[1]->position()));
        EXPECT_TRUE(SameBits(t.below[0]->rotation(), t.below[1]->rotation()));
        EXPECT_GT(t.object[1]->transformVersion(), before);
        EXPECT_GT(t.below[1]->transformVersion(), belowBefore);
        // Two equal results could still be equally wrong, so this ties them to the requested
        // point. It allows a tolerance because the position goes through local space and back.
        EXPECT_NEAR(glm::length(t.object[1]->position() - p), 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace ls
