#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/scene/Scene.h"

namespace ls::test {
namespace {

// A 40 x 40 square of ground with a 10 x 10 building in the middle, a pond a little higher than
// a step east of it, and a separate 6 x 6 island out east that no path reaches.
struct Town {
    Scene scene;
    NavigationSystem& nav = NavigationSystem::Of(scene);

    explicit Town(int threads = 0, bool withTown = true) {
        nav.settings().buildThreads = threads;
        nav.settings().pathThreads = threads;
        if (!withTown) return;
        Surface("ground", {0, -0.1f, 0}, {40, 0.2f, 40}, true);
        Surface("building", {0, 5, 0}, {10, 10, 10}, false);
        Surface("pond", {12, -0.08f, 0}, {4, 1, 4}, false);
        Surface("island", {40, -0.1f, 0}, {6, 0.2f, 6}, true);
    }
    void Surface(const std::string& name, const Vec3& pos, const Vec3& size, bool walkable) {
        Scene::Construction scope(scene);
        GameObject* o = scene.CreateObject(name);
        o->SetPosition(pos);
        auto* s = o->AddComponent<WalkableSurface>();
        s->size = size;
        s->walkable = walkable;
    }
    NavMeshAgent* Agent(const Vec3& pos) {
        Scene::Construction scope(scene);
        GameObject* o = scene.CreateObject("agent");
        o->SetPosition(pos);
        return o->AddComponent<NavMeshAgent>();
    }
    void Frames(int n, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < n; ++i) {
            scene.RunFrame(dt);
            scene.EndFrame();
        }
    }
    static float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec3(a.x - b.x, 0, a.z - b.z)); }
};

bool InsideBuilding(const Vec3& p) { return std::fabs(p.x) < 5.0f && std::fabs(p.z) < 5.0f; }

TEST(Navigation, AgentWalksAroundTheBuildingAndStopsAtItsDestination) {
    Town t;
    NavMeshAgent* a = t.Agent({-15, 0, -15});  // joins the crowd when the mesh is built
    ASSERT_TRUE(t.nav.BuildNavMesh());
    EXPECT_GT(t.nav.tileCount(), 0);
    ASSERT_TRUE(a->SetDestination({15, 0, 15}));
    EXPECT_TRUE(a->pathPending());
    bool crossed = false;
    for (int i = 0; i < 30 * 20 && (a->hasPath() || a->pathPending()); ++i) {
        t.Frames(1);
        crossed |= InsideBuilding(a->gameObject().position());
        if (i == 10) {
            EXPECT_GT(glm::length(a->velocity()), 1.0f);
            EXPECT_GT(glm::length(a->desiredVelocity()), 1.0f);
            EXPECT_GT(a->remainingDistance(), 30.0f);  // more than the straight line would be
            EXPECT_LT(a->remainingDistance(), 50.0f);
        }
    }
    EXPECT_FALSE(crossed);
    EXPECT_LT(Town::Flat(a->gameObject().position(), {15, 0, 15}), 0.2f);
    EXPECT_FALSE(a->hasPath());
    EXPECT_NEAR(glm::length(a->velocity()), 0.0f, 1e-4f);
}

