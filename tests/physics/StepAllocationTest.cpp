// Once a crowd's walk has been through every state once, stepping through them again takes no
// heap memory: the step's tables are kept from step to step, on one thread and on several.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "PhysicsTestScene.h"
#include "common/CountingNew.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls::test {

// Counts every report, without the log's strings, which would allocate.
class ReportCounter : public Behaviour {
public:
    long reports = 0;
    void OnTriggerEnter(Collider&) override { ++reports; }
    void OnTriggerStay(Collider&) override { ++reports; }
    void OnTriggerExit(Collider&) override { ++reports; }
    void OnCollisionEnter(const Collision&) override { ++reports; }
};

}  // namespace ls::test

using ls::test::ReportCounter;
LS_CLASS(ReportCounter) {}

namespace ls::test {
namespace {

TEST(PhysicsStepMemory, ASteadyStepAllocatesNothing) {
    for (const int threads : {1, 4}) {
        PhysicsTestScene t;
        t.world.SetQueryThreads(threads);
        {
            Scene::Construction scope(t.scene);
            GameObject* ground = t.scene.CreateObject("ground");
            ground->SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
        }
        // A crowd on a grid, each unit with a body and senses that hear everything; they pace to
        // and fro, far enough to leave their boxes, so the walk repeats every `period` steps.
        constexpr int kSide = 40, period = 40;
        std::vector<GameObject*> units;
        std::vector<ReportCounter*> counters;
        for (int i = 0; i < kSide * kSide; ++i) {
            GameObject* u = t.Object("u" + std::to_string(i), {static_cast<float>(i % kSide) * 2.0f - 40.0f, 0.9f, static_cast<float>(i / kSide) * 2.0f - 40.0f}, true, false);
            t.Capsule(u, 0.4f, 1.8f);
            GameObject* eye = t.Object("e" + std::to_string(i), u->position(), false, false, u);
            t.Sphere(eye, 3.0f, true);
            {
                Scene::Construction scope(t.scene);
                counters.push_back(u->AddComponent<ReportCounter>());
                counters.push_back(eye->AddComponent<ReportCounter>());
            }
            units.push_back(u);
        }
        auto walk = [&](int step) {
            const float phase = std::sin(static_cast<float>(step) * 6.2831853f / period);
            for (size_t i = 0; i < units.size(); ++i) {
                const float x = static_cast<float>(i % kSide) * 2.0f - 40.0f, z = static_cast<float>(i / kSide) * 2.0f - 40.0f;
                const float dir = (i % 3 == 0) ? 1.0f : -1.0f;
                units[i]->SetPosition({x + dir * 2.5f * phase, 0.9f, z + (i % 2 ? 1.5f : -1.5f) * phase});
            }
        };
        int step = 0;
        for (; step < 2 * period; ++step) {
            walk(step);
            t.world.PhysicsStep(t.scene);
        }
        uint64_t allocations = 0;
        for (; step < 3 * period; ++step) {
            walk(step);
            const uint64_t before = ls::test::HeapAllocations();
            t.world.PhysicsStep(t.scene);
            allocations += ls::test::HeapAllocations() - before;
        }
        long reports = 0;
        for (const ReportCounter* c : counters) reports += c->reports;
        EXPECT_GT(reports, 100000);  // the crowd was sensed, on both sides
        EXPECT_EQ(allocations, 0u) << threads << " threads";
    }
}

}  // namespace
}  // namespace ls::test
