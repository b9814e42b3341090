#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "runtime/physics/ShapeTests.h"

namespace ls::test {
namespace {

using Log = std::vector<std::string>;

TEST(PhysicsTriggers, MovingTriggerAgainstMovingAndStaticSolids) {
    PhysicsTestScene t;
    GameObject* sensor = t.Object("sensor", {0, 0, 0}, true);
    t.Sphere(sensor, 1.0f, true);
    GameObject* mover = t.Object("mover", {5, 0, 0}, true);
    t.Capsule(mover, 0.5f, 2.0f);
    GameObject* wall = t.Object("wall", {-5, 0, 0}, false);
    t.Box(wall, {1, 1, 1});

    t.Step();
    EXPECT_EQ(t.Take(), Log{});
    mover->SetPosition({1.5f, 0, 0});  // the capsule's side just touches the sphere
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:mover", "mover:Enter:sensor"}));
    t.Step(2);  // one frame, two steps: stay is reported on each
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:mover", "mover:Stay:sensor", "sensor:Stay:mover", "mover:Stay:sensor"}));
    mover->SetPosition({1.6f, 0, 0});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Exit:mover", "mover:Exit:sensor"}));

    sensor->SetPosition({-3.6f, 0, 0});  // the wall's face is at -4.5
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:wall", "wall:Enter:sensor"}));
    sensor->SetPosition({0, 0, 0});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Exit:wall", "wall:Exit:sensor"}));
}

// Blocks turned a quarter (not on the world's axes to the bit) or an eighth are tested on their
// full shapes once their boxes meet: a sensor passing them touches exactly when the general test
// says so, near the corners too, where the boxes meet and the shapes do not.
TEST(PhysicsTriggers, TurnedBlocksTouchAsTheFullTestSays) {
    for (const float turn : {90.0f, 45.0f}) {
        PhysicsTestScene t;
        GameObject* block = t.Object("block", {0, 0, 0}, false);
        t.Box(block, {8, 2, 2});
        block->SetRotation(math::Euler(0, turn, 0));
        GameObject* sensor = t.Object("sensor", {20, 0, 20}, true);
        SphereCollider* sphere = t.Sphere(sensor, 0.5f, true);
        t.Step();
        t.Take();
        bool touching = false;
        int touched = 0;
        for (int k = 0; k < 48; ++k) {
            // Across the block's end and round its corner.
            const Vec3 at(-2.0f + 0.09f * k, 0.0f, (turn == 90.0f ? 4.2f : 2.6f) - 0.03f * k);
            sensor->SetPosition(at);
            t.Step();
            WorldShape a, b;
            sphere->BuildWorldShape(a);
            block->GetComponent<BoxCollider>()->BuildWorldShape(b);
            const bool touch = ShapeTests::Overlap(a, b);
            Log expect;
            if (touch != touching) expect = {std::string("sensor:") + (touch ? "Enter" : "Exit") + ":block",
                                             std::string("block:") + (touch ? "Enter" : "Exit") + ":sensor"};
            else if (touch) expect = {"sensor:Stay:block", "block:Stay:sensor"};
            EXPECT_EQ(t.Take(), expect) << turn << " at " << k;
            touching = touch;
            touched += touch ? 1 : 0;
        }
        EXPECT_GT(touched, 4) << turn;  // the walk goes in and out
        EXPECT_LT(touched, 44) << turn;
    }
}

TEST(PhysicsTriggers, StaticTriggerSensesMovingSolidsOnlyAndPairsComeInCreationOrder) {
    PhysicsTestScene t;
    GameObject* zone = t.Object("zone", {0, 0, 0}, false);
    t.Box(zone, {4, 4, 4}, true);
    // Static inside static: never a pair. Nothing below touches the rock or the ghost, whose own
    // senses would otherwise report it.
    GameObject* rock = t.Object("rock", {1.5f, 0, 0}, false);
    t.Sphere(rock, 0.5f);
    GameObject* b = t.Object("b", {0, 0, 10}, true);
    t.Sphere(b, 0.5f);
    GameObject* a = t.Object("a", {0, 0, -10}, true);
    t.Sphere(a, 0.5f);
    GameObject* ghost = t.Object("ghost", {-1.5f, 0, 0}, true);  // triggers never sense each other
    t.Sphere(ghost, 0.5f, true);
    t.Step();
    EXPECT_EQ(t.Take(), Log{});
    a->SetPosition({0, 0, 1});
    b->SetPosition({0, 0, -1});
    t.Step();
    // b's collider is older than a's.
    EXPECT_EQ(t.Take(), (Log{"zone:Enter:b", "b:Enter:zone", "zone:Enter:a", "a:Enter:zone"}));
}

TEST(PhysicsTriggers, DestroyedOrDeactivatedObjectsStopBeingReportedWithoutExit) {
    PhysicsTestScene t;
    GameObject* sensor = t.Object("sensor", {0, 0, 0}, true);
    t.Sphere(sensor, 3.0f, true);
    GameObject* doomed = t.Object("doomed", {1, 0, 0}, true, false);
    t.Sphere(doomed, 0.5f);
    GameObject* hidden = t.Object("hidden", {-1, 0, 0}, true, false);
    t.Sphere(hidden, 0.5f);
    GameObject* stays = t.Object("stays", {0, 0, 1}, true, false);
    t.Sphere(stays, 0.5f);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:doomed", "sensor:Enter:hidden", "sensor:Enter:stays"}));

    // Destroyed during a frame: gone from the next step on, although it exists until the frame ends.
    t.scene.Destroy(doomed);
    hidden->SetActive(false);
    t.Step(2);
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:stays", "sensor:Stay:stays"}));

    hidden->SetActive(true);  // back inside: a new entry
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:hidden", "sensor:Stay:stays"}));

    // The sensor itself switched off and on forgets what it held, without exits.
    sensor->SetActive(false);
    t.Step();
    EXPECT_EQ(t.Take(), Log{});
    sensor->SetActive(true);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Enter:hidden", "sensor:Enter:stays"}));
}

// Destroys the other object the first time it is told about it.
class Killer : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override {
        log->push_back("kill:" + c.gameObject().name());
        scene().Destroy(&c.gameObject());
    }
};

TEST(PhysicsTriggers, AnObjectDestroyedByAReceiverIsNotReportedToLaterTriggersOfTheSameStep) {
    PhysicsTestScene t;
    GameObject* first = t.Object("first", {0, 0, 0}, true, false);
    first->AddComponent<Killer>()->log = &t.log;
    t.Sphere(first, 2.0f, true);
    GameObject* second = t.Object("second", {0, 0, 0}, true);
    t.Sphere(second, 2.0f, true);
    GameObject* victim = t.Object("victim", {0, 0, 0}, true);
    t.Capsule(victim, 0.5f, 2.0f);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"kill:victim"}));
    t.Step();
    EXPECT_EQ(t.Take(), Log{});
}