TEST(Navigation, UnreachableOrOffMeshDestinationsEndAtTheNearestPointOfTheMesh) {
    Town t;
    ASSERT_TRUE(t.nav.BuildNavMesh());
    struct Case {
        Vec3 start, target, expectNear;
        float tolerance;
    } cases[] = {
        {{-15, 0, 0}, {-2, 0, 0}, {-5.4f, 0, 0}, 0.35f},  // inside the building: stops at its west wall
        {{15, 0, 3}, {40, 0, 0}, {19.6f, 0, 0}, 1.5f},    // on the island: the east edge of the ground
        {{-15, 0, -15}, {-15, 3, -30}, {-15, 0, -19.6f}, 0.35f},  // in the air beyond the south edge
    };
    for (const Case& c : cases) {
        NavMeshAgent* a = t.Agent(c.start);
        ASSERT_TRUE(a->SetDestination(c.target));
        t.Frames(30 * 15);
        const Vec3 p = a->gameObject().position();
        EXPECT_LT(Town::Flat(p, c.expectNear), c.tolerance) << p.x << " " << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.25f);
        t.scene.Destroy(&a->gameObject());
        t.Frames(1);
    }
    NavMeshAgent* a = t.Agent({0, 0, -15});
    EXPECT_FALSE(a->SetDestination({500, 0, 500}));  // no mesh anywhere near

    Vec3 onMesh;
    EXPECT_TRUE(t.nav.SamplePosition({-10, 1, -10}, 2.0f, onMesh));
    EXPECT_NEAR(onMesh.y, 0.0f, 0.25f);
    EXPECT_FALSE(t.nav.SamplePosition({-10, 5, -10}, 2.0f, onMesh));
    EXPECT_FALSE(t.nav.SamplePosition({0, 0, 0}, 2.0f, onMesh));  // the building's middle
    EXPECT_FALSE(t.nav.SamplePosition({12, 0.4f, 0}, 1.0f, onMesh));  // the pond's surface
}

TEST(Navigation, StoppedDisabledAndPausedAgentsStandStill) {
    Town t;
    ASSERT_TRUE(t.nav.BuildNavMesh());
    NavMeshAgent* a = t.Agent({-15, 0, -15});
    ASSERT_TRUE(a->SetDestination({15, 0, -15}));
    t.Frames(15);
    auto hold = [&](const char* what, const std::function<void()>& off, const std::function<void()>& on) {
        off();
        t.Frames(2);  // settles
        const Vec3 p = a->gameObject().position();
        t.Frames(30);
        EXPECT_LT(glm::length(a->gameObject().position() - p), 1e-4f) << what;
        EXPECT_NEAR(glm::length(a->velocity()), 0.0f, 1e-4f) << what;
        on();
        t.Frames(15);
        EXPECT_GT(glm::length(a->gameObject().position() - p), 0.5f) << what << ": moves on";
    };
    hold("stopped", [&] { a->SetStopped(true); }, [&] { a->SetStopped(false); });
    EXPECT_TRUE(a->hasPath());
    hold("disabled", [&] { a->SetEnabled(false); }, [&] { a->SetEnabled(true); });
    hold("inactive", [&] { a->gameObject().SetActive(false); }, [&] { a->gameObject().SetActive(true); });
    hold("paused", [&] { t.scene.SetTimeScale(0.0f); }, [&] { t.scene.SetTimeScale(1.0f); });
    t.Frames(30 * 12);
    EXPECT_LT(Town::Flat(a->gameObject().position(), {15, 0, -15}), 0.2f);
}

TEST(Navigation, AMovedObjectAndAWarpedAgentCarryOnFromTheirNewPlace) {
    Town t;
    ASSERT_TRUE(t.nav.BuildNavMesh());
    NavMeshAgent* a = t.Agent({-15, 0, -15});
    ASSERT_TRUE(a->SetDestination({-15, 0, 15}));
    t.Frames(5);
    a->gameObject().SetPosition({15, 0, -15});  // set by game code: the agent goes on from there
    t.Frames(30 * 20);
    EXPECT_LT(Town::Flat(a->gameObject().position(), {-15, 0, 15}), 0.2f);
    a->Warp({10, 3, 10});
    EXPECT_LT(Town::Flat(a->gameObject().position(), {10, 0, 10}), 0.01f);
    EXPECT_NEAR(a->gameObject().position().y, 0.0f, 0.25f);
    EXPECT_FALSE(a->hasPath());
    t.Frames(10);
    EXPECT_LT(Town::Flat(a->gameObject().position(), {10, 0, 10}), 0.01f);
}

