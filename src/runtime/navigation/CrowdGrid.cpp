#include "runtime/navigation/CrowdGrid.h"

#include <cmath>

namespace ls {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The cell; coarser when the agents spread over a huge area.
constexpr float kCell = 1.0f;
constexpr int kMaxCells = 1 << 20;

}  // namespace

void CrowdGrid::Layout(float minX, float minZ, float maxX, float maxZ) {
    cell_ = kCell;
    auto cells = [&](float cell) {
        const double w = std::floor((maxX - minX) / cell) + 1.0, h = std::floor((maxZ - minZ) / cell) + 1.0;
        return w * h;
    };
    while (cells(cell_) > kMaxCells) cell_ *= 2.0f;
    minX_ = minX;
    minZ_ = minZ;
    w_ = static_cast<int>((maxX - minX) / cell_) + 1;
    h_ = static_cast<int>((maxZ - minZ) / cell_) + 1;
    cellStart_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_) + 1, 0);
}

int CrowdGrid::CellOf(float x, float z) const {
    const int cx = std::min(w_ - 1, static_cast<int>((x - minX_) / cell_));
    const int cz = std::min(h_ - 1, static_cast<int>((z - minZ_) / cell_));
    return cz * w_ + cx;
}

int CrowdGrid::Nearest(const float* p, float range, float halfHeight, int self, int maxFound, int* out, int* places) const {
    // The cells are read in rings round the agent's own, nearer first, and the search stops
    // once a full set is nearer than anything in a cell not yet read could be: in a dense crowd
    // that is a few cells of the dozens in range, and the set is the one reading them all gives.
    maxFound = std::clamp(maxFound, 0, kMaxFound);
    if (maxFound == 0 || cellStart_.empty()) return 0;
    const int x0 = std::max(0, static_cast<int>((p[0] - range - minX_) / cell_));
    const int x1 = std::min(w_ - 1, static_cast<int>((p[0] + range - minX_) / cell_));
    const int z0 = std::max(0, static_cast<int>((p[2] - range - minZ_) / cell_));
    const int z1 = std::min(h_ - 1, static_cast<int>((p[2] + range - minZ_) / cell_));
    if (x0 > x1 || z0 > z1) return 0;
    const int cx = std::clamp(static_cast<int>((p[0] - minX_) / cell_), x0, x1);
    const int cz = std::clamp(static_cast<int>((p[2] - minZ_) / cell_), z0, z1);

    const float range2 = range * range;
    float dist[kMaxFound];
    int at[kMaxFound];  // their places in the grid, for the order of two as near
    // The set is kept here by place and written out once (as slots): the caller's lists are
    // seldom in the cache.
    int count = 0;
    const int last = maxFound - 1;
    // Who may join: within the range until the set is full, then nearer than its farthest (or
    // as near and earlier in the grid). One test per agent read, so one branch.
    float bound = range2;
    int boundAt = std::numeric_limits<int>::max();
    // Cells xa..xb of row z lie one after another: one run of agents.
    auto run = [&](int z, int xa, int xb) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(w_);
        const int end = cellStart_[row + static_cast<size_t>(xb) + 1];
        for (int k = cellStart_[row + static_cast<size_t>(xa)]; k < end; ++k) {
            const Item& q = items_[static_cast<size_t>(k)];
            const float dx = p[0] - q.pos[0], dz = p[2] - q.pos[2];
            const float d = dx * dx + dz * dz;
            const bool nearer = (d < bound) | ((d == bound) & (k < boundAt));
            if (!(nearer & (std::fabs(p[1] - q.pos[1]) < halfHeight + q.halfHeight))) continue;
            if (order_[static_cast<size_t>(k)] == self) continue;
            int to = std::min(count, last);
            while (to > 0 && (dist[to - 1] > d || (dist[to - 1] == d && at[to - 1] > k))) {
                dist[to] = dist[to - 1];
                at[to] = at[to - 1];
                --to;
            }
            dist[to] = d;
            at[to] = k;
            count = std::min(count + 1, maxFound);
            if (count == maxFound) {
                bound = dist[last];
                boundAt = at[last];
            }
        }
    };
    // How near a cell comes to p may be off by the rounding of the agents' cells: a little more
    // than that is taken off.
    const float margin = 1e-3f + 2e-6f * (std::fabs(p[0]) + std::fabs(p[2]) + std::fabs(minX_) + std::fabs(minZ_));
    // Where the agent's cell and the eight round it hold no more than a set, the crowd is thin
    // and no early stop is near: the range is read row by row, one run of memory a row. Otherwise
    // those nine first, row by row, then ring after ring.
    const int bxa = std::max(cx - 1, x0), bxb = std::min(cx + 1, x1);
    int nearby = 0;
    for (int z = std::max(cz - 1, z0); z <= std::min(cz + 1, z1); ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(w_);
        nearby += cellStart_[row + static_cast<size_t>(bxb) + 1] - cellStart_[row + static_cast<size_t>(bxa)];
    }
    if (nearby <= maxFound) {
        for (int z = z0; z <= z1; ++z) run(z, x0, x1);
        Emit(at, count, out, places);
        return count;
    }
    for (int z = std::max(cz - 1, z0); z <= std::min(cz + 1, z1); ++z) run(z, bxa, bxb);
    for (int r = 1;; ++r) {
        const int bx0 = cx - r, bx1 = cx + r, bz0 = cz - r, bz1 = cz + r;
        // How near each side of the ring comes to p: a side wholly beyond the range, or beyond
        // the farthest of a full set, holds nobody who could join it.
        const float leftRaw = p[0] - (minX_ + static_cast<float>(bx0 + 1) * cell_) - margin;
        const float rightRaw = minX_ + static_cast<float>(bx1) * cell_ - p[0] - margin;
        const float belowRaw = p[2] - (minZ_ + static_cast<float>(bz0 + 1) * cell_) - margin;
        const float aboveRaw = minZ_ + static_cast<float>(bz1) * cell_ - p[2] - margin;
        if (r > 1) {
            const float left = std::max(0.0f, leftRaw), right = std::max(0.0f, rightRaw);
            const float below = std::max(0.0f, belowRaw), above = std::max(0.0f, aboveRaw);
            const int xa = std::max(bx0, x0), xb = std::min(bx1, x1);
            if (bz0 >= z0 && below * below <= bound) run(bz0, xa, xb);
            if (bz1 <= z1 && above * above <= bound) run(bz1, xa, xb);
            const bool readLeft = bx0 >= x0 && left * left <= bound, readRight = bx1 <= x1 && right * right <= bound;
            if (readLeft || readRight)
                for (int z = std::max(bz0 + 1, z0); z <= std::min(bz1 - 1, z1); ++z) {
                    if (readLeft) run(z, bx0, bx0);
                    if (readRight) run(z, bx1, bx1);
                }
        }
        if (bx0 <= x0 && bx1 >= x1 && bz0 <= z0 && bz1 >= z1) break;
        if (count < maxFound) continue;
        // The nearest a cell beyond the ring can be: past one of its sides that is not yet the
        // edge of the range.
        float gap = kInfinity;
        if (bx0 > x0) gap = std::min(gap, leftRaw + cell_);
        if (bx1 < x1) gap = std::min(gap, rightRaw + cell_);
        if (bz0 > z0) gap = std::min(gap, belowRaw + cell_);
        if (bz1 < z1) gap = std::min(gap, aboveRaw + cell_);
        if (gap > 0.0f && dist[last] < gap * gap) break;
    }
    Emit(at, count, out, places);
    return count;
}

void CrowdGrid::Emit(const int* at, int count, int* slots, int* places) const {
    for (int m = 0; m < count; ++m) slots[m] = order_[static_cast<size_t>(at[m])];
    if (places) std::copy(at, at + count, places);
}

}  // namespace ls
