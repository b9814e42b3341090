#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ls {

// The polygons of every agent's route still to come, in one block of memory. A vector per agent
// took a block from the heap the first time each of thousands of agents was given a long path,
// and again whenever a path was longer than any it had before: a dozen a frame in a large
// outbreak. Here a route takes a run of the block of the next size up (8, 12, 16, 24, 32, ...
// bytes: half steps between powers of two, so a run is seldom far longer than its route); a run
// given back waits for the next route of its size, and the block only grows (by half again) when
// more routes are held at once than ever before.
//
// A route is kept as the steps from one polygon to the next, a few bits each: the polygons of a
// path lie side by side on the mesh, so their numbers mostly differ by little, and a route held
// whole took four bytes a polygon for thousands of agents. Routes are read front to back, a
// stretch at a time, so reading from the start is all the store offers.
class RouteStore {
public:
    // Where one route lies; an empty one holds no room. Plain numbers, so a route stays valid
    // while the block moves. Its owner gives it back (Release) when done with it.
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;  // polygons
        uint8_t sizeClass = kNoClass;
        bool empty() const { return size == 0; }
    };

    RouteStore();

    // Makes s hold polys[0, n), in the room it has when that is of the size needed.
    void Assign(Span& s, const uint32_t* polys, size_t n);
    // Gives s's room back; s is then empty.
    void Release(Span& s);
    // Appends polygons [from, to) of s's route to out (to no further than its end).
    void Read(const Span& s, size_t from, size_t to, std::vector<uint32_t>& out) const;
    size_t bytes() const;

private:
    static constexpr uint8_t kNoClass = 0xff;
    static constexpr int kClasses = 60;  // up to runs far longer than any path
    static size_t RunOf(int sizeClass);
    static int ClassFor(size_t bytes);
    static size_t EncodedBytes(const uint32_t* polys, size_t n);
    bool Holds(const Span& s) const;
    uint32_t NextFree(uint32_t at) const;

    static constexpr uint32_t kNoRun = 0xffffffffu;

    std::vector<uint8_t> store_;
    // The runs given back, by size class: each run's first four bytes hold where the next one
    // starts, so giving a run back never allocates.
    uint32_t free_[kClasses];
};

}  // namespace ls