// An agent hanging under another agent's object goes where its carrier's snap onto the mesh takes
// it, even when game code moved only the carrier (and put the carried one back): the frame's
// start sees to carried agents one by one, after the agents before them, on any number of threads.
TEST(Navigation, AnAgentCarriedByAnotherGoesWhereItsCarrierIsPut) {
    for (int threads : {1, 4}) {
        Town t(threads);
        ASSERT_TRUE(t.nav.BuildNavMesh());
        NavMeshAgent* carrier = t.Agent({-15, 0, -15});
        NavMeshAgent* carried = nullptr;
        {
            Scene::Construction scope(t.scene);
            GameObject* o = t.scene.CreateObject("carried", &carrier->gameObject());
            o->SetPosition({-15, 0, -13});
            carried = o->AddComponent<NavMeshAgent>();
        }
        t.Frames(2);
        const Vec3 stays = carried->gameObject().position();
        const Vec3 put(0, 0, -5.1f);  // just inside the building's edge: off the mesh
        carrier->gameObject().SetPosition(put);
        carried->gameObject().SetPosition(stays);
        t.Frames(1);
        const Vec3 snap = carrier->gameObject().position() - put;
        ASSERT_GT(glm::length(snap), 0.05f) << threads;
        EXPECT_LT(Town::Flat(carried->gameObject().position(), stays + snap), 1e-3f) << threads;
    }
}

// A crowd of new destinations at once: every path is handed in within the frames allowed, even
// with a small steady budget, and the crowd walks the same way whatever the number of threads
// building the mesh and the paths.
TEST(Navigation, ManyRequestsAreServedQuicklyAndTheSameOnAnyNumberOfThreads) {
    auto run = [](int threads) {
        Town t(threads);
        t.nav.settings().pathsPerFrame = 16;
        t.nav.settings().maxPathWaitFrames = 2;
        EXPECT_TRUE(t.nav.BuildNavMesh());
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 300; ++i) {
            const float x = -18.0f + static_cast<float>(i % 20) * 1.9f;
            const float z = i < 150 ? -18.0f + static_cast<float>(i / 20) * 1.5f : 8.0f + static_cast<float>(i / 20 - 7) * 1.3f;
            agents.push_back(t.Agent({x, 0, z}));
        }
        for (size_t i = 0; i < agents.size(); ++i) {
            const float x = agents[i]->gameObject().position().x;
            agents[i]->SetDestination({-x, 0, i < 150 ? 15.0f : -15.0f});
        }
        t.Frames(2);
        EXPECT_EQ(t.nav.pendingPaths(), 0u);
        t.Frames(90);
        NavigationSystem::DebugPolygons polys;
        t.nav.CollectDebugPolygons(polys);
        std::vector<Vec3> out = polys.vertices;
        for (NavMeshAgent* a : agents) out.push_back(a->gameObject().position());
        return out;
    };
    const std::vector<Vec3> one = run(1);
    const std::vector<Vec3> many = run(4);
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], many[i]) << i;
}

// Blocks of a generated city: 10-unit cells, streets on every third row and column, two
// buildings with walkable roofs on each block cell, 2-unit gaps between neighbouring blocks.
// One cell has a kiosk the others lack, so its tiles differ from their look-alikes.
void City(Town& t, int cells) {
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const Vec3 c((static_cast<float>(x) + 0.5f) * 10.0f, 0.0f, (static_cast<float>(z) + 0.5f) * 10.0f);
            if (x % 3 == 0 || z % 3 == 0) {
                t.Surface("street", c + Vec3(0, -0.1f, 0), {10, 0.2f, 10}, true);
                if (x == 3 && z == 4) t.Surface("kiosk", c + Vec3(1, 1, 0), {1.5f, 2, 1.5f}, false);
                continue;
            }
            t.Surface("pavement", c + Vec3(0, 0.05f, 0), {10, 0.2f, 10}, true);
            for (float dz : {1.6f, -2.0f}) {
                t.Surface("building", c + Vec3(0, 4.25f, dz), {7.4f, 8.6f, 3.9f}, false);
                t.Surface("roof", c + Vec3(0, 9.05f, dz), {6.2f, 0.2f, 2.7f}, true);
            }
        }
}

struct EmptyTown : Town {
    EmptyTown() : Town(0, false) {}
};

