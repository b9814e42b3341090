/*
 * Checks the map generator from its random draws to the objects it leaves in the scene. WorldKit
 * supplies the scene, controller and templates, and its Generate runs the generator after a
 * callback has set the fields. ScriptedDraws replaces chance with chosen answers and logs the
 * range of each draw, which makes whole maps predictable; one test uses real seeds instead. The
 * tests then compare chunks, civilians and spawners by name, position and yaw, and often rely on
 * the order of creation, which follows a scan with x outside and y inside.
 */
#include <unistd.h>

#include <map>
#include <utility>

#include "WorldTestKit.h"
#include "runtime/store/SettingsStore.h"

namespace ls::test {
namespace {

// The chunk created on each cell, found by its position.
std::map<std::pair<int, int>, GameObject*> ChunksByCell(const WorldKit& kit, const GameMapGenerator& gen) {
    std::map<std::pair<int, int>, GameObject*> out;
    for (GameObject* o : kit.scene.AllObjects()) {
        const std::string& n = o->name();
        // Keeps the chunks only: names starting with "block" or "road", or exactly "border".
        // Civilians, spawners and the like are skipped.
        if (n.rfind("block", 0) != 0 && n.rfind("road", 0) != 0 && n != "border") continue;
        // The inverse of CellCentre: for a width of 9 and cells of 10, x = -40 gives -4 + 4 = cell
        // 0. Rounding to the nearest absorbs float error, and the half must stay an integer
        // division to match.
        const int x = static_cast<int>(std::lround(o->position().x / gen.chunkSize)) + gen.map.width / 2;
        const int y = static_cast<int>(std::lround(o->position().z / gen.chunkSize)) + gen.map.height / 2;
        // Checked before the assignment, which would otherwise silently replace the first chunk.
        EXPECT_EQ(out.count({x, y}), 0u) << "two chunks on " << x << "," << y;
        out[{x, y}] = o;
    }
    return out;
}

// The 6 x 6 map whose only road is the column x = 2 (one walk straight down from (2, 5)).
struct SixBySix {
    WorldKit kit;
    ScriptedDraws draws;
    GameMapGenerator* gen = nullptr;
    SixBySix() {
        // Answers the first two draws, the side the walk starts from and its column; everything
        // later goes to the fallback.
        draws.queue = {0, 2};
        draws.fallback = [](bool real, float min, float max) {
            if (real) return max;               // civilians at the far corner of their spread
            if (max == 100.0f) return 99.0f;    // no turns
            if (max == 3.0f && min == 0.0f) return 1.0f;  // second block; straights turned by 180
            return min;
        };
        // A value the generator would not produce, so the goal checked later must have been
        // written by it.
        kit.controller->HumanSaveGoal = -1;
        kit.walkableChunks = true;
        gen = kit.Generate([&](GameMapGenerator& g) {
            g.map.width = 6;
            g.map.height = 6;
            g.mapRoadIterations = 1;
            // Shared over the six road cells this gives two civilians per cell.
            g.humansValue = 12;
            draws.Attach(g.draws);
        });
    }
};

TEST(MapAssembly, SixBySixWithOneStraightColumn) {
    SixBySix s;
    const GameMapGenerator& gen = *s.gen;
    // All six cells of the column count as road, including its two ends on the border.
    EXPECT_EQ(gen.map.roadChunkCount, 6);
    EXPECT_EQ(gen.map.humansPerChunk, 2);
    // 2 x (6 + 6) - 8, the same formula that the stored settings test spells out.
    EXPECT_EQ(s.kit.controller->HumanSaveGoal, 16);

    auto chunks = ChunksByCell(s.kit, gen);
    ASSERT_EQ(chunks.size(), 36u);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
            // Indexing adds a null entry for a missing cell, so the null check has to come before
            // any use.
            GameObject* c = chunks[{x, y}];
            ASSERT_NE(c, nullptr) << x << "," << y;
            EXPECT_TRUE(gen.map.chunkIsPlaced[x][y]);
            // The border comes first: the road's ends at (2, 0) and (2, 5) get a border chunk, not
            // a road piece.
            if (gen.map.IsBorder(x, y)) {
                EXPECT_EQ(c->name(), "border") << x << "," << y;
                EXPECT_NEAR(YawOf(*c), 0.0f, 0.01f);
            } else if (x == 2) {
                EXPECT_EQ(c->name(), "roadI") << y;
                EXPECT_NEAR(YawOf(*c), 270.0f, 0.01f) << y;  // 90 + 180 x 1
            } else {
                EXPECT_EQ(c->name(), "block1") << x << "," << y;
                // Facing the road on its one side; column 4 sees none and draws 0 of its four.
                const float want = x == 1 ? 90.0f : (x == 3 ? 270.0f : 0.0f);
                EXPECT_NEAR(YawOf(*c), want, 0.01f) << x << "," << y;
            }
        }