// Gives the other object a log the first time it is told about it.
class Recruiter : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override {
        if (!c.gameObject().GetComponent<ContactLog>()) c.gameObject().AddComponent<ContactLog>()->log = log;
    }
};

TEST(PhysicsTriggers, AReceiverAddedDuringAStepHearsTheRestOfThatStep) {
    PhysicsTestScene t;
    GameObject* first = t.Object("first", {0, 0, 0}, true, false);
    first->AddComponent<Recruiter>()->log = &t.log;
    t.Sphere(first, 2.0f, true);
    GameObject* second = t.Object("second", {0, 0, 0}, true, false);
    t.Sphere(second, 2.0f, true);
    GameObject* recruit = t.Object("recruit", {1, 0, 0}, true, false);
    t.Capsule(recruit, 0.5f, 2.0f);
    t.Step();
    // Recruited by the first trigger's own receiver, it hears that pair's report and the second's.
    EXPECT_EQ(t.Take(), (Log{"recruit:Enter:first", "recruit:Enter:second"}));
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"recruit:Stay:first", "recruit:Stay:second"}));
}

// Destroys an object nobody senses the first time it is told anything, and notes every call.
class Breaker : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    GameObject* bystander = nullptr;
    void OnTriggerEnter(Collider& c) override {
        log->push_back("break:" + c.gameObject().name());
        if (bystander) scene().Destroy(bystander);
        bystander = nullptr;
    }
};

