#include "runtime/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <utility>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "runtime/physics/WorkerPool.h"

namespace ls {

namespace {

constexpr unsigned short kWalkFlag = 1;
// A box's faces as quads of corner indices (corners: bottom face, then top face); the top first.
constexpr int kBoxFaces[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Fills every column of the heightfield whose centre lies inside the box with one span from the
// box's bottom to its top, of the given area. Thick upright boxes are filled instead of having
// their faces rasterized (a fraction of the work, and solid); thin or tilted ones have their
// faces rasterized too, since a fill by column centres could miss them or put the walkable top
// on a sloping side.
// The order in a tile matters, as Recast merges the area of overlapping spans whose tops are
// close: walkable fills first (ground), then triangles, then unwalkable fills, which merge
// within one voxel only, not the climb: a pond a few tenths above its bank must not take the
// bank's walkable area onto its surface, but the ground under a footprint loses its area.
template <typename BoxT>
void FillBox(rcContext& ctx, rcHeightfield& hf, const BoxT& s, unsigned char area, int mergeThreshold) {
    const float cs = hf.cs, ch = hf.ch;
    const int x0 = std::max(0, static_cast<int>(std::floor((s.bmin[0] - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((s.bmax[0] - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((s.bmin[2] - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((s.bmax[2] - hf.bmin[2]) / cs)));
    const float top = hf.bmax[1] - hf.bmin[1];
    auto add = [&](int x, int z, float lo, float hi) {
        lo -= hf.bmin[1];
        hi -= hf.bmin[1];
        if (hi < 0.0f || lo > top) return;
        const int smin = std::clamp(static_cast<int>(std::floor(std::max(lo, 0.0f) / ch)), 0, RC_SPAN_MAX_HEIGHT - 1);
        const int smax = std::clamp(static_cast<int>(std::ceil(std::min(hi, top) / ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
        rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area, mergeThreshold);
    };
    if (s.upright) {
        // Flat top and bottom: the same span in every column, over the stretch of each row
        // that the four sides leave.
        float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
        for (const float* pl : s.planes) {
            if (pl[1] > 0.9f) hi = std::min(hi, -pl[3] / pl[1]);
            else if (pl[1] < -0.9f) lo = std::max(lo, -pl[3] / pl[1]);
        }
        if (!(lo < hi)) return;
        for (int z = z0; z <= z1; ++z) {
            const float cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
            float xlo = -std::numeric_limits<float>::infinity(), xhi = std::numeric_limits<float>::infinity();
            for (const float* pl : s.planes) {
                if (std::fabs(pl[1]) > 0.9f) continue;
                const float rest = -(pl[2] * cz + pl[3]);  // n.x * x <= rest
                if (std::fabs(pl[0]) < 1e-6f) {
                    if (rest < 0.0f) xhi = xlo;
                } else if (pl[0] > 0.0f) {
                    xhi = std::min(xhi, rest / pl[0]);
                } else {
                    xlo = std::max(xlo, rest / pl[0]);
                }
            }
            if (!(xlo <= xhi)) continue;
            // Columns whose centre (bmin + (x + 0.5) cs) lies in [xlo, xhi].
            const int a = std::max(x0, static_cast<int>(std::ceil((xlo - hf.bmin[0]) / cs - 0.5f)));
            const int b = std::min(x1, static_cast<int>(std::floor((xhi - hf.bmin[0]) / cs - 0.5f)));
            for (int x = a; x <= b; ++x) add(x, z, lo, hi);
        }
        return;
    }
    for (int z = z0; z <= z1; ++z) {
        const float cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
        for (int x = x0; x <= x1; ++x) {
            const float cx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
            // The vertical line through the column's centre, clipped by each face's plane.
            float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
            for (const float* pl : s.planes) {
                const float rest = -(pl[0] * cx + pl[2] * cz + pl[3]);
                if (std::fabs(pl[1]) < 1e-6f) {
                    if (rest < 0.0f) hi = lo;  // outside a vertical face
                } else if (pl[1] > 0.0f) {
                    hi = std::min(hi, rest / pl[1]);
                } else {
                    lo = std::max(lo, rest / pl[1]);
                }
                if (!(lo < hi)) break;
            }
            if (lo < hi) add(x, z, lo, hi);
        }
    }
}

// Inputs are moved to the tile's corner and rounded to 1/1024 of a unit, so that tiles laid out
// alike give bit for bit the same inputs whatever rounding their world positions carried.
float Snap(float v) { return std::round(v * 1024.0f) * (1.0f / 1024.0f); }

uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof(u));
    return u;
}
float FromBits(uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof(v));
    return v;
}

// What one tile is built from, seen from its corner: the fills (area, walkable, 8 corners) in
// order, then the triangles (area, 3 corners). Equal keys give equal polygons, so the key is the
// input itself, compared in full; the hash only sorts keys into buckets.
struct TileKey {
    std::vector<uint32_t> words;
    uint32_t fills = 0;
    uint32_t tris = 0;
    uint64_t hash = 0;
    bool operator==(const TileKey& o) const { return fills == o.fills && tris == o.tris && words == o.words; }
};

// A tile's polygons in its own coordinates.
struct LocalMesh {
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh;
};

// One tile's whole Recast pipeline, in the tile's own coordinates. Returns false only on a real
// failure (out of memory); an empty tile is a success with no polygons.
template <typename BoxT>
bool BuildLocal(const rcConfig& base, const std::vector<float>& verts, const std::vector<unsigned char>& areas,
                const std::vector<BoxT>& boxes, const std::vector<unsigned char>& fillAreas, float tileWorld, LocalMesh& out) {
    rcContext ctx(false);
    rcConfig cfg = base;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = cfg.bmin[2] = -border;
    cfg.bmax[0] = cfg.bmax[2] = tileWorld + border;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    size_t f = 0;
    for (; f < boxes.size() && fillAreas[f] == RC_WALKABLE_AREA; ++f)
        FillBox(ctx, *solid, boxes[f], RC_WALKABLE_AREA, cfg.walkableClimb);
    for (size_t t = 0; t < areas.size(); ++t) {
        const float* v = &verts[t * 9];
        if (!rcRasterizeTriangle(&ctx, v, v + 3, v + 6, areas[t], *solid, cfg.walkableClimb)) return false;
    }
    for (; f < boxes.size(); ++f) FillBox(ctx, *solid, boxes[f], RC_NULL_AREA, 1);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    solid.reset();
    if (chf->spanCount == 0) return true;
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // Layer regions rather than the watershed: no distance field, a third of the tile's time,
    // and for a city of streets and rectangular blocks the polygons come out as good.
    if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return false;

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    if (cset->nconts == 0) return true;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    if (pmesh->npolys == 0) return true;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->nverts >= 0xffff) return false;
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    out.pmesh = std::move(pmesh);
    out.dmesh = std::move(dmesh);
    return true;
}

// The Detour data of a tile whose polygons were built at the tile's corner, placed at `origin`.
bool MakeTileData(const LocalMesh& local, const float* origin, const NavMeshBuilder::Config& c, std::vector<float>& scratch,
                  NavMeshBuilder::Tile& tile) {
    const rcPolyMesh& pm = *local.pmesh;
    const rcPolyMeshDetail& dm = *local.dmesh;
    scratch.resize(static_cast<size_t>(dm.nverts) * 3);
    for (int i = 0; i < dm.nverts; ++i) {
        scratch[i * 3 + 0] = dm.verts[i * 3 + 0] + origin[0];
        scratch[i * 3 + 1] = dm.verts[i * 3 + 1];
        scratch[i * 3 + 2] = dm.verts[i * 3 + 2] + origin[2];
    }
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = dm.meshes;
    p.detailVerts = scratch.data();
    p.detailVertsCount = dm.nverts;
    p.detailTris = dm.tris;
    p.detailTriCount = dm.ntris;
    p.walkableHeight = c.agentHeight;
    p.walkableRadius = c.agentRadius;
    p.walkableClimb = c.agentMaxClimb;
    p.tileX = tile.x;
    p.tileY = tile.z;
    p.tileLayer = 0;
    p.bmin[0] = pm.bmin[0] + origin[0];
    p.bmin[1] = pm.bmin[1];
    p.bmin[2] = pm.bmin[2] + origin[2];
    p.bmax[0] = pm.bmax[0] + origin[0];
    p.bmax[1] = pm.bmax[1];
    p.bmax[2] = pm.bmax[2] + origin[2];
    p.cs = pm.cs;
    p.ch = pm.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    tile.data = data;
    tile.size = size;
    tile.polys = pm.npolys;
    return true;
}

}  // namespace

NavMeshBuilder::~NavMeshBuilder() = default;

void NavMeshBuilder::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable) {
    for (const Vec3* v : {&a, &b, &c}) {
        verts_.push_back(v->x);
        verts_.push_back(v->y);
        verts_.push_back(v->z);
    }
    areas_.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
}

NavMeshBuilder::Box NavMeshBuilder::MakeBox(const Vec3 k[8], bool walkable) {
    Box box;
    for (int i = 0; i < 8; ++i) box.corners[i] = k[i];
    box.walkable = walkable;
    for (int a = 0; a < 3; ++a) {
        box.bmin[a] = box.bmax[a] = k[0][a];
        for (int i = 1; i < 8; ++i) {
            box.bmin[a] = std::min(box.bmin[a], k[i][a]);
            box.bmax[a] = std::max(box.bmax[a], k[i][a]);
        }
    }
    Vec3 centre(0.0f);
    for (int i = 0; i < 8; ++i) centre += k[i] * 0.125f;
    box.solid = true;
    for (int f = 0; f < 6 && box.solid; ++f) {
        const int* q = kBoxFaces[f];
        Vec3 n = glm::cross(k[q[1]] - k[q[0]], k[q[2]] - k[q[0]]);
        if (glm::length(n) < 1e-9f) n = glm::cross(k[q[2]] - k[q[0]], k[q[3]] - k[q[0]]);
        const float len = glm::length(n);
        if (!(len > 1e-9f)) {
            box.solid = false;  // flat: its faces are all there is
            break;
        }
        n /= len;
        float d = -glm::dot(n, k[q[0]]);
        if (glm::dot(n, centre) + d > 0.0f) {
            n = -n;
            d = -d;
        }
        box.planes[f][0] = n.x;
        box.planes[f][1] = n.y;
        box.planes[f][2] = n.z;
        box.planes[f][3] = d;
        if (f == 0) box.upright = n.y > 0.9999f;
    }
    // A box with its top below its bottom (negative height) is the same box upside down.
    if (box.solid && box.planes[0][1] < -0.9999f) box.upright = true;
    return box;
}

void NavMeshBuilder::AddBox(const Vec3 k[8], bool walkable) { boxes_.push_back(MakeBox(k, walkable)); }

bool NavMeshBuilder::Build(const Config& c, WorkerPool& pool, Result& out, std::string& error) {
    FreeTiles(out);
    out = Result{};
    // Boxes that a fill by column centres would render badly keep their faces as triangles.
    std::vector<float> verts = verts_;
    std::vector<unsigned char> areas = areas_;
    std::vector<std::pair<uint32_t, unsigned char>> fills;  // (box, area of its top)
    const float minNormalY = std::cos(c.agentMaxSlope * 3.14159265f / 180.0f);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const Box& box = boxes_[i];
        const Vec3* k = box.corners;
        const float w = glm::length(Vec3(k[5].x - k[4].x, 0.0f, k[5].z - k[4].z));
        const float d = glm::length(Vec3(k[7].x - k[4].x, 0.0f, k[7].z - k[4].z));
        const bool fillOnly = box.solid && box.upright && std::min(w, d) >= 3.0f * c.cellSize;
        if (box.solid) fills.push_back({static_cast<uint32_t>(i), fillOnly && box.walkable ? RC_WALKABLE_AREA : RC_NULL_AREA});
        if (fillOnly) continue;
        for (int f = 0; f < 6; ++f) {
            const int* q = kBoxFaces[f];
            const unsigned char area = f == 0 && box.walkable ? RC_WALKABLE_AREA : RC_NULL_AREA;
            const int order[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (const auto& t : order) {
                for (int v : t) {
                    verts.push_back(k[v].x);
                    verts.push_back(k[v].y);
                    verts.push_back(k[v].z);
                }
                areas.push_back(area);
            }
        }
    }
    // Walkable fills go first in every tile (see FillBox).
    std::stable_sort(fills.begin(), fills.end(), [](const auto& x, const auto& y) {
        return (x.second == RC_WALKABLE_AREA) > (y.second == RC_WALKABLE_AREA);
    });

    const size_t ntris = areas.size();
    if (ntris == 0 && fills.empty()) {
        error = "no walkable surfaces";
        return false;
    }
    float bmin[3], bmax[3];
    if (ntris > 0) {
        rcVcopy(bmin, &verts[0]);
        rcVcopy(bmax, &verts[0]);
    } else {
        rcVcopy(bmin, boxes_[fills[0].first].bmin);
        rcVcopy(bmax, boxes_[fills[0].first].bmax);
    }
    // Too steep walkable faces (a tilted roof) are solid.
    bool anyWalkable = !fills.empty() && fills[0].second == RC_WALKABLE_AREA;
    for (size_t t = 0; t < ntris; ++t) {
        const float* v = &verts[t * 9];
        for (int k = 0; k < 3; ++k) {
            rcVmin(bmin, v + k * 3);
            rcVmax(bmax, v + k * 3);
        }
        if (areas[t] == RC_WALKABLE_AREA) {
            float e0[3], e1[3], n[3];
            rcVsub(e0, v + 3, v);
            rcVsub(e1, v + 6, v);
            rcVcross(n, e0, e1);
            const float len = std::sqrt(rcVdot(n, n));
            if (len <= 0.0f || std::fabs(n[1]) / len < minNormalY) areas[t] = RC_NULL_AREA;
            else anyWalkable = true;
        }
    }
    for (const auto& f : fills) {
        rcVmin(bmin, boxes_[f.first].bmin);
        rcVmax(bmax, boxes_[f.first].bmax);
    }
    if (!anyWalkable) {
        error = "no walkable surfaces";
        return false;
    }
    bmax[1] += c.agentHeight;
    // The tile grid starts on a whole unit, plus 1/64: levels put their pieces and their units
    // on round coordinates, and a unit walking exactly along a tile's edge or through its corner
    // can be caught by Detour on the wrong side of it, going back and forth.
    for (int a : {0, 2}) bmin[a] = std::floor(bmin[a] - 1.0f / 64.0f) + 1.0f / 64.0f;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = c.cellSize;
    cfg.ch = c.cellHeight;
    cfg.walkableSlopeAngle = c.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(c.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(c.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(c.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::max(16, c.tileSize);
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // Sparse height samples: the city's walkable faces are flat or plain ramps, which the
    // polygons' corners follow; dense sampling (every 6 cells) cost a fifth of the build.
    cfg.detailSampleDist = 12.0f;
    cfg.detailSampleMaxError = cfg.ch;

    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const int tw = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    const int th = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    if (static_cast<int64_t>(tw) * th > (int64_t(1) << 20)) {
        error = "the walkable area is too large for its cell size";
        return false;
    }

    // Each triangle goes to every tile its bounds reach, border included.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    std::vector<std::vector<uint32_t>> bins(static_cast<size_t>(tw) * static_cast<size_t>(th));
    for (size_t t = 0; t < ntris; ++t) {
        const float* v = &verts[t * 9];
        const float minX = std::min({v[0], v[3], v[6]}) - border, maxX = std::max({v[0], v[3], v[6]}) + border;
        const float minZ = std::min({v[2], v[5], v[8]}) - border, maxZ = std::max({v[2], v[5], v[8]}) + border;
        const int x0 = std::clamp(static_cast<int>(std::floor((minX - bmin[0]) / tileWorld)), 0, tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((maxX - bmin[0]) / tileWorld)), 0, tw - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((minZ - bmin[2]) / tileWorld)), 0, th - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((maxZ - bmin[2]) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) bins[static_cast<size_t>(z) * tw + x].push_back(static_cast<uint32_t>(t));
    }
    std::vector<std::vector<std::pair<uint32_t, unsigned char>>> fillBins(bins.size());
    for (const auto& f : fills) {
        const Box& s = boxes_[f.first];
        const int x0 = std::clamp(static_cast<int>(std::floor((s.bmin[0] - border - bmin[0]) / tileWorld)), 0, tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((s.bmax[0] + border - bmin[0]) / tileWorld)), 0, tw - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((s.bmin[2] - border - bmin[2]) / tileWorld)), 0, th - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((s.bmax[2] + border - bmin[2]) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) fillBins[static_cast<size_t>(z) * tw + x].push_back(f);
    }

    // Upright boxes whose sides face along x and z are cut to the tile (a cell beyond its
    // heightfield, so no column changes): a street or a wall that runs past many tiles then
    // looks the same from each of them.
    std::vector<char> axisAligned(boxes_.size(), 0);
    for (const auto& f : fills) {
        const Box& box = boxes_[f.first];
        bool aligned = box.upright;
        for (int k = 2; k < 6 && aligned; ++k)  // the sides
            aligned = std::fabs(box.planes[k][0]) >= 1.0f - 1e-6f || std::fabs(box.planes[k][2]) >= 1.0f - 1e-6f;
        axisAligned[f.first] = aligned;
    }
    cfg.bmin[1] = bmin[1];
    cfg.bmax[1] = bmax[1];
    const float clipLo = -border - cfg.cs, clipHi = tileWorld + border + cfg.cs;
    auto tileOrigin = [&](size_t i, float* o) {
        o[0] = bmin[0] + static_cast<float>(i % static_cast<size_t>(tw)) * tileWorld;
        o[1] = 0.0f;
        o[2] = bmin[2] + static_cast<float>(i / static_cast<size_t>(tw)) * tileWorld;
    };

    std::vector<TileKey> keys(bins.size());
    pool.ParallelFor(bins.size(), 4, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (bins[i].empty() && fillBins[i].empty()) continue;
            float o[3];
            tileOrigin(i, o);
            TileKey& key = keys[i];
            // Records in a fixed order (walkable fills, other fills, triangles; each group sorted
            // by content), so that the same pieces listed in another order make the same key.
            std::vector<std::array<uint32_t, 26>> fillRecords;
            std::vector<std::array<uint32_t, 10>> triRecords;
            size_t walkableFills = 0;
            for (const auto& f : fillBins[i]) {
                const Box& box = boxes_[f.first];
                std::array<uint32_t, 26> rec;
                rec[0] = f.second;
                rec[1] = box.walkable ? 1u : 0u;
                if (axisAligned[f.first]) {
                    // Cut to the tile and listed corner by corner the same way whichever way the
                    // box was turned.
                    float lo[3], hi[3];
                    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = Snap(box.corners[0][a] - o[a]);
                    for (int k = 1; k < 8; ++k)
                        for (int a = 0; a < 3; ++a) {
                            const float v = Snap(box.corners[k][a] - o[a]);
                            lo[a] = std::min(lo[a], v);
                            hi[a] = std::max(hi[a], v);
                        }
                    for (int a : {0, 2}) {
                        lo[a] = std::clamp(lo[a], clipLo, clipHi);
                        hi[a] = std::clamp(hi[a], clipLo, clipHi);
                    }
                    if (!(lo[0] < hi[0]) || !(lo[2] < hi[2])) continue;  // wholly beyond the heightfield
                    static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 8; ++k) {
                        const int* q = kCorner[k % 4];
                        rec[2 + k * 3] = Bits(q[0] ? hi[0] : lo[0]);
                        rec[3 + k * 3] = Bits(k < 4 ? lo[1] : hi[1]);
                        rec[4 + k * 3] = Bits(q[1] ? hi[2] : lo[2]);
                    }
                } else {
                    for (int k = 0; k < 8; ++k)
                        for (int a = 0; a < 3; ++a) rec[2 + k * 3 + a] = Bits(Snap(box.corners[k][a] - o[a]));
                }
                if (f.second == RC_WALKABLE_AREA) ++walkableFills;
                fillRecords.push_back(rec);
            }
            for (uint32_t t : bins[i]) {
                const float* v = &verts[static_cast<size_t>(t) * 9];
                std::array<uint32_t, 10> rec;
                rec[0] = areas[t];
                for (int k = 0; k < 9; ++k) rec[1 + k] = Bits(Snap(v[k] - o[k % 3]));
                triRecords.push_back(rec);
            }
            std::sort(fillRecords.begin(), fillRecords.begin() + static_cast<std::ptrdiff_t>(walkableFills));
            std::sort(fillRecords.begin() + static_cast<std::ptrdiff_t>(walkableFills), fillRecords.end());
            std::sort(triRecords.begin(), triRecords.end());
            key.words.reserve(fillRecords.size() * 26 + triRecords.size() * 10);
            for (const auto& rec : fillRecords) key.words.insert(key.words.end(), rec.begin(), rec.end());
            for (const auto& rec : triRecords) key.words.insert(key.words.end(), rec.begin(), rec.end());
            key.fills = static_cast<uint32_t>(fillRecords.size());
            key.tris = static_cast<uint32_t>(triRecords.size());
            uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(key.fills) << 32 | key.tris);
            for (uint32_t w : key.words) h = (h ^ w) * 1099511628211ull;
            key.hash = h;
        }
    });

    // Each distinct tile is built once, by the first tile (in tile order) that has it.
    std::vector<size_t> source(bins.size(), SIZE_MAX);
    std::vector<size_t> distinct;
    {
        std::unordered_map<uint64_t, std::vector<size_t>> seen;
        for (size_t i = 0; i < bins.size(); ++i) {
            if (bins[i].empty() && fillBins[i].empty()) continue;
            if (keys[i].fills == 0 && keys[i].tris == 0) continue;
            if (c.reuseIdenticalTiles) {
                std::vector<size_t>& bucket = seen[keys[i].hash];
                for (size_t j : bucket)
                    if (keys[j] == keys[i]) {
                        source[i] = j;
                        break;
                    }
                if (source[i] != SIZE_MAX) continue;
                bucket.push_back(i);
            }
            source[i] = i;
            distinct.push_back(i);
        }
    }
    // The busiest tiles first, so no thread is left with a big one at the end.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [&](size_t x, size_t y) { return keys[x].words.size() > keys[y].words.size(); });

    std::vector<LocalMesh> local(bins.size());
    std::vector<char> failed(bins.size(), 0);
    auto buildDistinct = [&](size_t begin, size_t end) {
        std::vector<float> tv;
        std::vector<unsigned char> ta;
        std::vector<Box> tb;
        std::vector<unsigned char> fa;
        for (size_t d = begin; d < end; ++d) {
            const size_t i = distinct[d];
            const TileKey& key = keys[i];
            tv.clear();
            ta.clear();
            tb.clear();
            fa.clear();
            size_t w = 0;
            for (uint32_t k = 0; k < key.fills; ++k) {
                fa.push_back(static_cast<unsigned char>(key.words[w]));
                const bool walkable = key.words[w + 1] != 0;
                Vec3 corners[8];
                for (int q = 0; q < 8; ++q)
                    corners[q] = Vec3(FromBits(key.words[w + 2 + q * 3]), FromBits(key.words[w + 3 + q * 3]),
                                      FromBits(key.words[w + 4 + q * 3]));
                tb.push_back(MakeBox(corners, walkable));
                w += 26;
            }
            for (uint32_t k = 0; k < key.tris; ++k) {
                ta.push_back(static_cast<unsigned char>(key.words[w]));
                for (int q = 0; q < 9; ++q) tv.push_back(FromBits(key.words[w + 1 + q]));
                w += 10;
            }
            if (!BuildLocal(cfg, tv, ta, tb, fa, tileWorld, local[i])) failed[i] = 1;
        }
    };
    // With someone watching, the tiles are built in about twenty runs, each shared out over the
    // threads, and progress is told between them; every tile comes out the same either way.
    if (c.progress) c.progress(0.1f);
    const size_t perRun = std::max<size_t>(1, c.progress ? (distinct.size() + 19) / 20 : distinct.size());
    for (size_t first = 0; first < distinct.size(); first += perRun) {
        const size_t runEnd = std::min(distinct.size(), first + perRun);
        pool.ParallelFor(runEnd - first, 1, [&](size_t begin, size_t end) { buildDistinct(first + begin, first + end); });
        if (c.progress) c.progress(0.1f + 0.8f * static_cast<float>(runEnd) / static_cast<float>(distinct.size()));
    }
    out.tilesBuilt = static_cast<int>(distinct.size());

    std::vector<Tile> tiles(bins.size());
    pool.ParallelFor(bins.size(), 16, [&](size_t begin, size_t end) {
        std::vector<float> scratch;
        for (size_t i = begin; i < end; ++i) {
            if (source[i] == SIZE_MAX || !local[source[i]].pmesh) continue;
            Tile& tile = tiles[i];
            tile.x = static_cast<int>(i % static_cast<size_t>(tw));
            tile.z = static_cast<int>(i / static_cast<size_t>(tw));
            float o[3];
            tileOrigin(i, o);
            if (!MakeTileData(local[source[i]], o, c, scratch, tile)) failed[i] = 1;
        }
    });

    if (c.progress) c.progress(1.0f);
    out.origin = Vec3(bmin[0], bmin[1], bmin[2]);
    out.tileWorldSize = tileWorld;
    out.tilesX = tw;
    out.tilesZ = th;
    bool ok = true;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (failed[i]) ok = false;
        if (!tiles[i].data) continue;
        out.maxPolysPerTile = std::max(out.maxPolysPerTile, tiles[i].polys);
        out.tiles.push_back(tiles[i]);
    }
    if (!ok) {
        FreeTiles(out);
        error = "a tile of the walkable mesh could not be built (out of memory or too many vertices)";
        return false;
    }
    if (out.tiles.empty()) {
        error = "the walkable surfaces leave no room for an agent";
        return false;
    }
    return true;
}

void NavMeshBuilder::FreeTiles(Result& r) {
    for (Tile& t : r.tiles) {
        dtFree(t.data);
        t.data = nullptr;
    }
    r.tiles.clear();
}

}  // namespace ls
