// A crowd of two sides on their own layers, whose senses exclude their own side, the ground and
// the buildings, as the game's civilians and zombies do: every step's reports must be exactly what
// testing every pair by the rules says, on one thread and on several, while the crowd walks, some
// of it changes side, some dies and more arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "runtime/core/Random.h"
#include "runtime/physics/ShapeTests.h"

namespace ls::test {
namespace {

constexpr int kUnits = 9, kZombies = 13, kGround = 8, kBuildings = 12, kSensing = 10;

using Pairs = std::set<std::pair<std::string, std::string>>;

struct Crowd {
    PhysicsTestScene t;
    std::vector<Collider*> colliders;  // all of them, for the reference
    std::vector<GameObject*> units;
    std::vector<SphereCollider*> senses;
    GameObject* drone = nullptr;

    explicit Crowd(int threads) {
        t.world.SetQueryThreads(threads);
        Add(t.Box(Layered(t.Object("ground", {0, -0.5f, 0}, false, false), kGround), {80, 1, 80}));
        for (int i = 0; i < 12; ++i) {
            GameObject* b = Layered(t.Object("b" + std::to_string(i), {static_cast<float>(i % 4) * 16 - 24, 2, static_cast<float>(i / 4) * 16 - 16}, false), kBuildings);
            Add(t.Box(b, {5, 4, 3}));
        }
        // Standing zones that only see one side, and a moving sensor that sees everything.
        for (int i = 0; i < 4; ++i) {
            GameObject* zone = t.Object("zone" + std::to_string(i), {static_cast<float>(i) * 12 - 18, 1, 4}, false);
            BoxCollider* box = t.Box(zone, {6, 2, 6}, true);
            box->excludeLayers = LayerMask::Of(i % 2 ? kZombies : kUnits);
            Rejoin(box);
            Add(box);
        }
        drone = t.Object("edrone", {0, 1, 0}, true);
        Add(t.Sphere(drone, 6.0f, true));
        for (int i = 0; i < 300; ++i)
            Spawn(i, {static_cast<float>((i * 37) % 71) - 35.0f, 0.9f, static_cast<float>((i * 53) % 67) - 33.0f});
    }
    // A unit of side i % 2: a body, and senses on a child that see the other side.
    void Spawn(int i, const Vec3& at) {
        GameObject* u = Layered(t.Object("u" + std::to_string(i), at, true), i % 2 ? kZombies : kUnits);
        Add(t.Capsule(u, 0.4f, 1.8f));
        GameObject* eye = Layered(t.Object("e" + std::to_string(i), at, false, true, u), kSensing);
        senses.push_back(t.Sphere(eye, i % 2 ? 3.0f : 4.0f, true));
        units.push_back(u);
        SeeOtherSide(units.size() - 1);
    }
    // Gone with its senses: no more reports, and no exits either.
    void Kill(size_t k, Pairs& state) {
        const std::string body = units[k]->name(), eye = senses[k]->gameObject().name();
        colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                       [&](Collider* c) { return c->gameObject().name() == body || c->gameObject().name() == eye; }),
                        colliders.end());
        for (auto it = state.begin(); it != state.end();)
            it = (it->first == eye || it->first == body || it->second == body || it->second == eye) ? state.erase(it) : std::next(it);
        t.scene.Destroy(units[k]);
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(k));
        senses.erase(senses.begin() + static_cast<std::ptrdiff_t>(k));
    }
    static GameObject* Layered(GameObject* o, int layer) {
        o->SetLayer(layer);
        return o;
    }
    void Add(Collider* c) { colliders.push_back(c); }
    static void Rejoin(Collider* c) {
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
    void SeeOtherSide(size_t i) {
        senses[i]->excludeLayers = {LayerMask::Of(units[i]->layer()).value | LayerMask::Of(kGround).value |
                                    LayerMask::Of(kBuildings).value};
        if (std::find(colliders.begin(), colliders.end(), senses[i]) == colliders.end()) Add(senses[i]);
    }

    // Every trigger's touching solids, and every touching pair of solids, by the rules.
    void Reference(Pairs& sensed, Pairs& touching) const {
        sensed.clear();
        touching.clear();
        std::vector<WorldShape> shapes(colliders.size());
        for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->BuildWorldShape(shapes[i]);
        for (size_t a = 0; a < colliders.size(); ++a)
            for (size_t b = 0; b < colliders.size(); ++b) {
                const Collider& ca = *colliders[a];
                const Collider& cb = *colliders[b];
                if (a == b || cb.isTrigger) continue;
                const Rigidbody* ra = ca.attachedRigidbody();
                const Rigidbody* rb = cb.attachedRigidbody();
                if (!ra && !rb) continue;
                if (ra && ra == rb) continue;
                const uint32_t la = LayerMask::Of(ca.gameObject().layer()).value, lb = LayerMask::Of(cb.gameObject().layer()).value;
                if ((ca.excludeLayers.value & lb) || (cb.excludeLayers.value & la)) continue;
                if (!ShapeTests::Overlap(shapes[a], shapes[b])) continue;
                const std::string na = ca.gameObject().name(), nb = cb.gameObject().name();
                if (ca.isTrigger) sensed.insert({na, nb});
                else if (a < b) touching.insert({std::min(na, nb), std::max(na, nb)});
            }
    }
};