TEST(PhysicsTriggers, AReceiverThatChangesTheSceneLeavesTheOthersOfItsObjectToHearTheReport) {
    PhysicsTestScene t;
    GameObject* sensor = t.Object("sensor", {0, 0, 0}, true, false);
    auto* breaker = sensor->AddComponent<Breaker>();
    breaker->log = &t.log;
    breaker->bystander = t.Object("bystander", {50, 0, 0}, false, false);
    sensor->AddComponent<ContactLog>()->log = &t.log;
    t.Sphere(sensor, 3.0f, true);
    t.Capsule(t.Object("a", {1, 0, 0}, true, false), 0.5f, 2.0f);
    t.Capsule(t.Object("b", {-1, 0, 0}, true, false), 0.5f, 2.0f);
    t.Step();
    // Each receiver told once per report, in order, after the first one ended the snapshot.
    EXPECT_EQ(t.Take(), (Log{"break:a", "sensor:Enter:a", "break:b", "sensor:Enter:b"}));
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:a", "sensor:Stay:b"}));
}

TEST(PhysicsTriggers, CollidersUnderOneRigidbodyNeverPair) {
    PhysicsTestScene t;
    GameObject* unit = t.Object("unit", {0, 0, 0}, true);
    t.Capsule(unit, 0.5f, 2.0f);
    GameObject* eye = t.Object("eye", {0, 0, 0}, false, true, unit);  // moves with the unit's body
    t.Sphere(eye, 5.0f, true);
    GameObject* other = t.Object("other", {3, 0, 0}, true);
    t.Capsule(other, 0.5f, 2.0f);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"eye:Enter:other", "other:Enter:eye"}));
    unit->SetPosition({20, 0, 0});  // the child follows its parent
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"eye:Exit:other", "other:Exit:eye"}));
}

TEST(PhysicsCollisions, EnterOnceWhenSolidsStartTouchingAndAgainAfterParting) {
    PhysicsTestScene t;
    GameObject* ground = t.Object("ground", {0, -0.5f, 0}, false);
    t.Box(ground, {20, 1, 20});
    GameObject* wall = t.Object("wall", {3, 1, 0}, false);  // static pairs with static: never
    t.Box(wall, {1, 2, 1});
    GameObject* zombie = t.Object("zombie", {0, 1, 0}, true);  // standing on the ground
    t.Capsule(zombie, 0.5f, 2.0f);
    GameObject* human = t.Object("human", {5, 1, 5}, true);
    t.Capsule(human, 0.5f, 2.0f);
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"zombie:Collide:ground", "ground:Collide:zombie", "human:Collide:ground",
                             "ground:Collide:human"}));
    human->SetPosition({0.9f, 1, 0});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"zombie:Collide:human", "human:Collide:zombie"}));
    t.Step();
    EXPECT_EQ(t.Take(), Log{});
    human->SetPosition({5, 1, 5});
    t.Step();
    human->SetPosition({0, 1, 0.5f});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"zombie:Collide:human", "human:Collide:zombie"}));
}

// The same crowd walking about gives the same reports on one thread and on several. Enough
// colliders that the threads share out bringing the transforms up to date, and squads (plain
// objects that move too) holding several units, so that moved objects share dirty ancestors.
TEST(PhysicsTriggers, ThreadedQueryPhaseReportsExactlyAsOneThread) {
    auto run = [](int threads) {
        PhysicsTestScene t;
        t.world.SetQueryThreads(threads);
        GameObject* ground = t.Object("ground", {0, -0.5f, 0}, false);
        t.Box(ground, {100, 1, 100});
        std::vector<GameObject*> units, squads;
        for (int i = 0; i < 600; ++i) {
            const float x = static_cast<float>((i * 37) % 97) - 48.0f;
            const float z = static_cast<float>((i * 53) % 89) - 44.0f;
            GameObject* squad = nullptr;
            if (i % 8 < 4) {
                if (i % 8 == 0) squads.push_back(t.Object("s" + std::to_string(i), {0, 0, 0}, false, false));
                squad = squads.back();
            }
            GameObject* u = t.Object("u" + std::to_string(i), {x, 1, z}, true, true, squad);
            t.Capsule(u, 0.5f, 2.0f);
            GameObject* eye = t.Object("e" + std::to_string(i), {x, 1, z}, false, true, u);
            t.Sphere(eye, 4.0f, true);
            units.push_back(u);
        }
        Random rng;
        rng.Seed(7);
        for (int step = 0; step < 30; ++step) {
            for (GameObject* s : squads) s->SetPosition(s->position() + Vec3(rng.Range(-0.3f, 0.3f), 0, rng.Range(-0.3f, 0.3f)));
            for (GameObject* u : units)
                u->SetPosition(u->position() + Vec3(rng.Range(-1.0f, 1.0f), 0, rng.Range(-1.0f, 1.0f)));
            t.Step();
        }
        return t.Take();
    };
    const Log one = run(1);
    EXPECT_GT(one.size(), 1000u);
    EXPECT_EQ(run(4), one);
}