// Tiles that look alike from their corners are built once; every polygon comes out exactly as
// if each tile had been built on its own.
TEST(Navigation, ReusedTilesGiveTheSameMeshAsTilesBuiltOneByOne) {
    auto mesh = [](bool reuse, int& built, int& tiles) {
        EmptyTown t;
        City(t, 9);
        t.nav.settings().mesh.reuseIdenticalTiles = reuse;
        t.nav.settings().mesh.tileSize = 50;  // one cell a tile: the blocks' tiles repeat
        EXPECT_TRUE(t.nav.BuildNavMesh());
        built = t.nav.tilesBuilt();
        tiles = t.nav.tileCount();
        NavigationSystem::DebugPolygons polys;
        t.nav.CollectDebugPolygons(polys);
        return polys;
    };
    int builtOnce = 0, tilesOnce = 0, builtEach = 0, tilesEach = 0;
    const NavigationSystem::DebugPolygons once = mesh(true, builtOnce, tilesOnce);
    const NavigationSystem::DebugPolygons each = mesh(false, builtEach, tilesEach);
    EXPECT_EQ(tilesOnce, tilesEach);
    EXPECT_EQ(builtEach, tilesEach);
    EXPECT_LT(builtOnce, tilesOnce / 2);
    ASSERT_EQ(once.starts, each.starts);
    for (size_t i = 0; i < once.vertices.size(); ++i) ASSERT_EQ(once.vertices[i], each.vertices[i]) << i;
}

// A path across the city is longer than the stretch the crowd is given at a time: the agent
// still walks it to the end, and never reads as nearer than the straight line.
TEST(Navigation, AnAgentCrossingTheCityWalksItsWholePath) {
    EmptyTown t;
    City(t, 9);
    ASSERT_TRUE(t.nav.BuildNavMesh());
    const Vec3 goal(85, 0, 65);
    NavMeshAgent* a = t.Agent({5, 0, 2});
    ASSERT_TRUE(a->SetDestination(goal));
    bool underestimated = false;
    for (int i = 0; i < 30 * 90 && (a->hasPath() || a->pathPending()); ++i) {
        t.Frames(1);
        if (a->hasPath() && a->remainingDistance() < Town::Flat(a->gameObject().position(), goal) - 0.5f) underestimated = true;
    }
    EXPECT_FALSE(underestimated);
    EXPECT_LT(Town::Flat(a->gameObject().position(), goal), 0.3f);
}

// The rest of a long path waits in room the crowd keeps: an agent that goes while following one
// gives it back, a newcomer (taking its place in the crowd) is given a path longer than any so far,
// and one walking all along keeps its own route while the room moves to grow. Each walks its own
// way to its own end.
TEST(Navigation, RoutesOfAgentsThatComeAndGoStayTheirOwn) {
    EmptyTown t;
    City(t, 9);
    ASSERT_TRUE(t.nav.BuildNavMesh());
    const Vec3 walkerGoal(5, 0, 85);
    NavMeshAgent* walker = t.Agent({85, 0, 5});
    ASSERT_TRUE(walker->SetDestination(walkerGoal));
    NavMeshAgent* gone = t.Agent({5, 0, 2});
    ASSERT_TRUE(gone->SetDestination({85, 0, 65}));
    t.Frames(20);
    ASSERT_TRUE(gone->hasPath());
    t.scene.Destroy(&gone->gameObject());
    t.Frames(1);
    const Vec3 goal(65, 0, 85);
    NavMeshAgent* newcomer = t.Agent({5, 0, 5});
    ASSERT_TRUE(newcomer->SetDestination(goal));
    for (int i = 0; i < 30 * 120 && (newcomer->hasPath() || newcomer->pathPending() || walker->hasPath()); ++i) t.Frames(1);
    EXPECT_LT(Town::Flat(newcomer->gameObject().position(), goal), 0.3f);
    EXPECT_LT(Town::Flat(walker->gameObject().position(), walkerGoal), 0.3f);
}

