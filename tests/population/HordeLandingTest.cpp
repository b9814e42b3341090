// Where the start's horde lands: the road point nearest the map's south edge that keeps clear of
// the civilians, on a hand-made grid of roads. The generator builds an empty map at its creation
// and is given the grid afterwards; no frame runs, so only the anchor's Start, called here, acts.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "runtime/scene/Scene.h"
#include "world/ChunkSet.h"
#include "world/GameMapGenerator.h"
#include "world/MapEdgeAnchor.h"

namespace ls::test {
namespace {

// A 7 x 7 map (cells of 10 units, centre cell at the origin) whose inner row y = 1 (z = -20) and
// column x = 3 (x = 0) are roads.
struct Landing {
    Scene s;
    GameMapGenerator* gen = nullptr;
    MapEdgeAnchor* anchor = nullptr;

    Landing() {
        // An empty map has nothing to walk on; the generator says so, and that is not the point here.
        s.log().SetSink([](LogLevel, const std::string&) {});
        {
            Scene::Construction scope(s);
            gen = s.CreateObject("Generator")->AddComponent<GameMapGenerator>();
            gen->debugMode = true;
            gen->chunkSets.emplace_back();
            anchor = s.CreateObject("Horde")->AddComponent<MapEdgeAnchor>();
        }
        gen->chunkSize = 10.0f;
        gen->map.width = gen->map.height = 7;
        gen->map.chunkType.assign(7, std::vector<int32_t>(7, 0));
        for (int i = 1; i < 6; ++i) gen->map.chunkType[i][1] = gen->map.chunkType[3][i] = 1;
        anchor->OnRoad = true;
        anchor->ClearOfTag = "Human";
        anchor->ClearSpread = 1.0f;
    }
    void Civilian(float x, float z) {
        GameObject* c = s.CreateObject("Civilian");
        c->SetTag("Human");
        c->SetPosition(Vec3(x, 0.0f, z));
    }
    Vec3 Land(float radius) {
        anchor->ClearRadius = radius;
        anchor->Start();
        return anchor->gameObject().position();
    }
};

TEST(HordeLanding, NearestClearRoadPointAndTheClearestWhenNoneIs) {
    {
        // Without civilians: the road point nearest the middle of the south border, (0, -30): on
        // the junction, its south edge less the spread (the grid's points lie half a step off).
        Landing l;
        const Vec3 at = l.Land(6.0f);
        EXPECT_NEAR(std::abs(at.x), 0.5f, 1e-4f);
        EXPECT_NEAR(at.z, -23.5f, 1e-4f);
    }
    {
        // Civilians on the junction push it along the row to where it is 6 units from them all,
        // never past the row's edges (spread 1: z within [-24, -16]).
        Landing l;
        l.Civilian(0.0f, -20.0f);
        l.Civilian(1.5f, -22.0f);
        const Vec3 at = l.Land(6.0f);
        EXPECT_GE(glm::distance(Vec2(at.x, at.z), Vec2(0.0f, -20.0f)), 6.0f);
        EXPECT_GE(glm::distance(Vec2(at.x, at.z), Vec2(1.5f, -22.0f)), 6.0f);
        EXPECT_LE(std::abs(at.x), 8.0f) << "the nearest clear point, not any clear point";
        EXPECT_GE(at.z, -24.0f);
        EXPECT_LE(at.z, -16.0f);
    }
    {
        // A civilian on every road cell and a radius no point meets: the point farthest from them.
        Landing l;
        for (int i = 1; i < 6; ++i) {
            l.Civilian(10.0f * static_cast<float>(i - 3), -20.0f);
            if (i != 1) l.Civilian(0.0f, 10.0f * static_cast<float>(i - 3));
        }
        const Vec3 at = l.Land(50.0f);
        float nearest = 1e9f;
        for (GameObject* c : l.s.FindWithTag("Human")) nearest = std::min(nearest, glm::distance(c->position(), at));
        EXPECT_GT(nearest, 5.0f) << at.x << ", " << at.z;
    }
}

}  // namespace
}  // namespace ls::test
