#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ls {

// The wall segments round the agents that steer, in one block: a run of exactly as many
// segments (six floats each) as an agent has walls near it, none for one out in the open. A
// fixed room of eight segments each was most of what the crowd held per agent, while nine in
// ten of those agents stand in the open street with no wall in reach.
//
// Runs change size on the worker threads (while the crowd senses its walls), so taking a run
// and writing into it are done under one lock; reading them (avoidance) comes in a later stage,
// when nothing takes runs. A run given back waits for the next agent with as many walls; the
// block grows (by half again) only when more walls are held at once than ever before and than
// the room the crowd reserves as its steering agents join.
class WallStore {
public:
    static constexpr int kMaxRun = 8;  // segments
    static constexpr uint32_t kNone = 0xffffffffu;

    WallStore();
    // Gives back every run.
    void Clear();
    // Room for `segments` segments in all, taken while no stage runs, so the block seldom grows
    // while the crowd senses its walls.
    void Reserve(size_t segments);
    // Makes (at, room) a run of `count` segments holding segs (6 floats each), giving back the
    // one it had when of another size. An empty run is kNone. Safe on any thread at once.
    void Write(uint32_t& at, uint8_t& room, const float* segs, int count);
    // Gives the run back; at is then kNone.
    void Release(uint32_t& at, uint8_t& room);
    const float* Segment(uint32_t at, int k) const { return &store_[static_cast<size_t>(at) + static_cast<size_t>(k) * 6]; }
    size_t bytes() const { return store_.capacity() * sizeof(float); }

private:
    void ReleaseLocked(uint32_t& at, uint8_t& room);

    std::mutex mutex_;
    std::vector<float> store_;
    // The runs given back, by size: each run's first float holds (bit for bit) where the next
    // one starts, so giving a run back never allocates.
    uint32_t free_[kMaxRun + 1];
};

}  // namespace ls