// A destination asked for again near the end of the path being followed moves that end rather
// than searching anew; the agent must still end at the new point, by a way no longer than a fresh
// path from where it stood would take (give or take the corners).
TEST(Navigation, AMovedDestinationEndsWhereAFreshPathWould) {
    struct Case {
        const char* what;
        Vec3 moved;
    };
    const Case cases[] = {
        {"a little further on", {88, 0, 66}},
        {"back along the path", {70, 0, 65}},
        {"behind a block", {85, 0, 35}},
    };
    // How far an agent walks until it stops.
    auto walk = [](Town& t, NavMeshAgent* a) {
        float walked = 0.0f;
        for (int i = 0; i < 30 * 90 && (a->hasPath() || a->pathPending()); ++i) {
            const Vec3 before = a->gameObject().position();
            t.Frames(1);
            walked += Town::Flat(before, a->gameObject().position());
        }
        return walked;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyTown t;
        City(t, 9);
        ASSERT_TRUE(t.nav.BuildNavMesh());
        NavMeshAgent* a = t.Agent({5, 0, 2});
        ASSERT_TRUE(a->SetDestination({85, 0, 65}));
        t.Frames(30);
        ASSERT_TRUE(a->hasPath());
        const Vec3 from = a->gameObject().position();
        ASSERT_TRUE(a->SetDestination(c.moved));
        const float moved = walk(t, a);
        EXPECT_LT(Town::Flat(a->gameObject().position(), c.moved), 0.3f);

        EmptyTown fresh;
        City(fresh, 9);
        ASSERT_TRUE(fresh.nav.BuildNavMesh());
        NavMeshAgent* b = fresh.Agent(from);
        ASSERT_TRUE(b->SetDestination(c.moved));
        const float direct = walk(fresh, b);
        EXPECT_LT(Town::Flat(b->gameObject().position(), c.moved), 0.3f);
        EXPECT_LT(moved, direct * 1.05f + 1.0f);
    }
}

// A horde sent after one point in the same frame shares the paths found for it (a member on
// another's path takes the rest of it): every member still gets there, by a way about as short as
// its own search would give it.
TEST(Navigation, AHordeSentToOnePointWalksWaysAsShortAsItsOwnPaths) {
    const Vec3 goal(35, 0, 35);
    const std::vector<Vec3> starts = {{5, 0, 2},   {85, 0, 5},  {5, 0, 85},  {65, 0, 85},
                                      {35, 0, 50}, {85, 0, 65}, {50, 0, 35}, {20, 0, 65}};
    // How far each of the agents walks until it first comes within `near` of the goal (a horde
    // goes on jostling there); all of them get there.
    auto walk = [&](const std::vector<Vec3>& from, float near) {
        EmptyTown t;
        City(t, 9);
        EXPECT_TRUE(t.nav.BuildNavMesh());
        std::vector<NavMeshAgent*> agents;
        for (const Vec3& p : from) agents.push_back(t.Agent(p));
        for (NavMeshAgent* a : agents) EXPECT_TRUE(a->SetDestination(goal));
        std::vector<float> walked(agents.size(), 0.0f);
        std::vector<bool> there(agents.size(), false);
        for (int i = 0; i < 30 * 90 && std::find(there.begin(), there.end(), false) != there.end(); ++i) {
            std::vector<Vec3> before;
            for (NavMeshAgent* a : agents) before.push_back(a->gameObject().position());
            t.Frames(1);
            for (size_t k = 0; k < agents.size(); ++k) {
                if (there[k]) continue;
                const Vec3 now = agents[k]->gameObject().position();
                walked[k] += Town::Flat(before[k], now);
                there[k] = Town::Flat(now, goal) < near;
            }
        }
        for (size_t k = 0; k < agents.size(); ++k) EXPECT_TRUE(there[k]) << k;
        return walked;
    };
    const std::vector<float> horde = walk(starts, 2.0f);
    for (size_t k = 0; k < starts.size(); ++k) {
        SCOPED_TRACE(k);
        const float alone = walk({starts[k]}, 2.0f)[0];
        // Give or take the jostling, and a shared path that enters a long street polygon from
        // another side than the member's own would.
        EXPECT_LT(horde[k], alone * 1.2f + 3.0f);
    }
}

