/*
 * Moves an object once, at Start, to a point derived from the generated grid. Start computes the
 * anchor on the south border and either uses it directly, scans the inner road cells for the
 * nearest centre, or hands over to LandClear, which samples points inside those cells. All three
 * read the generator's map, so the grid must be filled before Start runs. A search that finds
 * nothing leaves the object's position untouched.
 */
#include "world/MapEdgeAnchor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "world/GameMapGenerator.h"

namespace ls {

LS_CLASS(MapEdgeAnchor) {
    c.Field("Offset", &MapEdgeAnchor::Offset);
    c.Field("OnRoad", &MapEdgeAnchor::OnRoad);
    c.Field("ClearOfTag", &MapEdgeAnchor::ClearOfTag);
    c.Field("ClearRadius", &MapEdgeAnchor::ClearRadius);
    c.Field("ClearSpread", &MapEdgeAnchor::ClearSpread);
    c.Field("ClearStep", &MapEdgeAnchor::ClearStep);
}

namespace {

// Border cells never count, and the size checks come before the read because chunkType may hold
// fewer cells than width and height say.
bool IsInnerRoad(const GameMapGenerator& gen, int32_t x, int32_t y) {
    const auto& type = gen.map.chunkType;
    if (x < 1 || y < 1 || x + 1 >= gen.map.width || y + 1 >= gen.map.height) return false;
    if (static_cast<size_t>(x) >= type.size() || static_cast<size_t>(y) >= type[x].size()) return false;
    return type[x][y] == 1;
}

// The cell a world point lies in (the inverse of GameMapGenerator::CellCentre).
void CellOf(const GameMapGenerator& gen, const Vec3& p, int32_t& x, int32_t& y) {
    // Rounding gives each cell half a chunk either side of its centre: with width 5 and chunkSize
    // 10, p.x = 14 gives 1 + 2 = 3. The result can lie outside the grid, so callers must clamp or
    // check it.
    x = static_cast<int32_t>(std::lround(p.x / gen.chunkSize)) + gen.map.width / 2;
    y = static_cast<int32_t>(std::lround(p.z / gen.chunkSize)) + gen.map.height / 2;
}

}  // namespace

void MapEdgeAnchor::Start() {
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    if (!gen || gen->map.width <= 0 || gen->map.height <= 0) return;
    // The whole Offset counts here, so its x and z also shift the point from which road distances
    // are measured.
    const Vec3 anchor = gen->CellCentre(gen->map.width / 2, 0) + Offset;
    if (!OnRoad) {
        gameObject().SetPosition(anchor);
        return;
    }
    // LandClear divides by chunkSize, so a size of zero or less falls through to the plain scan.
    if (!ClearOfTag.empty() && gen->chunkSize > 0.0f) {
        Vec3 at;
        if (LandClear(*gen, anchor, at)) gameObject().SetPosition(at + Vec3(0.0f, Offset.y, 0.0f));
        return;
    }
    const auto& type = gen->map.chunkType;
    float best = std::numeric_limits<float>::infinity();
    Vec3 at = anchor;
    for (int32_t x = 1; x + 1 < gen->map.width && static_cast<size_t>(x) < type.size(); ++x) {
        for (int32_t y = 1; y + 1 < gen->map.height && static_cast<size_t>(y) < type[x].size(); ++y) {
            if (type[x][y] != 1) continue;
            const Vec3 c = gen->CellCentre(x, y);
            const float d = (c.x - anchor.x) * (c.x - anchor.x) + (c.z - anchor.z) * (c.z - anchor.z);
            // Squared distances order the same as real ones, and the strict comparison keeps the
            // first of equals.
            if (d < best) best = d, at = c + Vec3(0.0f, Offset.y, 0.0f);
        }
    }
    if (best < std::numeric_limits<float>::infinity()) gameObject().SetPosition(at);
}

}  // namespace ls

