/*
 * Builds the grid in two passes over the items: one counts the copies per cell, the other writes
 * them, so each cell's copies lie together in cells_ between two entries of start_. Both passes
 * must use the same CellRange, or the copies would overrun their cells.
 */
#include "runtime/physics/UniformGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ls {

void UniformGrid::Clear() {
    items_.clear();
    start_.clear();
    cells_.clear();
    w_ = h_ = 0;
}

void UniformGrid::Build(const std::vector<Item>& items, float cellSize, size_t maxCells) {
    items_ = items;
    Build(cellSize, maxCells);
}

void UniformGrid::Build(float cellSize, size_t maxCells) {
    if (items_.empty()) {
        Clear();
        return;
    }
    float mnx = items_[0].min.x, mnz = items_[0].min.z, mxx = items_[0].max.x, mxz = items_[0].max.z;
    minY_ = items_[0].min.y;
    maxY_ = items_[0].max.y;
    for (const Item& it : items_) {
        minY_ = std::min(minY_, it.min.y);
        maxY_ = std::max(maxY_, it.max.y);
        mnx = std::min(mnx, it.min.x);
        mnz = std::min(mnz, it.min.z);
        mxx = std::max(mxx, it.max.x);
        mxz = std::max(mxz, it.max.z);
    }
    cell_ = std::max(cellSize, 1e-3f);
    const double ex = std::max(double(mxx) - mnx, 1e-3), ez = std::max(double(mxz) - mnz, 1e-3);
    const double needed = std::ceil(ex / cell_) * std::ceil(ez / cell_);
    // Cells grow to fit the limit: 1000 by 1000 at size 0.5 needs 4,000,000 cells, over 1,048,576,
    // so the size becomes about 0.986 and the grid 1014 by 1014.
    if (needed > static_cast<double>(maxCells)) cell_ = static_cast<float>(std::sqrt(ex * ez / static_cast<double>(maxCells)) * 1.01);
    inv_ = 1.0f / cell_;
    minX_ = mnx;
    minZ_ = mnz;
    w_ = std::max(1, static_cast<int>(std::ceil(ex / cell_)));
    h_ = std::max(1, static_cast<int>(std::ceil(ez / cell_)));
    const size_t ncell = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    start_.assign(ncell + 1, 0);
    // Counting sort: sizes, prefix sums, then fill.
    for (const Item& it : items_) {
        int x0, z0, x1, z1;
        CellRange(it.min, it.max, x0, z0, x1, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++start_[static_cast<size_t>(z) * static_cast<size_t>(w_) + static_cast<size_t>(x) + 1];
    }
    // Counts were stored one place up, so the sums yield start offsets: counts 2, 0, 3 become 0,
    // 2, 2, 5.
    for (size_t c = 0; c < ncell; ++c) start_[c + 1] += start_[c];
    cells_.resize(start_[ncell]);
    // A write cursor per cell; start_ itself must stay unchanged for the queries.
    fill_.assign(start_.begin(), start_.end() - 1);
    for (uint32_t i = 0; i < items_.size(); ++i) {
        int x0, z0, x1, z1;
        CellRange(items_[i].min, items_[i].max, x0, z0, x1, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cells_[fill_[static_cast<size_t>(z) * static_cast<size_t>(w_) + static_cast<size_t>(x)]++] = {
                    items_[i], (x == x0 ? kFirstColumn : 0u) | (z == z0 ? kFirstRow : 0u)};
    }
}

}  // namespace ls