// Two groups meet head-on in a 2-unit gap in a wall (the mesh leaves 1.2 units of it) and all
// of them get through to the other side.
TEST(Navigation, TwoCrowdsPassEachOtherThroughATwoUnitGap) {
    EmptyTown t;
    t.Surface("ground", {0, -0.1f, 0}, {40, 0.2f, 30}, true);
    const float gapX = 1.52f;
    t.Surface("wall north", {gapX, 1.5f, 8}, {1, 3, 14}, false);
    t.Surface("wall south", {gapX, 1.5f, -8}, {1, 3, 14}, false);
    ASSERT_TRUE(t.nav.BuildNavMesh());
    struct Walker {
        NavMeshAgent* agent;
        Vec3 goal;
    };
    std::vector<Walker> walkers;
    for (int side : {-1, 1})
        for (int i = 0; i < 6; ++i) {
            const float x = static_cast<float>(side) * (6.0f + static_cast<float>(i % 2) * 2.0f);
            const float z = -2.5f + static_cast<float>(i / 2) * 2.5f;
            walkers.push_back({t.Agent({gapX + x, 0, z}), Vec3(gapX - x, 0, -z)});
        }
    for (const Walker& w : walkers) ASSERT_TRUE(w.agent->SetDestination(w.goal));
    bool throughWall = false;
    float closest = 1e9f;
    for (int i = 0; i < 30 * 60; ++i) {
        t.Frames(1);
        for (const Walker& w : walkers) {
            const Vec3 p = w.agent->gameObject().position();
            throughWall |= std::fabs(p.x - gapX) < 0.5f && std::fabs(p.z) > 1.0f;
            for (const Walker& o : walkers)
                if (&o != &w) closest = std::min(closest, Town::Flat(p, o.agent->gameObject().position()));
        }
    }
    EXPECT_FALSE(throughWall);
    EXPECT_GT(closest, 0.5f);  // they pass, not through each other (radius 0.4 each)
    for (const Walker& w : walkers)
        EXPECT_LT(Town::Flat(w.agent->gameObject().position(), w.goal), 1.0f)
            << "to " << w.goal.x << " " << w.goal.z << ", ended at " << w.agent->gameObject().position().x << " "
            << w.agent->gameObject().position().z;
}

// Two files of agents cross a field head-on along the same lines, pushing and steering round
// each other. Every stage of the crowd's step is split over the threads: the walk is the same
// whatever their number, and nobody is lost or doubled on the way.
TEST(Navigation, AgentsCrossingHeadOnWalkTheSameOnAnyNumberOfThreads) {
    auto run = [](int threads) {
        EmptyTown t;
        t.nav.settings().pathThreads = threads;
        t.Surface("field", {0, -0.1f, 0}, {64, 0.2f, 24}, true);
        EXPECT_TRUE(t.nav.BuildNavMesh());
        std::vector<NavMeshAgent*> agents;
        std::vector<Vec3> goals;
        for (int i = 0; i < 80; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            const float x = side * (24.0f + static_cast<float>(i % 8) * 0.9f);
            const float z = -9.0f + static_cast<float>(i / 8) * 2.0f;
            agents.push_back(t.Agent({x, 0, z}));
            goals.emplace_back(-x, 0.0f, z + 1.0f);
        }
        for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(goals[i]);
        std::vector<Vec3> track;
        for (int k = 0; k < 40; ++k) {
            t.Frames(30);
            for (NavMeshAgent* a : agents) track.push_back(a->gameObject().position());
        }
        EXPECT_EQ(t.nav.agentCount(), agents.size());
        for (size_t i = 0; i < agents.size(); ++i)
            EXPECT_LT(Town::Flat(agents[i]->gameObject().position(), goals[i]), 1.0f) << "agent " << i;
        return track;
    };
    const std::vector<Vec3> one = run(1);
    for (int threads : {3, 8}) {
        const std::vector<Vec3> many = run(threads);
        ASSERT_EQ(one.size(), many.size());
        for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], many[i]) << threads << " threads, sample " << i;
    }
}

