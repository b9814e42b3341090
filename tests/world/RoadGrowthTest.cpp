#include <set>
#include <utility>

#include "WorldTestKit.h"

namespace ls::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells RoadCells(const Map& m) {
    Cells out;
    for (int x = 0; x < m.width; ++x)
        for (int y = 0; y < m.height; ++y)
            if (m.chunkType[x][y] == 1) out.insert({x, y});
    return out;
}

int RoadNeighbourCount(const Map& m, int x, int y) {
    int n = 0;
    const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
    for (int i = 0; i < 4; ++i)
        if (m.Inside(nx[i], ny[i]) && m.chunkType[nx[i]][ny[i]] == 1) ++n;
    return n;
}

TEST(RoadGrowth, TurningWalkMakesTheTenMarkingsAndStopsNextToItself) {
    WorldKit kit;
    ScriptedDraws draws;  // every draw at its lower bound: start side 0, start column 1, every
                          // turn draw below 20 and every left-or-right draw below 50
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 8;
        g.map.height = 8;
        g.mapRoadIterations = 1;
        draws.Attach(g.draws);
    });
    const int h = 8;
    EXPECT_EQ(RoadCells(gen->map), (Cells{{1, h - 1}, {1, h - 2}, {1, h - 3}, {1, h - 4}, {1, h - 5}, {2, h - 5},
                                          {3, h - 5}, {3, h - 4}, {3, h - 3}, {2, h - 3}}));
    EXPECT_EQ(gen->map.roadChunkCount, 10);
    // Side, column, then one turn draw per marking and one left-or-right draw per turn: three
    // bends, and a fourth turn drawn on the last cell just before the walk stops.
    ASSERT_GE(draws.calls.size(), 17u);
    EXPECT_EQ(draws.calls[0].max, 4.0f);
    EXPECT_EQ(draws.calls[1].min, 1.0f);
    EXPECT_EQ(draws.calls[1].max, 6.0f);
    for (size_t i = 2; i < 16; ++i) EXPECT_EQ(draws.calls[i].max, 100.0f) << "draw " << i;
    EXPECT_NE(draws.calls[16].max, 100.0f) << "the road growth made more draws than its walk needs";
}

TEST(RoadGrowth, DrawsOf99NeverTurnAndOneWalkAlwaysStartsOnTheHighYEdge) {
    // With one walk the side draw is taken modulo 1, so even a drawn 3 gives the y = height - 1 edge.
    WorldKit kit;
    ScriptedDraws draws;
    draws.queue = {3, 4};
    draws.fallback = [](bool, float min, float max) { return max == 100.0f ? 99.0f : min; };
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 9;
        g.map.height = 12;
        g.mapRoadIterations = 1;
        draws.Attach(g.draws);
    });
    Cells column;
    for (int y = 0; y < 12; ++y) column.insert({4, y});
    EXPECT_EQ(RoadCells(gen->map), column);
    EXPECT_EQ(gen->map.roadChunkCount, 12);
}

TEST(RoadGrowth, SecondWalkFromTheSameStartRemarksTwoCellsAndStops) {
    WorldKit kit;
    ScriptedDraws draws;
    // Side 0 and column 2 for both walks; the first walk runs straight down to the far edge.
    draws.fallback = [](bool, float min, float max) { return max == 100.0f ? 99.0f : (max == 4.0f ? 0.0f : min); };
    draws.queue = {};
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 7;
        g.map.height = 7;
        g.mapRoadIterations = 2;
        g.map.roadChunkCount = 5;  // the level data's start value is kept and added to
        draws.Attach(g.draws);
    });
    Cells column;
    for (int y = 0; y < 7; ++y) column.insert({1, y});
    EXPECT_EQ(RoadCells(gen->map), column);
    EXPECT_EQ(gen->map.roadChunkCount, 5 + 7 + 2);
}

TEST(RoadGrowth, TurnDrawnOnTheLastInnerCellStillEndsTheWalkOnTheBorder) {
    // Straight down column 3; the turn drawn on (3, 1) takes effect after the walk has entered
    // the border cell (3, 0), where the walk ends instead of running along the edge.
    WorldKit kit;
    ScriptedDraws draws;
    draws.queue = {0, 3, 99, 99, 99, 99, 99, 99, 0, 0};
    draws.fallback = [](bool, float min, float max) { return max == 100.0f ? 99.0f : min; };
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 8;
        g.map.height = 8;
        g.mapRoadIterations = 1;
        draws.Attach(g.draws);
    });
    Cells column;
    for (int y = 0; y < 8; ++y) column.insert({3, y});
    EXPECT_EQ(RoadCells(gen->map), column);
    EXPECT_EQ(gen->map.roadChunkCount, 8);
}

