// Mending the standing pairs step after step (and packing the candidate lists that mending fills)
// tells every receiver exactly what finding all the pairs anew each step would tell it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestScene.h"

namespace ls::test {
namespace {

// A crowd on a grid, each unit a body with senses; one in five paces, each on its own phase, so a
// few leave their boxes every step and the pairs are mended rather than found anew.
struct PacingCrowd {
    static constexpr int kSide = 16;
    PhysicsTestScene t;
    std::vector<GameObject*> units;
    std::vector<Collider*> bodies, senses;

    explicit PacingCrowd(int threads) {
        t.world.SetQueryThreads(threads);
        for (int i = 0; i < kSide * kSide; ++i) {
            GameObject* u = t.Object("u" + std::to_string(i), Home(i), true);
            bodies.push_back(t.Capsule(u, 0.4f, 1.8f));
            GameObject* eye = t.Object("e" + std::to_string(i), u->position(), false, true, u);
            senses.push_back(t.Sphere(eye, 2.5f, true));
            units.push_back(u);
        }
    }
    static Vec3 Home(int i) { return {static_cast<float>(i % kSide) * 2.0f, 0.9f, static_cast<float>(i / kSide) * 2.0f}; }
    void Walk(int step) {
        for (int i = 0; i < static_cast<int>(units.size()); i += 5) {
            const float phase = std::sin(static_cast<float>(step + 7 * i) * 0.21f);
            units[static_cast<size_t>(i)]->SetPosition(Home(i) + Vec3(3.0f * phase, 0.0f, (i % 2 ? 2.0f : -2.0f) * phase));
        }
    }
};

TEST(PhysicsMending, MendedPairsReportAsPairsFoundAnewEachStep) {
    for (const int threads : {1, 4}) {
        PacingCrowd mended(threads), fresh(threads);
        constexpr int kSteps = 300;
        for (int step = 0; step < kSteps; ++step) {
            mended.Walk(step);
            fresh.Walk(step);
            fresh.t.world.SyncTransforms();  // has the step find every pair anew
            mended.t.Step();
            fresh.t.Step();
            ASSERT_EQ(mended.t.Take(), fresh.t.Take()) << "step " << step << ", " << threads << " threads";
        }
        EXPECT_GE(fresh.t.world.pairSearches(), static_cast<uint64_t>(kSteps));
        EXPECT_LT(mended.t.world.pairSearches(), static_cast<uint64_t>(kSteps / 4)) << "the pairs were mostly mended";
    }
}

TEST(PhysicsMending, CollidersSwitchedBetweenTriggerAndSolidAmidAMovingCrowdReportAsFoundAnew) {
    // On one thread the moving shapes are built in the pass that finds the switched ones, which
    // then rejoin as their new kind and have the pass run again.
    for (const int threads : {1, 4}) {
        PacingCrowd mended(threads), fresh(threads);
        for (int step = 0; step < 120; ++step) {
            mended.Walk(step);
            fresh.Walk(step);
            if (step % 3 == 1)
                for (PacingCrowd* c : {&mended, &fresh})
                    for (size_t i = static_cast<size_t>(step) % 7; i < c->units.size(); i += 11) {
                        // Bodies here and there, some of them pacing, and the senses of others.
                        c->bodies[i]->isTrigger = !c->bodies[i]->isTrigger;
                        c->senses[(i + 3) % c->senses.size()]->isTrigger = !c->senses[(i + 3) % c->senses.size()]->isTrigger;
                    }
            fresh.t.world.SyncTransforms();
            mended.t.Step();
            fresh.t.Step();
            ASSERT_EQ(mended.t.Take(), fresh.t.Take()) << "step " << step << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace ls::test