// Four groups of a hundred, civilians that steer round the others and zombies that only push,
// meet in one crossing from its four streets, each agent bound for a place as far out on the
// other side. Within a minute and a half every one of them is through and out of the crossing,
// on its far side (where the late ones jostle round those already there), and nobody is ever off
// the mesh (in a building or beyond a street's edge) on the way.
TEST(Navigation, FourGroupsMeetingInACrossingAllGetThroughAndStayOnTheMesh) {
    EmptyTown t;
    City(t, 7);
    ASSERT_TRUE(t.nav.BuildNavMesh());
    struct Walker {
        NavMeshAgent* agent;
        Vec3 goal, out;
    };
    std::vector<Walker> walkers;
    const Vec3 crossing(35, 0, 35);
    for (int side = 0; side < 4; ++side) {
        // Along the street, 12 to 24 units out, across it in rows of ten.
        const Vec3 out = side == 0 ? Vec3(1, 0, 0) : side == 1 ? Vec3(-1, 0, 0) : side == 2 ? Vec3(0, 0, 1) : Vec3(0, 0, -1);
        const Vec3 across(out.z, 0, out.x);
        for (int i = 0; i < 100; ++i) {
            const float along = 12.0f + static_cast<float>(i / 10) * 1.3f;
            const float wide = -4.0f + static_cast<float>(i % 10) * 0.9f;
            NavMeshAgent* a = t.Agent(crossing + out * along + across * wide);
            if (i % 2) {
                a->obstacleAvoidanceType = ObstacleAvoidanceType::NoObstacleAvoidance;
                a->SetSpeed(1.8f);
            }
            walkers.push_back({a, crossing - out * along + across * wide, out});
        }
    }
    for (const Walker& w : walkers) ASSERT_TRUE(w.agent->SetDestination(w.goal));
    int offMesh = 0;
    for (int frame = 0; frame < 30 * 90; ++frame) {
        t.Frames(1);
        if (frame % 15) continue;
        for (const Walker& w : walkers) {
            const Vec3 p = w.agent->gameObject().position();
            Vec3 on;
            if (!t.nav.SamplePosition(p, 0.5f, on) || Town::Flat(on, p) > 0.01f) ++offMesh;
        }
    }
    EXPECT_EQ(offMesh, 0);
    int notThrough = 0;
    for (const Walker& w : walkers) {
        const float beyond = -glm::dot(w.agent->gameObject().position() - crossing, w.out);
        if (beyond < 6.0f) ++notThrough;
    }
    EXPECT_EQ(notThrough, 0) << "of " << walkers.size() << " agents";
}

// A unit that asks again while its request waits keeps its place in the queue, with the new
// destination; a destroyed unit's request goes with it.
TEST(Navigation, AskingAgainWhileQueuedKeepsTheRequestsPlace) {
    Town t;
    t.nav.settings().pathsPerFrame = 1;
    t.nav.settings().maxPathWaitFrames = 1000;
    ASSERT_TRUE(t.nav.BuildNavMesh());
    NavMeshAgent* first = t.Agent({-15, 0, -15});
    NavMeshAgent* second = t.Agent({-15, 0, 15});
    NavMeshAgent* gone = t.Agent({15, 0, 15});
    ASSERT_TRUE(first->SetDestination({15, 0, -15}));
    ASSERT_TRUE(second->SetDestination({15, 0, 15}));
    ASSERT_TRUE(gone->SetDestination({-15, 0, 15}));
    ASSERT_TRUE(first->SetDestination({-15, 0, 5}));
    EXPECT_EQ(t.nav.pendingPaths(), 3u);
    t.scene.Destroy(&gone->gameObject());
    t.Frames(1);
    EXPECT_TRUE(first->hasPath());
    EXPECT_TRUE(second->pathPending());
    EXPECT_EQ(t.nav.pendingPaths(), 1u);
    t.Frames(30 * 10);
    EXPECT_LT(Town::Flat(first->gameObject().position(), {-15, 0, 5}), 0.2f);
    EXPECT_EQ(t.nav.pendingPaths(), 0u);
}

TEST(Navigation, NoSurfacesMeansNoMeshAndALogLine) {
    Scene scene;
    std::vector<std::string> errors;
    scene.log().SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    NavigationSystem& nav = NavigationSystem::Of(scene);
    EXPECT_FALSE(nav.BuildNavMesh());
    EXPECT_FALSE(nav.hasNavMesh());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no walkable surfaces"), std::string::npos);
}

}  // namespace
}  // namespace ls::test