    auto humans = s.kit.Named("human");
    // Two on each of the four road cells inside the border; the two ends on the border get none.
    ASSERT_EQ(humans.size(), 8u);
    // Two per road cell, each at +chunkSize / 4 in x and z from its cell's centre (the draws here).
    for (int y = 1; y <= 4; ++y) {
        const Vec3 want = gen.CellCentre(2, y) + Vec3(2.5f, 0.0f, 2.5f);
        // Civilians are listed in creation order, so the pair for y sits at 2 * (y - 1): 0 and 1
        // for y = 1, 6 and 7 for y = 4.
        EXPECT_NEAR(glm::length(humans[2 * (y - 1)]->position() - want), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(humans[2 * (y - 1) + 1]->position() - want), 0.0f, 1e-4f);
    }

    auto spawners = s.kit.Named("spawner");
    ASSERT_EQ(spawners.size(), 2u);
    // The road meets the inner ring at y = 1 and y = 4; each spawner is moved a third of a cell,
    // 10 / 3, towards the nearer border.
    EXPECT_NEAR(glm::length(spawners[0]->position() - (gen.CellCentre(2, 1) + Vec3(0, 0, -10.0f / 3))), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(spawners[1]->position() - (gen.CellCentre(2, 4) + Vec3(0, 0, 10.0f / 3))), 0.0f, 1e-4f);
    EXPECT_NEAR(YawOf(*spawners[0]), 90.0f, 0.01f);
    EXPECT_EQ(gen.zombieSpawnersCurrent, 2);
    EXPECT_TRUE(s.kit.errors.empty()) << s.kit.errors.front();
}

// Pins the order and range of the draws, since a seed gives the same map only while both stay the
// same.
TEST(MapAssembly, SixBySixDrawsComeInScanOrder) {
    SixBySix s;
    // After the growth (side, column, six turn draws): column 1's four blocks draw only their
    // template (their yaw is fixed), column 2's road cells their piece, yaw and two civilians,
    // column 3 like column 1, and column 4 a template and a random quarter turn each.
    std::vector<std::pair<float, float>> want;
    auto i = [&](float a, float b) { want.push_back({a, b}); };
    i(0, 4), i(1, 4);
    for (int k = 0; k < 6; ++k) i(0, 100);
    for (int k = 0; k < 4; ++k) i(0, 3);
    for (int k = 0; k < 4; ++k) {
        i(0, 1), i(0, 3);
        // Each civilian takes two offsets within a quarter of a cell and then a yaw. The comma
        // operator runs left to right, so the list keeps this order.
        for (int h = 0; h < 2; ++h) i(-2.5f, 2.5f), i(-2.5f, 2.5f), i(0, 360);
    }
    for (int k = 0; k < 4; ++k) i(0, 3);
    for (int k = 0; k < 4; ++k) i(0, 3), i(0, 4);
    // 56 draws: 8 for the growth, 4 for column 1, 32 for the road cells, 4 for column 3 and 8 for
    // column 4. A different count stops the test before the loop could run past the end.
    ASSERT_EQ(s.draws.calls.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(s.draws.calls[k].min, want[k].first) << "draw " << k;
        EXPECT_EQ(s.draws.calls[k].max, want[k].second) << "draw " << k;
    }
}

TEST(MapAssembly, CellCentresForOddAndEvenSizes) {
    WorldKit kit;
    auto* gen = kit.Generate([](GameMapGenerator& g) { g.debugMode = true; });
    // The map is already built; from here the fields are overwritten only to feed CellCentre,
    // which works from their current values.
    gen->chunkSize = 10.0f;
    gen->map.width = 9;
    gen->map.height = 7;
    // 9 / 2 and 7 / 2 round down to 4 and 3, so an odd size has its middle cell on the origin and
    // reaches equally far both ways.
    EXPECT_EQ(gen->CellCentre(4, 3), Vec3(0, 0, 0));
    EXPECT_EQ(gen->CellCentre(0, 0), Vec3(-40, 0, -30));
    EXPECT_EQ(gen->CellCentre(8, 6), Vec3(40, 0, 30));
    gen->map.width = 10;
    gen->map.height = 4;
    // An even size has no middle cell: cell 5 of 10 sits on the origin, and the map reaches from
    // -50 to 40, one cell further on the negative side.
    EXPECT_EQ(gen->CellCentre(5, 2), Vec3(0, 0, 0));
    EXPECT_EQ(gen->CellCentre(0, 0), Vec3(-50, 0, -20));
    EXPECT_EQ(gen->CellCentre(9, 3), Vec3(40, 0, 10));
}

TEST(MapAssembly, SpawnerOffsetsAtTheInnerRingAndItsCorners) {
    WorldKit kit;
    auto* gen = kit.Generate([](GameMapGenerator& g) {
        g.debugMode = true;
        g.map.width = 8;
        g.map.height = 8;
    });
    // Makes the third of a cell a whole 3 units.
    gen->chunkSize = 9.0f;
    gen->zombieSpawnersMax = 100;
    struct Case {
        int x, y;
        Vec3 offset;
    };
    // The first row holds one cell from each side, pushed outwards. The second holds the corners,
    // where two sides compete: the results match testing x = 1, y = 1, x = 6, y = 6 in turn with
    // the last match winning, so (1, 1) goes by y and (6, 1) by x.
    const Case cases[] = {
        {1, 3, {-3, 0, 0}}, {4, 1, {0, 0, -3}}, {6, 3, {3, 0, 0}}, {4, 6, {0, 0, 3}},
        {1, 1, {0, 0, -3}}, {1, 6, {0, 0, 3}},  {6, 6, {0, 0, 3}}, {6, 1, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        GameObject* s = gen->CreateZombieSpawner(Vec2(c.x, c.y));
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(glm::length(s->position() - (gen->CellCentre(c.x, c.y) + c.offset)), 0.0f, 1e-4f) << c.x << "," << c.y;
    }
    EXPECT_EQ(gen->zombieSpawnersCurrent, 8);
    // The limit now equals the count, so the next request must return null and leave the count
    // unchanged.
    gen->zombieSpawnersMax = 8;
    EXPECT_EQ(gen->CreateZombieSpawner(Vec2(1, 2)), nullptr);
    EXPECT_EQ(gen->zombieSpawnersCurrent, 8);
}

TEST(MapAssembly, SpawnersTakeTheFirstInnerRingRoadCellsInScanOrderUpToTheLimit) {
    // No spawners at all, a limit that is easily reached, and a larger one; the expected list is
    // cut off the same way.
    for (int limit : {0, 3, 10}) {
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            WorldKit kit;
            kit.scene.random().Seed(seed);
            auto* gen = kit.Generate([&](GameMapGenerator& g) {
                g.map.width = 16;
                g.map.height = 16;
                g.mapRoadIterations = 12;
                g.zombieSpawnersMax = limit;
            });
            std::vector<Vec3> want;
            for (int x = 0; x < 16; ++x)
                for (int y = 0; y < 16; ++y)
                    if (gen->map.IsInnerRing(x, y) && gen->map.chunkType[x][y] == 1 && static_cast<int>(want.size()) < limit)
                        want.push_back(gen->CellCentre(x, y));
            auto spawners = kit.Named("spawner");
            ASSERT_EQ(spawners.size(), want.size()) << "limit " << limit << " seed " << seed;
            EXPECT_EQ(gen->zombieSpawnersCurrent, static_cast<int>(want.size()));
            for (size_t k = 0; k < want.size(); ++k) {
                // Only the distance is checked here; which way a spawner moves is covered by the
                // offsets test above.
                const Vec3 d = spawners[k]->position() - want[k];
                EXPECT_NEAR(glm::length(d), 10.0f / 3, 1e-4f) << "a third of a cell from its cell's centre";
            }
        }
    }
}

TEST(MapAssembly, NoRoadsGiveRandomBlocksOneCivilianPerCellAndNothingElse) {
    WorldKit kit;
    ScriptedDraws draws;
    int quarter = 0;
    // A draw with upper bound 4 is a block's quarter turn here, so the counter gives the blocks 0,
    // 1, 2, 3, 0 and so on, and block k ends up at 90 x (k % 4).
    draws.fallback = [&](bool, float min, float max) { return max == 4.0f ? static_cast<float>(quarter++ % 4) : min; };
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 5;
        g.map.height = 5;
        g.humansValue = 50;
        draws.Attach(g.draws);
    });
    // With no road cells to share the 50 among, the count per cell is still 1, but nobody is
    // placed because civilians stand on road cells only.
    EXPECT_EQ(gen->map.humansPerChunk, 1);
    EXPECT_TRUE(kit.Named("human").empty());
    EXPECT_TRUE(kit.Named("spawner").empty());
    auto blocks = kit.Named("block");
    // The 3 x 3 cells inside the border of a 5 x 5 map.
    ASSERT_EQ(blocks.size(), 9u);
    for (size_t k = 0; k < blocks.size(); ++k) EXPECT_NEAR(YawOf(*blocks[k]), 90.0f * static_cast<float>(k % 4), 0.01f);
}

