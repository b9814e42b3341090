#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace ls {

// The crowd's neighbour grid, built anew every step: agents sorted into square cells (a counting
// sort, so the agents of a cell lie together in slot order and the grid is the same however the
// stages are split), each with a copy of where it stands, so a search reads one run of memory
// per row of cells.
class CrowdGrid {
public:
    // The most neighbours one search returns.
    static constexpr int kMaxFound = 8;

    // Sorts slots 0..slots-1 into cells: pos holds 3 floats per slot; halfHeightOf(slot) is the
    // agent's half height, negative for a free slot (left out); radiusOf(slot) its radius, kept
    // beside where it stands for those who find it.
    template <typename HalfHeight, typename Radius>
    void Build(size_t slots, const float* pos, const HalfHeight& halfHeightOf, const Radius& radiusOf);
    template <typename HalfHeight>
    void Build(size_t slots, const float* pos, const HalfHeight& halfHeightOf) {
        Build(slots, pos, halfHeightOf, [](size_t) { return 0.0f; });
    }

    // The nearest agents to p (at most maxFound, no more than kMaxFound) within range across
    // the ground whose heights overlap halfHeight round p's, nearest first, of two as near the
    // one earlier in the grid; `self` is left out. Writes their slots (and, when asked, their
    // places in the grid) and returns how many.
    int Nearest(const float* p, float range, float halfHeight, int self, int maxFound, int* slots,
                int* places = nullptr) const;
    // Where the agent at a place in the grid stood when the grid was built (3 floats).
    const float* PositionAt(int place) const { return items_[static_cast<size_t>(place)].pos; }
    float RadiusAt(int place) const { return items_[static_cast<size_t>(place)].radius; }
    // The grid's copies of where the agents stand, kPositionStride floats apart in grid order,
    // for a caller done searching to move them about (a search afterwards reads them as moved).
    static constexpr size_t kPositionStride = 5;
    float* positions() { return items_.empty() ? nullptr : items_[0].pos; }
    float HalfHeightAt(int place) const { return items_[static_cast<size_t>(place)].halfHeight; }

    // The slots in grid order (cell by cell, row by row, slot order within a cell), and each
    // slot's place in it (-1 for a free slot).
    std::span<const int> order() const { return order_; }
    int PlaceOf(size_t slot) const { return placeOf_[slot]; }
    float cellSize() const { return cell_; }
    size_t cellCount() const { return cellStart_.empty() ? 0 : cellStart_.size() - 1; }
    // What the grid holds on the heap.
    size_t bytes() const {
        return (cellStart_.capacity() + order_.capacity() + placeOf_.capacity()) * sizeof(int) + items_.capacity() * sizeof(Item);
    }

private:
    struct Item {
        float pos[3];
        float halfHeight;
        float radius;
    };
    static_assert(sizeof(Item) == kPositionStride * sizeof(float));
    void Layout(float minX, float minZ, float maxX, float maxZ);
    // Writes a found set's slots (and places, when asked) from its places.
    void Emit(const int* at, int count, int* slots, int* places) const;
    int CellOf(float x, float z) const;

    float minX_ = 0.0f, minZ_ = 0.0f, cell_ = 1.0f;
    int w_ = 1, h_ = 1;
    std::vector<int> cellStart_, order_, placeOf_;
    std::vector<Item> items_;
};

template <typename HalfHeight, typename Radius>
void CrowdGrid::Build(size_t slots, const float* pos, const HalfHeight& halfHeightOf, const Radius& radiusOf) {
    float minX = std::numeric_limits<float>::infinity(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (size_t i = 0; i < slots; ++i) {
        if (halfHeightOf(i) < 0.0f) continue;
        minX = std::min(minX, pos[i * 3]);
        maxX = std::max(maxX, pos[i * 3]);
        minZ = std::min(minZ, pos[i * 3 + 2]);
        maxZ = std::max(maxZ, pos[i * 3 + 2]);
    }
    if (!(minX <= maxX)) minX = maxX = minZ = maxZ = 0.0f;
    Layout(minX, minZ, maxX, maxZ);
    // A counting sort: each cell's count, then where each cell ends, then the agents laid in
    // from the last, so each cell's start is left where its end was (and its agents in slot order).
    const size_t cells = cellStart_.size() - 1;
    for (size_t i = 0; i < slots; ++i)
        if (halfHeightOf(i) >= 0.0f) ++cellStart_[static_cast<size_t>(CellOf(pos[i * 3], pos[i * 3 + 2]))];
    for (size_t c = 1; c < cells; ++c) cellStart_[c] += cellStart_[c - 1];
    cellStart_[cells] = cellStart_[cells - 1];
    const size_t live = static_cast<size_t>(cellStart_[cells]);
    if (live > order_.capacity()) {
        // As the crowd's own arrays: an eighth to spare, not twice the crowd.
        order_.reserve(live + live / 8);
        items_.reserve(live + live / 8);
    }
    order_.resize(live);
    items_.resize(live);
    if (slots > placeOf_.capacity()) placeOf_.reserve(slots + slots / 8);
    placeOf_.resize(slots);
    for (size_t i = slots; i-- > 0;) {
        const float h = halfHeightOf(i);
        if (h < 0.0f) {
            placeOf_[i] = -1;
            continue;
        }
        const size_t at = static_cast<size_t>(--cellStart_[static_cast<size_t>(CellOf(pos[i * 3], pos[i * 3 + 2]))]);
        order_[at] = static_cast<int>(i);
        placeOf_[i] = static_cast<int>(at);
        items_[at] = {{pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]}, h, radiusOf(i)};
    }
}

}  // namespace ls
