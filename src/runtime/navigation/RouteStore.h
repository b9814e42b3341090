#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ls {

// The polygons of every agent's route still to come, in one block of memory. A vector per agent
// took a block from the heap the first time each of thousands of agents was given a long path,
// and again whenever a path was longer than any it had before: a dozen a frame in a large
// outbreak. Here a route takes a run of the block of the next size up (4, 6, 8, 12, 16, 24, ...:
// half steps between powers of two, so a run is seldom far longer than its route); a run given
// back waits for the next route of its size, and the block only grows (by half again) when more
// routes are held at once than ever before.
class RouteStore {
public:
    // Where one route lies; an empty one holds no room. Plain numbers, so a route stays valid
    // while the block moves. Its owner gives it back (Release) when done with it.
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;
        uint8_t sizeClass = kNoClass;
        bool empty() const { return size == 0; }
    };

    RouteStore();

    // Makes s hold polys[0, n), in the room it has when that is of the size needed.
    void Assign(Span& s, const uint32_t* polys, size_t n);
    // Gives s's room back; s is then empty.
    void Release(Span& s);
    const uint32_t* data(const Span& s) const { return store_.data() + s.at; }
    size_t bytes() const;

private:
    static constexpr uint8_t kNoClass = 0xff;
    static constexpr int kClasses = 60;  // up to runs far longer than any path
    static size_t RunOf(int sizeClass);
    static int ClassFor(size_t n);
    bool Holds(const Span& s) const;

    static constexpr uint32_t kNoRun = 0xffffffffu;

    std::vector<uint32_t> store_;
    // The runs given back, by size class: each run's first word holds where the next one starts,
    // so giving a run back never allocates.
    uint32_t free_[kClasses];
};

}  // namespace ls