// The step keeps the pairs it found while everything moves only a little; a crowd shuffling in
// small steps past standing sensors must be told exactly what it is told when the pairs are
// found anew every step (which switching a far-away collider off and on forces).
TEST(PhysicsTriggers, ACrowdMovingInSmallStepsReportsAsIfThePairsWereFoundEveryStep) {
    auto run = [](bool refind) {
        PhysicsTestScene t;
        GameObject* ground = t.Object("ground", {0, -0.5f, 0}, false);
        t.Box(ground, {40, 1, 40});
        GameObject* far = t.Object("far", {500, 0, 500}, false, false);
        Collider* farBox = t.Box(far, {1, 1, 1});
        for (int i = 0; i < 40; ++i) {
            GameObject* post = t.Object("s" + std::to_string(i), {static_cast<float>(i % 8) * 4 - 14, 1, static_cast<float>(i / 8) * 6 - 12}, true);
            t.Sphere(post, 1.5f, true);
        }
        std::vector<GameObject*> units;
        for (int i = 0; i < 120; ++i) {
            const float x = static_cast<float>((i * 37) % 29) - 14.0f;
            const float z = static_cast<float>((i * 53) % 31) - 15.0f;
            GameObject* u = t.Object("u" + std::to_string(i), {x, 1, z}, true);
            t.Capsule(u, 0.4f, 1.8f);
            units.push_back(u);
        }
        Random rng;
        rng.Seed(11);
        for (int step = 0; step < 80; ++step) {
            for (GameObject* u : units)
                u->SetPosition(u->position() + Vec3(rng.Range(-0.2f, 0.2f), 0, rng.Range(-0.2f, 0.2f)));
            if (refind) {
                farBox->SetEnabled(false);
                farBox->SetEnabled(true);
            }
            t.Step();
            // Bringing the queries' grids up to date between steps must not lose track either.
            if (!refind && step >= 40) t.world.SyncTransforms();
        }
        return t.Take();
    };
    const Log fresh = run(true);
    EXPECT_GT(fresh.size(), 2000u);
    EXPECT_EQ(run(false), fresh);
}

// A crowd that thins to a handful in one frame (most of the step's runs of queries, their
// records and their last contacts gone at once): the few left report from then on exactly as
// they would have had they been alone all along.
TEST(PhysicsTriggers, ACrowdThinnedToAFewReportsAsTheFewAlone) {
    auto run = [](bool crowd) {
        PhysicsTestScene t;
        GameObject* ground = t.Object("ground", {0, -0.5f, 0}, false, false);
        t.Box(ground, {200, 1, 200});
        std::vector<GameObject*> units, doomed;
        for (int i = 0; i < 1600; ++i) {
            const bool kept = i % 100 == 7;
            if (!crowd && !kept) continue;
            const Vec3 at(static_cast<float>(i % 40) * 2.0f - 40.0f, 0.9f, static_cast<float>(i / 40) * 2.0f - 40.0f);
            GameObject* u = t.Object("u" + std::to_string(i), at, true, kept);
            t.Capsule(u, 0.4f, 1.8f);
            GameObject* eye = t.Object("e" + std::to_string(i), at, false, kept, u);
            t.Sphere(eye, 3.0f, true);
            (kept ? units : doomed).push_back(u);
        }
        Log after;
        for (int step = 0; step < 30; ++step) {
            for (GameObject* u : units) u->SetPosition(u->position() + Vec3(0.3f, 0, 0.1f));
            if (step == 10)
                for (GameObject* d : doomed) t.scene.Destroy(d);
            t.Step();
            if (step > 10)
                for (std::string& line : t.log) after.push_back(std::move(line));
            t.log.clear();
        }
        return after;
    };
    const Log alone = run(false);
    EXPECT_GT(alone.size(), 100u);
    EXPECT_EQ(run(true), alone);
}

}  // namespace
}  // namespace ls::test

#include "runtime/scene/ClassBuilder.h"
using ls::test::Killer;
LS_CLASS(Killer) {}
using ls::test::Recruiter;
LS_CLASS(Recruiter) {}
using ls::test::Breaker;
LS_CLASS(Breaker) {}