bool IsSensor(const std::string& name) { return name[0] == 'e' || name.rfind("zone", 0) == 0; }

TEST(PhysicsLayers, ACrowdOfTwoSidesIsReportedAsTestingEveryPairSaysOnAnyNumberOfThreads) {
    // Walking fast, crowds of bodies leave their boxes every step and the pairs are found anew;
    // walking slower, a few do and are mended; shuffling, the pairs stand and are mended for the
    // senses that move on, the dead and the newcomers.
    auto run = [](int threads, bool check, float walk) {
        Crowd crowd(threads);
        Random rng;
        rng.Seed(5);
        Pairs state, touchingBefore, sensed, touching;
        std::vector<std::string> all;
        size_t stays = 0, enters = 0, collides = 0;
        int born = 300;
        for (int step = 0; step < 40; ++step) {
            for (GameObject* u : crowd.units)
                u->SetPosition(u->position() + Vec3(rng.Range(-walk, walk), 0, rng.Range(-walk, walk)));
            // The crowd comes and goes while the pairs stand: a few die, a few arrive.
            if (step > 0)
                for (int k = 0; k < 3; ++k) {
                    crowd.Kill(static_cast<size_t>(rng.Range(0, static_cast<int32_t>(crowd.units.size()))), state);
                    crowd.Spawn(born++, {rng.Range(-30.0f, 30.0f), 0.9f, rng.Range(-30.0f, 30.0f)});
                }
            if (step == 20)
                // Some of one side go over to the other, senses and all.
                for (size_t i = 0; i < crowd.units.size(); i += 10) {
                    crowd.units[i]->SetLayer(kZombies);
                    crowd.SeeOtherSide(i);
                }
            crowd.drone->SetPosition(Vec3(std::sin(step * 0.3f) * 20, 1, std::cos(step * 0.3f) * 20));
            crowd.t.Step();
            const std::vector<std::string> log = crowd.t.Take();
            all.insert(all.end(), log.begin(), log.end());
            if (!check) continue;
            Pairs newlyTouching;
            for (const std::string& line : log) {
                const size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
                const std::string self = line.substr(0, c1), hook = line.substr(c1 + 1, c2 - c1 - 1), other = line.substr(c2 + 1);
                if (hook == "Collide") {
                    newlyTouching.insert({std::min(self, other), std::max(self, other)});
                    ++collides;
                    continue;
                }
                if (!IsSensor(self)) continue;  // the sensed side hears it too
                const std::pair<std::string, std::string> key{self, other};
                if (hook == "Enter") {
                    EXPECT_TRUE(state.insert(key).second) << "step " << step << ": " << line;
                    ++enters;
                } else if (hook == "Stay") {
                    EXPECT_TRUE(state.count(key)) << "step " << step << ": " << line;
                    ++stays;
                } else if (hook == "Exit") {
                    EXPECT_EQ(state.erase(key), 1u) << "step " << step << ": " << line;
                }
            }
            crowd.Reference(sensed, touching);
            EXPECT_EQ(state, sensed) << "step " << step;
            Pairs began;
            for (const auto& p : touching)
                if (!touchingBefore.count(p)) began.insert(p);
            EXPECT_EQ(newlyTouching, began) << "step " << step;
            touchingBefore = touching;
        }
        if (check) {
            EXPECT_GT(enters, 200u);
            EXPECT_GT(stays, 2000u);
            EXPECT_GT(collides, 50u);
            if (walk < 0.1f) {
                EXPECT_LT(crowd.t.world.pairSearches(), 10u);
            }
        }
        return all;
    };
    for (const float walk : {0.6f, 0.15f, 0.04f}) {
        const std::vector<std::string> one = run(1, true, walk);
        EXPECT_EQ(run(4, false, walk), one) << walk;
    }
}

}  // namespace
}  // namespace ls::test