TEST(MapAssembly, CivilianCountPerRoadCell) {
    // 100 over the 6 markings of a straight column give 16; 0 still gives 1; 5 give 1.
    for (auto [value, perCell] : {std::pair{100, 16}, {0, 1}, {5, 1}}) {
        WorldKit kit;
        ScriptedDraws draws;
        draws.queue = {0, 2};
        draws.fallback = [](bool, float min, float max) { return max == 100.0f ? 99.0f : min; };
        auto* gen = kit.Generate([&](GameMapGenerator& g) {
            g.map.width = 6;
            g.map.height = 6;
            g.mapRoadIterations = 1;
            g.humansValue = value;
            draws.Attach(g.draws);
        });
        EXPECT_EQ(gen->map.humansPerChunk, perCell);
        // Four road cells lie inside the border, so 100 places 64 civilians and the other two
        // values 4.
        EXPECT_EQ(kit.Named("human").size(), static_cast<size_t>(4 * perCell));
    }
}

TEST(MapAssembly, StoredSettingsReplaceTheLevelDataUnlessInDebugMode) {
    // The process id keeps test processes that run at the same time off each other's file, and the
    // removal below clears a file left by an earlier run.
    const std::string path = ::testing::TempDir() + "world_settings_" + std::to_string(::getpid()) + ".db";
    std::remove(path.c_str());
    SettingsStore store(path);
    store.SetInt("gen_MapSizeWidth", 7);
    store.SetInt("gen_MapSizeHeight", 9);
    store.SetInt("gen_MapRoadIterations", 0);
    store.SetInt("gen_CurentChunkSet", 0);
    store.SetInt("gen_HumansValue", 33);
    store.SetInt("gen_ZombiesValue", 44);
    store.SetInt("gen_ZombiesSpawnerCount", 2);
    // Both passes read the same store, so any difference comes from debugMode alone.
    for (bool debug : {false, true}) {
        WorldKit kit;
        kit.scene.SetStore(&store);
        kit.controller->HumanSaveGoal = -1;
        auto* gen = kit.Generate([&](GameMapGenerator& g) {
            g.debugMode = debug;
            g.map.width = 5;
            g.map.height = 6;
            g.mapRoadIterations = 0;
            g.humansValue = 1;
        });
        EXPECT_EQ(gen->map.width, debug ? 5 : 7);
        EXPECT_EQ(gen->map.height, debug ? 6 : 9);
        EXPECT_EQ(gen->humansValue, debug ? 1 : 33);
        // The callback sets neither this nor the spawner limit, so the debug pass shows the
        // generator's own initial values, 0 and 10.
        EXPECT_EQ(gen->zombiesValue, debug ? 0 : 44);
        EXPECT_EQ(gen->zombieSpawnersMax, debug ? 10 : 2);
        // In debug mode the goal keeps its -1; otherwise it is 2 x 16 - 8 = 24.
        EXPECT_EQ(kit.controller->HumanSaveGoal, debug ? -1 : 2 * (7 + 9) - 8);
        EXPECT_EQ(gen->gameController.get(), kit.controller);
        // One chunk per cell plus two other objects: 65 for 7 x 9 and 32 for 5 x 6. With no road
        // there are no civilians or spawners to add.
        EXPECT_EQ(kit.scene.objectCount(), static_cast<size_t>(2 + gen->map.width * gen->map.height));
    }
    std::remove(path.c_str());
}

TEST(MapAssembly, BadChunkSetIndexIsReportedNotACrash) {
    WorldKit kit;
    auto* gen = kit.Generate([](GameMapGenerator& g) {
        g.map.width = 5;
        g.map.height = 5;
        g.currentChunkSet = 3;
    });
    EXPECT_FALSE(kit.errors.empty());
    EXPECT_NE(kit.errors.front().find("currentChunkSet 3"), std::string::npos) << kit.errors.front();
    // Not even the border is built once the index has been rejected.
    EXPECT_TRUE(kit.Named("border").empty());
    (void)gen;
}

}  // namespace
}  // namespace ls::test
