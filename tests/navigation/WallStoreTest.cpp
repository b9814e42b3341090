#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "runtime/navigation/WallStore.h"

namespace ls::test {
namespace {

struct Held {
    uint32_t at = WallStore::kNone;
    uint8_t count = 0;
    std::vector<float> segs;
};

void ExpectHolds(const WallStore& store, const Held& h) {
    ASSERT_EQ(h.count * 6u, h.segs.size());
    if (h.count == 0) {
        EXPECT_EQ(h.at, WallStore::kNone);
    }
    for (int k = 0; k < h.count; ++k)
        for (int f = 0; f < 6; ++f) ASSERT_EQ(store.Segment(h.at, k)[f], h.segs[static_cast<size_t>(k * 6 + f)]) << k;
}

// Agents' walls written over and over with any number of segments (none, the most, more than
// the most) and given back, on four threads at once as the crowd's workers do: every agent
// reads back exactly its own, whichever runs were reused and however the block grew.
TEST(WallStore, WallsWrittenOnManyThreadsReadBackAsWritten) {
    WallStore store;
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<Held> held(kThreads * kPerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<uint32_t>(t) + 1);
            float next = static_cast<float>(t) * 1e6f;
            for (int op = 0; op < 5000; ++op) {
                Held& h = held[static_cast<size_t>(t * kPerThread) + rng() % kPerThread];
                if (rng() % 5 == 0) {
                    store.Release(h.at, h.count);
                    h.segs.clear();
                    continue;
                }
                const int count = static_cast<int>(rng() % 11);  // 9 and 10: more than a run holds
                std::vector<float> segs(static_cast<size_t>(count) * 6);
                for (float& f : segs) f = next++;
                store.Write(h.at, h.count, segs.data(), count);
                segs.resize(std::min<size_t>(segs.size(), WallStore::kMaxRun * 6u));
                h.segs = segs;
            }
        });
    for (std::thread& t : threads) t.join();
    for (const Held& h : held) {
        ExpectHolds(store, h);
        if (testing::Test::HasFatalFailure()) return;
    }
    // Given back and taken again, nothing new is needed.
    const size_t grown = store.bytes();
    for (Held& h : held) {
        const std::vector<float> segs(h.segs);
        store.Release(h.at, h.count);
        store.Write(h.at, h.count, segs.data(), static_cast<int>(segs.size() / 6));
    }
    EXPECT_EQ(store.bytes(), grown);
    for (const Held& h : held) ExpectHolds(store, h);
}

}  // namespace
}  // namespace ls::test
