// The crowd's neighbour search reads the cells nearest first and stops early; it must find
// exactly the agents, in exactly the order, that reading every cell in range finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/navigation/CrowdGrid.h"

namespace ls {
namespace {

struct Crowd {
    std::vector<float> pos;          // 3 per slot
    std::vector<float> halfHeight;   // negative: a free slot
};

struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
};

// Every slot in range, nearest first, two as near in grid order: what a read of every cell gives.
std::vector<int> AllInRange(const Crowd& c, const CrowdGrid& grid, int self, float range, int maxFound) {
    std::vector<int> place(c.halfHeight.size(), -1);
    const auto order = grid.order();
    for (size_t k = 0; k < order.size(); ++k) place[static_cast<size_t>(order[k])] = static_cast<int>(k);
    const float* p = &c.pos[static_cast<size_t>(self) * 3];
    const float hh = c.halfHeight[static_cast<size_t>(self)];
    struct Found {
        float d;
        int place, slot;
    };
    std::vector<Found> found;
    for (size_t j = 0; j < c.halfHeight.size(); ++j) {
        if (c.halfHeight[j] < 0.0f || static_cast<int>(j) == self) continue;
        const float* q = &c.pos[j * 3];
        const float dx = p[0] - q[0], dz = p[2] - q[2];
        const float d = dx * dx + dz * dz;
        if (d > range * range || std::fabs(p[1] - q[1]) >= hh + c.halfHeight[j]) continue;
        found.push_back({d, place[j], static_cast<int>(j)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.d != b.d ? a.d < b.d : a.place < b.place; });
    std::vector<int> slots;
    for (size_t k = 0; k < found.size() && static_cast<int>(k) < maxFound; ++k) slots.push_back(found[k].slot);
    return slots;
}

// A dense crowd at random places: some on roofs above the street, some standing exactly on
// another, some slots free.
Crowd Scattered(int n, float side, float offset, uint64_t seed) {
    Crowd c;
    Lcg rng{seed};
    for (int i = 0; i < n; ++i) {
        float x = offset + rng.Next() * side, z = offset + rng.Next() * side;
        if (i % 17 == 5) {  // on top of the one before
            x = c.pos[c.pos.size() - 3];
            z = c.pos[c.pos.size() - 1];
        }
        const float y = i % 11 == 0 ? 9.0f : 0.1f * rng.Next();
        c.pos.insert(c.pos.end(), {x, y, z});
        c.halfHeight.push_back(i % 23 == 7 ? -1.0f : 0.9f);
    }
    return c;
}

// Agents on a lattice, several on each point: neighbours at exactly the same distance everywhere.
Crowd Lattice(int side, float spacing) {
    Crowd c;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            for (int k = 0; k < 1 + (x + z) % 3; ++k) {
                c.pos.insert(c.pos.end(), {0.25f + static_cast<float>(x) * spacing, 0.0f, 0.25f + static_cast<float>(z) * spacing});
                c.halfHeight.push_back(0.9f);
            }
    return c;
}

TEST(CrowdGrid, TheNearestFirstSearchFindsWhatReadingEveryCellFinds) {
    struct Case {
        std::string name;
        Crowd crowd;
        float expectCellAtLeast;
    };
    const Case cases[] = {
        {"a dense front line", Scattered(3000, 30.0f, 0.0f, 7), 1.0f},
        {"sparse", Scattered(400, 60.0f, -20.0f, 8), 1.0f},
        {"far from the origin", Scattered(2000, 25.0f, 4000.0f, 9), 1.0f},
        {"spread so wide the cells grow", Scattered(1500, 3000.0f, 0.0f, 10), 2.0f},
        {"ties on a lattice", Lattice(24, 0.5f), 1.0f},
        {"ties on cell corners", Lattice(16, 1.0f), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrowdGrid grid;
        grid.Build(c.crowd.halfHeight.size(), c.crowd.pos.data(), [&](size_t i) { return c.crowd.halfHeight[i]; });
        EXPECT_GE(grid.cellSize(), c.expectCellAtLeast);
        // Cell by cell, row by row, and by slot within a cell: which of two as near comes first
        // rests on it, and so does the crowd walking the same whatever the threads.
        {
            float minX = INFINITY, minZ = INFINITY;
            for (size_t i = 0; i < c.crowd.halfHeight.size(); ++i)
                if (c.crowd.halfHeight[i] >= 0.0f) {
                    minX = std::min(minX, c.crowd.pos[i * 3]);
                    minZ = std::min(minZ, c.crowd.pos[i * 3 + 2]);
                }
            auto key = [&](int slot) {
                const float* q = &c.crowd.pos[static_cast<size_t>(slot) * 3];
                const auto cx = static_cast<int64_t>((q[0] - minX) / grid.cellSize());
                const auto cz = static_cast<int64_t>((q[2] - minZ) / grid.cellSize());
                return std::tuple(cz, cx, slot);
            };
            const auto order = grid.order();
            const auto live = std::count_if(c.crowd.halfHeight.begin(), c.crowd.halfHeight.end(), [](float h) { return h >= 0.0f; });
            ASSERT_EQ(static_cast<std::ptrdiff_t>(order.size()), live);
            for (size_t k = 1; k < order.size(); ++k) ASSERT_LT(key(order[k - 1]), key(order[k])) << "at " << k;
        }
        int checked = 0;
        for (size_t i = 0; i < c.crowd.halfHeight.size(); ++i) {
            if (c.crowd.halfHeight[i] < 0.0f) continue;
            for (float range : {0.3f, 1.2f, 3.2f, 9.0f}) {
                const std::vector<int> all = AllInRange(c.crowd, grid, static_cast<int>(i), range, CrowdGrid::kMaxFound);
                for (int maxFound : {1, 6, CrowdGrid::kMaxFound}) {
                    int got[CrowdGrid::kMaxFound];
                    const int n = grid.Nearest(&c.crowd.pos[i * 3], range, c.crowd.halfHeight[i], static_cast<int>(i), maxFound, got);
                    const std::vector<int> want(all.begin(), all.begin() + std::min<int>(maxFound, static_cast<int>(all.size())));
                    ASSERT_EQ(std::vector<int>(got, got + n), want) << "slot " << i << " range " << range << " up to " << maxFound;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(CrowdGrid, AnEmptyGridOrOneAgentAloneFindsNobody) {
    CrowdGrid grid;
    int got[CrowdGrid::kMaxFound];
    const float p[3] = {1, 0, 1};
    EXPECT_EQ(grid.Nearest(p, 5.0f, 0.9f, -1, 6, got), 0);
    grid.Build(0, nullptr, [](size_t) { return 0.9f; });
    EXPECT_EQ(grid.Nearest(p, 5.0f, 0.9f, -1, 6, got), 0);
    const std::vector<float> one{1, 0, 1};
    grid.Build(1, one.data(), [](size_t) { return 0.9f; });
    EXPECT_EQ(grid.Nearest(p, 5.0f, 0.9f, 0, 6, got), 0);
    ASSERT_EQ(grid.Nearest(p, 5.0f, 0.9f, -1, 6, got), 1);
    EXPECT_EQ(got[0], 0);
}

}  // namespace
}  // namespace ls
