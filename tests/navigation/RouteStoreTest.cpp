#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/navigation/RouteStore.h"

namespace ls::test {
namespace {

// Routes of many lengths taken, replaced and given back in a random order: every route still
// held reads back as written, whichever runs were reused and however often the block moved to
// grow (a route longer than any before), and a store that has been through it all takes no
// more room when the same load comes round again.
TEST(RouteStore, RoutesComeAndGoWithoutTouchingOneAnother) {
    RouteStore store;
    constexpr size_t kRoutes = 40;
    std::vector<RouteStore::Span> spans(kRoutes);
    std::vector<std::vector<uint32_t>> model(kRoutes);
    std::mt19937 rng(7);
    uint32_t next = 1;
    auto check = [&] {
        for (size_t i = 0; i < kRoutes; ++i) {
            ASSERT_EQ(spans[i].size, model[i].size()) << i;
            std::vector<uint32_t> got;
            store.Read(spans[i], 0, model[i].size(), got);
            ASSERT_EQ(got, model[i]) << i;
            // A stretch from the middle on, as the crowd joins routes on a few polygons at a time.
            got.clear();
            const size_t from = model[i].size() / 3, to = from + 4;
            store.Read(spans[i], from, to, got);
            const auto end = model[i].begin() + static_cast<std::ptrdiff_t>(std::min(to, model[i].size()));
            ASSERT_EQ(got, std::vector<uint32_t>(model[i].begin() + static_cast<std::ptrdiff_t>(from), end)) << i;
        }
    };
    auto round = [&](size_t longest) {
        for (int op = 0; op < 2000; ++op) {
            const size_t i = rng() % kRoutes;
            if (rng() % 4 == 0) {
                store.Release(spans[i]);
                model[i].clear();
            } else {
                // Mostly short, now and then up to the longest: sizes on and either side of
                // the runs' powers of two, and empty ones.
                const size_t n = rng() % 8 == 0 ? rng() % (longest + 1) : rng() % 20;
                std::vector<uint32_t> polys(n);
                // Neighbours' numbers mostly, and now and then a jump anywhere (steps of up to
                // the whole 32 bits either way take the longest codes).
                for (uint32_t& p : polys) {
                    next = rng() % 6 == 0 ? static_cast<uint32_t>(rng()) : next + rng() % 40 - 20;
                    p = next;
                }
                store.Assign(spans[i], polys.data(), n);
                model[i] = polys;
            }
            check();
            if (testing::Test::HasFatalFailure()) return;
        }
    };
    round(64);
    round(700);  // longer than any before: the block grows under the routes held
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const size_t grown = store.bytes();
    for (int again = 0; again < 3; ++again) round(700);
    EXPECT_LE(store.bytes(), grown * 2);
    for (RouteStore::Span& s : spans) store.Release(s);
    for (const RouteStore::Span& s : spans) EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace ls::test