TEST(RoadGrowth, StartSideDrawIsTakenModuloTheWalkCount) {
    struct Case {
        int walks;
        int drawn;
        Vec2 start;  // column or row drawn as 2
    };
    // 10 x 10 grid; the start draw is 2 in every case.
    const Case cases[] = {
        {2, 3, {9, 2}},  // 3 mod 2 = 1: the x = width - 1 edge, heading -x
        {3, 3, {2, 9}},  // 3 mod 3 = 0: the y = height - 1 edge
        {4, 2, {2, 0}},  // the y = 0 edge, heading +y
        {5, 3, {0, 2}},  // the x = 0 edge, heading +x
    };
    for (const Case& c : cases) {
        WorldKit kit;
        ScriptedDraws draws;
        bool first = true;
        draws.fallback = [&](bool, float min, float max) {
            if (min == 0.0f && max == 4.0f) {
                // Only the first walk is looked at; the others start somewhere harmless.
                const float v = first ? static_cast<float>(c.drawn) : 0.0f;
                first = false;
                return v;
            }
            if (max == 100.0f) return 99.0f;
            return min == 1.0f && max == 8.0f ? 2.0f : min;
        };
        auto* gen = kit.Generate([&](GameMapGenerator& g) {
            g.map.width = 10;
            g.map.height = 10;
            g.mapRoadIterations = c.walks;
            draws.Attach(g.draws);
        });
        const int sx = static_cast<int>(c.start.x), sy = static_cast<int>(c.start.y);
        EXPECT_EQ(gen->map.chunkType[sx][sy], 1) << c.walks << " walks, side draw " << c.drawn;
    }
}

TEST(RoadGrowth, NoWalksLeaveNoRoadAndKeepTheCount) {
    WorldKit kit;
    auto* gen = kit.Generate([&](GameMapGenerator& g) {
        g.map.width = 6;
        g.map.height = 6;
        g.mapRoadIterations = 0;
        g.map.roadChunkCount = 3;
    });
    EXPECT_TRUE(RoadCells(gen->map).empty());
    EXPECT_EQ(gen->map.roadChunkCount, 3);
}

// Runs one walk from a start the way the growth chooses it, and returns the cells it marked in order.
std::vector<std::pair<int, int>> OneWalk(GameMapGenerator& gen, Random& random) {
    const Map& m = gen.map;
    GameMapGenerator::Walk walk;
    switch (random.Range(0, 4)) {
        case 0: walk.curPos = Vec2(random.Range(1, m.width - 2), m.height - 1), walk.curDir = {0, -1}; break;
        case 1: walk.curPos = Vec2(m.width - 1, random.Range(1, m.height - 2)), walk.curDir = {-1, 0}; break;
        case 2: walk.curPos = Vec2(random.Range(1, m.width - 2), 0), walk.curDir = {0, 1}; break;
        default: walk.curPos = Vec2(0, random.Range(1, m.height - 2)), walk.curDir = {1, 0}; break;
    }
    walk.nextPos = walk.curPos + walk.curDir;
    // Each marking is followed by exactly one turn draw; collect the marked cells through it.
    std::vector<std::pair<int, int>> marked;
    const int before = gen.map.roadChunkCount;
    std::vector<std::vector<int32_t>> grid = gen.map.chunkType;
    gen.Step(walk);
    // Recover the path: the cells that changed, plus the re-entered one when it is counted twice.
    for (int x = 0; x < m.width; ++x)
        for (int y = 0; y < m.height; ++y)
            if (grid[x][y] == 0 && m.chunkType[x][y] == 1) marked.push_back({x, y});
    EXPECT_LE(static_cast<int>(marked.size()), gen.map.roadChunkCount - before);
    EXPECT_GE(static_cast<int>(marked.size()) + 2, gen.map.roadChunkCount - before);
    return marked;
}

TEST(RoadGrowth, NetworkPropertiesHoldOverManySeeds) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        WorldKit kit;
        kit.scene.random().Seed(seed);
        Random sizes(seed * 7919);
        auto* gen = kit.Generate([&](GameMapGenerator& g) {
            g.map.width = sizes.Range(4, 40);
            g.map.height = sizes.Range(4, 40);
            g.mapRoadIterations = sizes.Range(1, 12);
        });
        const Map& m = gen->map;
        for (int x = 1; x < m.width - 1; ++x)
            for (int y = 1; y < m.height - 1; ++y)
                if (m.chunkType[x][y] == 1) {
                    ASSERT_GE(RoadNeighbourCount(m, x, y), 2) << "seed " << seed << " cell " << x << "," << y;
                }
        // The corners can only be reached along the border.
        EXPECT_EQ(m.chunkType[0][0] + m.chunkType[m.width - 1][0] + m.chunkType[0][m.height - 1] +
                      m.chunkType[m.width - 1][m.height - 1], 0) << "seed " << seed;

        // Walk by walk on the same grid: no walk marks two neighbouring border cells.
        Random walks(seed);
        for (int i = 0; i < 8; ++i) {
            auto path = OneWalk(*gen, walks);
            for (auto& a : path)
                for (auto& b : path) {
                    const bool adjacent = std::abs(a.first - b.first) + std::abs(a.second - b.second) == 1;
                    if (adjacent && m.IsBorder(a.first, a.second) && m.IsBorder(b.first, b.second))
                        ADD_FAILURE() << "seed " << seed << ": a walk ran along the border at " << a.first << "," << a.second;
                }
        }
    }
}

}  // namespace
}  // namespace ls::test
