#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

// A flat grid over the map plane (x-z) holding boxes by the cells they cover. Rebuilt from
// scratch whenever its contents move; queries are read-only and may run on several threads.
class UniformGrid {
public:
    struct Item {
        uint32_t slot;  // the owner's handle, returned to the caller
        Vec3 min, max;
    };

    // cellSize is a wish: a huge extent gets bigger cells so the grid stays within maxCells.
    void Build(const std::vector<Item>& items, float cellSize, size_t maxCells = size_t(1) << 20);
    // The same from the grid's own list, filled in place (no copy): clear it, fill it, Build.
    std::vector<Item>& items() { return items_; }
    void Build(float cellSize, size_t maxCells = size_t(1) << 20);
    void Clear();
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    float cellSize() const { return cell_; }
    // Heap memory it holds, in bytes.
    size_t memoryBytes() const {
        return items_.capacity() * sizeof(Item) + start_.capacity() * sizeof(uint32_t) + cells_.capacity() * sizeof(Stored) +
               fill_.capacity() * sizeof(uint32_t);
    }

    // fn(const Item&) once for every item whose box touches [qmin, qmax] (all three axes).
    template <class F>
    void Query(const Vec3& qmin, const Vec3& qmax, F&& fn) const {
        if (items_.empty()) return;
        int x0, z0, x1, z1;
        CellRange(qmin, qmax, x0, z0, x1, z1);
        // An item covering several cells is reported only from the cell that holds the low
        // corner of its overlap with the query, so exactly once: from the query's first column
        // or the item's own first one, and the same for rows. The cells of a row lie one after
        // another, so a row is read as one run.
        for (int z = z0; z <= z1; ++z) {
            const size_t row = static_cast<size_t>(z) * static_cast<size_t>(w_);
            const uint32_t rowNeed = z == z0 ? 0u : kFirstRow;
            const Stored* it = cells_.data() + start_[row + static_cast<size_t>(x0)];
            const Stored* second = cells_.data() + start_[row + static_cast<size_t>(x0) + 1];
            const Stored* end = cells_.data() + start_[row + static_cast<size_t>(x1) + 1];
            for (; it != end; ++it) {
                // Branch-free box test: neighbours pass or fail at random.
                const bool apart = (it->item.min.x > qmax.x) | (it->item.max.x < qmin.x) | (it->item.min.z > qmax.z) |
                                   (it->item.max.z < qmin.z) | (it->item.min.y > qmax.y) | (it->item.max.y < qmin.y);
                if (apart) continue;
                const uint32_t need = it < second ? rowNeed : rowNeed | kFirstColumn;
                if ((it->first & need) != need) continue;
                fn(it->item);
            }
        }
    }

    // Walks the cells a ray crosses in order. fn(const Item&) for every item of each cell (an
    // item may come more than once); after each cell, stop(tExit) says whether to stop, with
    // tExit the ray distance at which it leaves that cell. The direction must be unit length.
    template <class F, class S>
    void Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, F&& fn, S&& stop) const {
        if (items_.empty()) return;
        // Clip the ray to the grid's box: its rectangle and the height its items span (a ray
        // from a camera high above walks only the cells it crosses near the ground).
        float t0 = 0.0f, t1 = maxDistance;
        const float lo[3] = {minX_, minZ_, minY_};
        const float hi[3] = {minX_ + cell_ * static_cast<float>(w_), minZ_ + cell_ * static_cast<float>(h_), maxY_};
        const float o[3] = {origin.x, origin.z, origin.y};
        const float d[3] = {dir.x, dir.z, dir.y};
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0.0f) {
                if (o[i] < lo[i] || o[i] > hi[i]) return;
                continue;
            }
            float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return;
        }
        const float sx = origin.x + dir.x * t0, sz = origin.z + dir.z * t0;
        int cx = CellX(sx), cz = CellZ(sz);
        const int stepX = dir.x > 0.0f ? 1 : -1, stepZ = dir.z > 0.0f ? 1 : -1;
        const float inf = std::numeric_limits<float>::infinity();
        auto boundary = [&](int c, int step, float lo0) { return lo0 + cell_ * static_cast<float>(step > 0 ? c + 1 : c); };
        float tMaxX = dir.x != 0.0f ? (boundary(cx, stepX, minX_) - origin.x) / dir.x : inf;
        float tMaxZ = dir.z != 0.0f ? (boundary(cz, stepZ, minZ_) - origin.z) / dir.z : inf;
        const float tDeltaX = dir.x != 0.0f ? cell_ / std::fabs(dir.x) : inf;
        const float tDeltaZ = dir.z != 0.0f ? cell_ / std::fabs(dir.z) : inf;
        for (;;) {
            const size_t c = static_cast<size_t>(cz) * static_cast<size_t>(w_) + static_cast<size_t>(cx);
            for (uint32_t k = start_[c]; k < start_[c + 1]; ++k) fn(cells_[k].item);
            const float tExit = std::min(std::min(tMaxX, tMaxZ), t1);
            if (stop(tExit) || tExit >= t1) return;
            if (tMaxX < tMaxZ) {
                cx += stepX;
                tMaxX += tDeltaX;
                if (cx < 0 || cx >= w_) return;
            } else {
                cz += stepZ;
                tMaxZ += tDeltaZ;
                if (cz < 0 || cz >= h_) return;
            }
        }
    }

private:
    int CellX(float x) const { return ClampCell(static_cast<int>(std::floor((x - minX_) * inv_)), w_); }
    int CellZ(float z) const { return ClampCell(static_cast<int>(std::floor((z - minZ_) * inv_)), h_); }
    static int ClampCell(int c, int n) { return c < 0 ? 0 : (c >= n ? n - 1 : c); }
    void CellRange(const Vec3& mn, const Vec3& mx, int& x0, int& z0, int& x1, int& z1) const {
        x0 = CellX(mn.x);
        z0 = CellZ(mn.z);
        x1 = CellX(mx.x);
        z1 = CellZ(mx.z);
    }

public:
    // The cell of a point, clamped to the grid; (0, 0) for an empty grid. For ordering work by
    // place, so that neighbouring queries run one after another and share the cache.
    size_t cellCount() const { return static_cast<size_t>(w_) * static_cast<size_t>(h_); }
    uint32_t CellIndex(const Vec3& p) const {
        if (w_ == 0) return 0;
        return static_cast<uint32_t>(CellZ(p.z)) * static_cast<uint32_t>(w_) + static_cast<uint32_t>(CellX(p.x));
    }

private:
    std::vector<Item> items_;
    std::vector<uint32_t> start_;  // per cell, into cells_ (one extra at the end)
    // The items again, copied into every cell they cover and grouped by cell: a query reads each
    // cell's boxes from one stretch of memory instead of jumping through indices.
    // Each copy says whether it sits in its item's first column and first row.
    static constexpr uint32_t kFirstColumn = 1, kFirstRow = 2;
    struct Stored {
        Item item;
        uint32_t first;
    };
    std::vector<Stored> cells_;
    std::vector<uint32_t> fill_;
    float minX_ = 0.0f, minZ_ = 0.0f, cell_ = 1.0f, inv_ = 1.0f;
    float minY_ = 0.0f, maxY_ = 0.0f;
    int w_ = 0, h_ = 0;
};

}  // namespace ls