namespace ls {

bool MapEdgeAnchor::LandClear(const GameMapGenerator& gen, const Vec3& anchor, Vec3& at) const {
    const int32_t w = gen.map.width, h = gen.map.height;
    const float cell = gen.chunkSize;
    // The tagged objects by cell, so a point only looks at its neighbourhood.
    std::vector<std::vector<Vec3>> near(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (const GameObject* o : scene().FindWithTag(ClearOfTag)) {
        if (o->destroyed()) continue;
        int32_t x, y;
        CellOf(gen, o->position(), x, y);
        // Objects beyond the map go into the nearest edge cell, so they still count against points
        // close to them.
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        near[static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y)].push_back(o->position());
    }
    // Any object nearer than ClearRadius lies within this many cells: radius 25 and cell 10 give 3
    // + 1 = 4.
    const int32_t reachCells = static_cast<int32_t>(std::ceil(std::max(ClearRadius, 0.0f) / cell)) + 1;
    // Distance to the nearest tagged object, but no further than the clear radius needs to know.
    auto clearance = [&](const Vec3& p, int32_t cx, int32_t cy) {
        float best = std::numeric_limits<float>::infinity();
        for (int32_t x = std::max(0, cx - reachCells); x <= std::min(w - 1, cx + reachCells); ++x)
            for (int32_t y = std::max(0, cy - reachCells); y <= std::min(h - 1, cy + reachCells); ++y)
                for (const Vec3& q : near[static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y)])
                    best = std::min(best, std::hypot(q.x - p.x, q.z - p.z));
        // Infinity means nothing tagged is in reach. A result below ClearRadius is the exact
        // nearest distance, which the fallback to the widest point relies on.
        return best;
    };
    auto onRoad = [&](float px, float pz) {
        int32_t x, y;
        CellOf(gen, Vec3(px, 0.0f, pz), x, y);
        return IsInnerRoad(gen, x, y);
    };

    struct Cell {
        float d2;
        int32_t x, y;
    };
    std::vector<Cell> roads;
    for (int32_t x = 1; x + 1 < w; ++x)
        for (int32_t y = 1; y + 1 < h; ++y)
            if (IsInnerRoad(gen, x, y)) {
                const Vec3 c = gen.CellCentre(x, y);
                roads.push_back({(c.x - anchor.x) * (c.x - anchor.x) + (c.z - anchor.z) * (c.z - anchor.z), x, y});
            }
    if (roads.empty()) return false;
    // Nearest cells first, scan order among equals, so the first clear point found early bounds the rest.
    std::stable_sort(roads.begin(), roads.end(), [](const Cell& a, const Cell& b) { return a.d2 < b.d2; });

    // A tiny, zero or negative step becomes 1, which keeps the sample count bounded.
    const float step = ClearStep > 0.05f ? ClearStep : 1.0f;
    const float spread = std::max(ClearSpread, 0.0f);
    const int32_t samples = std::max(1, static_cast<int32_t>(std::lround(cell / step)));
    // Slightly more than half a cell's diagonal, so no sample lies farther from its centre than
    // this.
    const float cellReach = cell * 0.7072f;
    bool found = false;
    float foundDistance = std::numeric_limits<float>::infinity();
    float widest = -1.0f;
    Vec3 widestAt{0.0f};
    for (const Cell& c : roads) {
        // With cell 10 and a clear point at 12, a centre at 20 ends the search: 20 - 7.07 is more
        // than 12, and later cells are no nearer.
        if (found && std::sqrt(c.d2) - cellReach > foundDistance) break;
        const Vec3 centre = gen.CellCentre(c.x, c.y);
        for (int32_t i = 0; i < samples; ++i) {
            for (int32_t j = 0; j < samples; ++j) {
                // Samples sit mid-way in equal strips: cell 10 with 5 samples gives -4, -2, 0, 2
                // and 4 from the centre.
                const float px = centre.x - 0.5f * cell + (static_cast<float>(i) + 0.5f) * cell / static_cast<float>(samples);
                const float pz = centre.z - 0.5f * cell + (static_cast<float>(j) + 0.5f) * cell / static_cast<float>(samples);
                if (!onRoad(px, pz) || !onRoad(px - spread, pz - spread) || !onRoad(px + spread, pz - spread) ||
                    !onRoad(px - spread, pz + spread) || !onRoad(px + spread, pz + spread))
                    continue;
                const Vec3 p(px, 0.0f, pz);
                const float clear = clearance(p, c.x, c.y);
                const float d = std::hypot(px - anchor.x, pz - anchor.z);
                if (clear >= ClearRadius) {
                    if (d < foundDistance) found = true, foundDistance = d, at = p;
                } else if (!found && clear > widest) {
                    // Kept only until a clear point turns up; starting from -1 lets even a
                    // clearance of 0 qualify.
                    widest = clear, widestAt = p;
                }
            }
        }
    }
    if (!found) {
        // Still negative means no sample passed the road test, so there is nowhere to land.
        if (widest < 0.0f) return false;
        at = widestAt;
    }
    return true;
}

}  // namespace ls
