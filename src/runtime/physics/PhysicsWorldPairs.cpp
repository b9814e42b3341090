// The pair finder: the grids of solids, and the candidate pairs found anew or mended.
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/PhysicsWorldInline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "runtime/physics/ShapeTests.h"
#include "runtime/physics/TableRoom.h"

namespace ls {

using namespace tableroom;

namespace {
// Waking the workers costs more than these short loops below several thousand queries.
constexpr size_t kSerialBelow = 4096;
}  // namespace

void PhysicsWorld::BuildProbeGrid(bool moving, std::vector<Probe>& probes, std::vector<LayerGrid>& grids, bool refit) {
    probeSlots_.clear();
    for (const Contact& o : order_) {
        const Handle& h = handles_[o.slot];
        if (h.live && h.gen == o.gen && h.moving == moving && !h.trigger) PushRoom(probeSlots_, o.slot);
    }
    const size_t n = probeSlots_.size();
    // Moving ones are filed by their grown boxes, which fat_ keeps by slot: the grid holds them
    // while they stay inside. Static ones by their shapes' own boxes. Neither is copied aside:
    // each probe is made straight into its sorted place.
    if (moving)
        pool_.ParallelFor(n, 2048, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                const uint32_t slot = probeSlots_[k];
                if (!refit && place_[slot] != kNoPlace) continue;
                const Entry& e = entries_[slot];
                const Vec3 grow(kMargin);
                fat_[slot] = {e.shape.aabbMin - grow, e.shape.aabbMax + grow};
            }
        });
    auto boxOf = [&](uint32_t slot) -> Box {
        if (moving) return fat_[slot];
        const WorldShape& sh = entries_[slot].shape;
        return {sh.aabbMin, sh.aabbMax};
    };
    Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (const uint32_t slot : probeSlots_) {
        const Box b = boxOf(slot);
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    // The layers present, lowest bit first; a handful at most in a match.
    layerBits_.clear();
    ResizeRoom(probeLayer_, n);
    for (size_t k = 0; k < n; ++k) {
        const uint32_t bit = masks_[probeSlots_[k]].layerBit;
        auto at = std::find(layerBits_.begin(), layerBits_.end(), bit);
        if (at == layerBits_.end()) {
            layerBits_.push_back(bit);
            at = layerBits_.end() - 1;
        }
        probeLayer_[k] = static_cast<uint8_t>(at - layerBits_.begin());
    }
    if (layerBits_.size() > 1) {
        std::vector<uint32_t>& unsorted = probeStart_;  // only a scratch here
        unsorted.assign(layerBits_.begin(), layerBits_.end());
        std::sort(layerBits_.begin(), layerBits_.end());
        uint8_t rank[33];
        for (size_t l = 0; l < unsorted.size(); ++l)
            rank[l] = static_cast<uint8_t>(std::lower_bound(layerBits_.begin(), layerBits_.end(), unsorted[l]) - layerBits_.begin());
        for (uint8_t& l : probeLayer_) l = rank[l];
    }
    const size_t layers = layerBits_.size();
    // Counting sort by layer, then by the cell of each shape's low corner (cells as the grid will
    // lay them out, capped in number), so that colliders near each other sit near each other.
    grids.resize(layers);
    ResizeRoom(probes, n);
    if (n > 0) {
        const double area = std::max(double(hi.x) - lo.x, 1e-3) * std::max(double(hi.z) - lo.z, 1e-3);
        const float cell = std::max({cellSize_, 1e-3f, static_cast<float>(std::sqrt(area * static_cast<double>(layers) / double(1 << 20)) * 1.01)});
        const int w = std::clamp(static_cast<int>((hi.x - lo.x) / cell) + 1, 1, 4096);
        const int h = std::clamp(static_cast<int>((hi.z - lo.z) / cell) + 1, 1, 4096);
        const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
        ResizeRoom(probeKeys_, n);
        probeStart_.assign(cells * layers + 1, 0);
        for (size_t k = 0; k < n; ++k) {
            const Box b = boxOf(probeSlots_[k]);
            const int x = std::clamp(static_cast<int>((b.min.x - lo.x) / cell), 0, w - 1);
            const int z = std::clamp(static_cast<int>((b.min.z - lo.z) / cell), 0, h - 1);
            probeKeys_[k] = static_cast<uint32_t>(probeLayer_[k] * cells + static_cast<size_t>(z * w + x));
            ++probeStart_[probeKeys_[k] + 1];
        }
        for (size_t c = 1; c < probeStart_.size(); ++c) probeStart_[c] += probeStart_[c - 1];
        // The entries are read in creation order, near enough to their order in memory; the
        // probes are written where they sort to.
        for (size_t k = 0; k < n; ++k) {
            if (k + kFetchEntry < n) __builtin_prefetch(&entries_[probeSlots_[k + kFetchEntry]]);
            const uint32_t slot = probeSlots_[k];
            const Entry& e = entries_[slot];
            probes[probeStart_[probeKeys_[k]]++] = {e.serial, e.body, slot, e.gen, masks_[slot].layerBit, masks_[slot].exclude};
        }
        // probeStart_[c] is now where key c ends: layer l's probes end where its last cell does.
        // The layers' grids are apart, so they are built side by side.
        pool_.ParallelFor(layers, 1, [&](size_t begin, size_t end) {
            for (size_t l = begin; l < end; ++l) {
                const uint32_t first = l == 0 ? 0u : probeStart_[l * cells - 1];
                const uint32_t last = probeStart_[(l + 1) * cells - 1];
                std::vector<UniformGrid::Item>& items = grids[l].grid.items();
                items.clear();
                for (uint32_t i = first; i < last; ++i) {
                    const Box b = boxOf(probes[i].slot);
                    items.push_back({i, b.min, b.max});
                }
                grids[l].layerBit = layerBits_[l];
                grids[l].grid.Build(cellSize_);
            }
        });
    }
    if (moving && refit) {
        layout_ = {};
        if (n > 0) {
            const double ex = std::max(double(hi.x) - lo.x, 1e-3), ez = std::max(double(hi.z) - lo.z, 1e-3);
            const float cell = std::max({cellSize_, 1e-3f, static_cast<float>(std::sqrt(ex * ez / double(1 << 20)) * 1.01)});
            layout_.minX = lo.x;
            layout_.minZ = lo.z;
            layout_.inv = 1.0f / cell;
            layout_.w = static_cast<uint32_t>(std::clamp(std::ceil(ex / cell), 1.0, 4096.0));
            layout_.h = static_cast<uint32_t>(std::clamp(std::ceil(ez / cell), 1.0, 4096.0));
        }
    }
}

void PhysicsWorld::BuildSolidGrid() {
    BuildProbeGrid(true, solidProbes_, solidGrids_);
    // The grown boxes are new: pairs found with the old ones no longer stand (the step finds
    // them again right after building the grid itself).
    pairsStale_ = true;
    triggerGridStale_ = true;
    movingAdded_ = false;
}

void PhysicsWorld::BuildStaticGrid() {
    BuildProbeGrid(false, staticProbes_, staticGrids_);
    staticGridDirty_ = false;
}

void PhysicsWorld::FindPairs() {
    ++pairSearches_;
    BuildSolidGrid();
    if (staticGridDirty_) BuildStaticGrid();
    queries_.clear();
    for (const Contact& o : order_)
        if (handles_[o.slot].query) PushRoom(queries_, o);
    // The queries run in the order of the grid cells they start in (a counting sort).
    const size_t ncell = layout_.count();
    queryStart_.assign(ncell + 1, 0);
    MakeRoom(queryKeys_, queries_.size());
    queryKeys_.resize(queries_.size());
    // Waking the workers costs more than these short loops below several thousand queries.
    pool_.ParallelFor(queries_.size(), kSerialBelow, [this](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const WorldShape& sh = entries_[queries_[i].slot].shape;
            queryKeys_[i] = layout_.Cell((sh.aabbMin + sh.aabbMax) * 0.5f);
        }
    });
    for (const uint32_t k : queryKeys_) ++queryStart_[k + 1];
    for (size_t c = 0; c < ncell; ++c) queryStart_[c + 1] += queryStart_[c];
    for (uint32_t& k : queryKeys_) k = queryStart_[k]++;  // now the query's place in the cell order
    MakeRoom(askers_, queries_.size());
    askers_.resize(queries_.size());
    pool_.ParallelFor(queries_.size(), kSerialBelow, [this](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const Contact& qc = queries_[i];
            const Entry& e = entries_[qc.slot];
            const Vec3 grow(e.moving ? kMargin : 0.0f);
            const Box box{e.shape.aabbMin - grow, e.shape.aabbMax + grow};
            if (e.moving) fat_[qc.slot] = box;
            askers_[queryKeys_[i]] = {box, e.body, e.serial, qc.slot, static_cast<uint32_t>(i), qc.gen, 0,
                                       masks_[qc.slot].layerBit, masks_[qc.slot].exclude, e.trigger, e.moving};
        }
    });
    // Every collider's place: by the cell of its centre (a counting sort), then filled.
    placeStart_.assign(ncell + 1, 0);
    MakeRoom(placeKeys_, order_.size());
    placeKeys_.resize(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        const WorldShape& sh = entries_[order_[i].slot].shape;
        placeKeys_[i] = layout_.Cell((sh.aabbMin + sh.aabbMax) * 0.5f);
        ++placeStart_[placeKeys_[i] + 1];
    }
    for (size_t c = 0; c < ncell; ++c) placeStart_[c + 1] += placeStart_[c];
    for (size_t i = 0; i < order_.size(); ++i) place_[order_[i].slot] = placeStart_[placeKeys_[i]]++;
    MakeRoom(near_, order_.size());
    near_.resize(order_.size());
    pool_.ParallelFor(order_.size(), 2048, [this](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const uint32_t slot = order_[i].slot;
            SetRecord(near_[place_[slot]], slot, entries_[slot].moving);
        }
    });
    std::fill(askerOf_.begin(), askerOf_.end(), kNoPlace);
    std::fill(refresh_.begin(), refresh_.end(), uint8_t{0});
    for (uint32_t i = 0; i < askers_.size(); ++i) {
        askers_[i].place = place_[askers_[i].slot];
        askerOf_[askers_[i].slot] = i;
    }
    const size_t nrun = (askers_.size() + kRunLength - 1) / kRunLength;
    // The runs cover about the streets they covered when the pairs were last found: each is
    // given a list by what its stretch found then.
    if (candNeed_.size() < nrun) ResizeRoom(candNeed_, nrun);
    SortRunsByNeed(candNeed_, nrun);
    MatchRoom(candRuns_, nrun, runsByNeed_, listsByRoom_, candHold_);
    MakeRoom(candidates_, queries_.size());
    candidates_.resize(queries_.size());
    EnsureScratch();
    pool_.ParallelFor(nrun, 1, [this](size_t begin, size_t end) {
        const uint32_t mine = ClaimScratch();
        std::vector<uint64_t>& keys = scratch_[mine].keys;
        for (size_t r = begin; r < end; ++r) {
            std::vector<uint32_t>& out = candRuns_[r];
            out.clear();
            const size_t last = std::min(askers_.size(), (r + 1) * kRunLength);
            for (size_t i = r * kRunLength; i < last; ++i) {
                const uint32_t first = static_cast<uint32_t>(out.size());
                FindCandidates(askers_[i], keys, out);
                candidates_[i] = {static_cast<uint32_t>(r), first, static_cast<uint32_t>(out.size()) - first};
            }
        }
        ReleaseScratch(mine);
    });
    candidatesFound_ = 0;
    for (size_t r = 0; r < nrun; ++r) {
        std::vector<uint32_t>& list = candRuns_[r];
        candidatesFound_ += list.size();
        candNeed_[r] = static_cast<uint32_t>(list.size());
    }
    candidatesMended_ = leftSince_ = 0;
    joined_.clear();
    remasked_.clear();
    membersChanged_ = solidsChanged_ = false;
    pairsStale_ = false;
}

bool PhysicsWorld::MendPairs() {
    // Past a point, mended candidates and records of the departed cost more than a fresh start.
    size_t solids = remasked_.size();
    for (const Contact& j : joined_) {
        const Handle& h = handles_[j.slot];
        if (h.live && h.gen == j.gen && !h.trigger) ++solids;
    }
    if (solids > MostNewcomers() || candidatesMended_ > candidatesFound_ / 2 + 4096 ||
        leftSince_ + joined_.size() > askers_.size() / 8 + 64)
        return false;
    // The moving colliders that joined: a record, a query, and for a solid a place in others'.
    for (const Contact& j : joined_) {
        const Handle& h = handles_[j.slot];
        if (!h.live || h.gen != j.gen) continue;  // gone again
        const uint32_t slot = j.slot;
        const Entry& e = entries_[slot];
        const uint32_t place = static_cast<uint32_t>(near_.size());
        MakeRoom(near_, near_.size() + 1);
        MakeRoom(askers_, askers_.size() + 1);
        MakeRoom(candidates_, candidates_.size() + 1);
        near_.emplace_back();
        SetRecord(near_.back(), slot, true);
        place_[slot] = place;
        const Vec3 grow(kMargin);
        fat_[slot] = {e.shape.aabbMin - grow, e.shape.aabbMax + grow};
        askerOf_[slot] = static_cast<uint32_t>(askers_.size());
        askers_.push_back({fat_[slot], e.body, e.serial, slot, 0, e.gen, place, masks_[slot].layerBit, masks_[slot].exclude,
                           e.trigger, true});
        candidates_.push_back({0, 0, 0});
        refresh_[slot] = kRefindOwn;
        if (!e.trigger) remasked_.push_back(slot);
        ++leftSince_;  // it grows the records and the queries as much as one leaving leaves behind
    }
    joined_.clear();
    newcomers_.clear();
    for (const uint32_t slot : remasked_) {
        const Entry& e = entries_[slot];
        if (!e.live || place_[slot] == kNoPlace) continue;
        // Filed anew around where it is: its own candidates are found with the same box.
        const Vec3 grow(kMargin);
        fat_[slot] = {e.shape.aabbMin - grow, e.shape.aabbMax + grow};
        newcomers_.push_back({fat_[slot], {e.serial, e.body, slot, e.gen, masks_[slot].layerBit, masks_[slot].exclude}, place_[slot]});
    }
    remasked_.clear();
    if (solidsChanged_) {
        BuildProbeGrid(true, solidProbes_, solidGrids_, false);
        triggerGridStale_ = true;
        solidsChanged_ = false;
    }
    if (membersChanged_) {
        queries_.clear();
        for (const Contact& o : order_)
            if (handles_[o.slot].query) PushRoom(queries_, o);
        for (uint32_t k = 0; k < queries_.size(); ++k) askers_[askerOf_[queries_[k].slot]].index = k;
        membersChanged_ = false;
    }
    const size_t nrun = (askers_.size() + kRunLength - 1) / kRunLength;
    if (candRuns_.size() < nrun) candRuns_.resize(nrun);
    std::atomic<size_t> mended{0};
    EnsureScratch();
    pool_.ParallelFor(nrun, 1, [this, &mended](size_t begin, size_t end) {
        size_t written = 0;
        const uint32_t mine = ClaimScratch();
        std::vector<Contact>& scratch = scratch_[mine].contacts;
        std::vector<uint64_t>& keys = scratch_[mine].keys;
        std::vector<uint32_t>& merged = scratch_[mine].merged;
        std::vector<uint32_t>& nearby = scratch_[mine].nearby;
        for (size_t r = begin; r < end; ++r) {
            std::vector<uint32_t>& out = candRuns_[r];
            const size_t last = std::min(askers_.size(), (r + 1) * kRunLength);
            // Mending writes a query's candidates anew at the end of its run's list and leaves the
            // old ones behind: a full list is packed down to what its queries hold now before it
            // is let grow, and grows only when packing would leave it nearly full.
            auto room = [&](size_t n) {
                if (out.size() + n <= out.capacity()) return;
                std::array<std::pair<uint32_t, uint32_t>, kRunLength> spans;  // where each begins, the query
                size_t held = 0;
                for (size_t i = r * kRunLength; i < last; ++i)
                    if (candidates_[i].run == r && candidates_[i].count > 0) spans[held++] = {candidates_[i].begin, static_cast<uint32_t>(i)};
                std::sort(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(held));
                uint32_t to = 0;
                for (size_t k = 0; k < held; ++k) {
                    Span& s = candidates_[spans[k].second];
                    std::copy(out.begin() + s.begin, out.begin() + s.begin + s.count, out.begin() + to);
                    s.begin = to;
                    to += s.count;
                }
                out.resize(to);
                if (4 * (out.size() + n) > 3 * out.capacity()) out.reserve((out.size() + n) * 3 / 2 + 64);
            };
            // A run's queries lie close together: only the newcomers near all of them are asked about.
            nearby.clear();
            if (!newcomers_.empty()) {
                Box all{Vec3(std::numeric_limits<float>::infinity()), Vec3(-std::numeric_limits<float>::infinity())};
                for (size_t i = r * kRunLength; i < last; ++i) {
                    all.min = glm::min(all.min, askers_[i].box.min);
                    all.max = glm::max(all.max, askers_[i].box.max);
                }
                for (uint32_t k = 0; k < newcomers_.size(); ++k)
                    if (ShapeTests::AabbOverlap(all.min, all.max, newcomers_[k].box.min, newcomers_[k].box.max)) nearby.push_back(k);
            }
            for (size_t i = r * kRunLength; i < last; ++i) {
                Asker& q = askers_[i];
                if (q.dead) continue;
                uint8_t& flags = refresh_[q.slot];
                if (flags & kRefindOwn) {
                    const Entry& e = entries_[q.slot];
                    const Vec3 grow(q.moving ? kMargin : 0.0f);
                    if (q.moving) {
                        q.box = {e.shape.aabbMin - grow, e.shape.aabbMax + grow};
                        fat_[q.slot] = q.box;
                    }
                    q.layerBit = masks_[q.slot].layerBit;
                    q.exclude = masks_[q.slot].exclude;
                    merged.clear();
                    FindCandidates(q, keys, merged);
                    room(merged.size());
                    const uint32_t first = static_cast<uint32_t>(out.size());
                    out.insert(out.end(), merged.begin(), merged.end());
                    candidates_[i] = {static_cast<uint32_t>(r), first, static_cast<uint32_t>(merged.size())};
                    written += candidates_[i].count;
                    flags = 0;
                    continue;
                }
                flags = 0;
                if (nearby.empty()) continue;
                // The newcomers this query would have found: as FindCandidates would take them.
                merged.clear();
                for (const uint32_t k : nearby) {
                    const Newcomer& n = newcomers_[k];
                    const Probe& o = n.probe;
                    if (o.slot == q.slot || (q.body && o.body == q.body) || Excluded(q, o)) continue;
                    if (!q.trigger && o.serial < q.serial) continue;
                    if (!ShapeTests::AabbOverlap(q.box.min, q.box.max, n.box.min, n.box.max)) continue;
                    merged.push_back(n.place);
                }
                if (merged.empty()) continue;
                const Span old = candidates_[i];
                const uint32_t* had = candRuns_[old.run].data() + old.begin;
                scratch.clear();
                for (uint32_t k = 0; k < old.count; ++k) scratch.push_back({near_[had[k]].serial, had[k], 0});
                for (const uint32_t place : merged) {
                    const Serial serial = near_[place].serial;
                    auto at = std::lower_bound(scratch.begin(), scratch.end(), serial,
                                               [](const Contact& c, Serial s) { return c.serial < s; });
                    bool present = false;
                    for (auto it = at; it != scratch.end() && it->serial == serial; ++it) present |= it->slot == place;
                    if (!present) scratch.insert(at, {serial, place, 0});
                }
                // A collider that left and came back has both records, the old one marked.
                if (scratch.size() == old.count) continue;
                room(scratch.size());
                const uint32_t first = static_cast<uint32_t>(out.size());
                for (const Contact& c : scratch) out.push_back(c.slot);
                candidates_[i] = {static_cast<uint32_t>(r), first, static_cast<uint32_t>(scratch.size())};
                written += scratch.size();
            }
        }
        ReleaseScratch(mine);
        mended.fetch_add(written, std::memory_order_relaxed);
    });
    candidatesMended_ += mended.load();
    return true;
}

// Every collider that may touch the query until the pairs are found again, by serial; pairs that
// either side's excluded layers rule out are never candidates (a changed layer or mask has the
// pairs found again). What else can change in the meantime (destruction, the shapes) is left to
// the exact tests.
void PhysicsWorld::FindCandidates(const Asker& q, std::vector<uint64_t>& keys, std::vector<uint32_t>& places) {
    // By serial, then slot, in one word: serials are unique, so this sorts as by serial alone.
    keys.clear();
    auto add = [&keys](const Probe& o) { keys.push_back(uint64_t{o.serial} << 32 | o.slot); };
    for (const LayerGrid& g : solidGrids_) {
        if (q.exclude & g.layerBit) continue;
        g.grid.Query(q.box.min, q.box.max, [&](const UniformGrid::Item& it) {
            const Probe& o = solidProbes_[it.slot];
            if (o.slot == q.slot) return;
            if (q.body && o.body == q.body) return;
            if (Excluded(q, o)) return;
            // Two moving solids are tested once, by the older of the two.
            if (!q.trigger && o.serial < q.serial) return;
            add(o);
        });
    }
    if (q.moving)
        for (const LayerGrid& g : staticGrids_) {
            if (q.exclude & g.layerBit) continue;
            g.grid.Query(q.box.min, q.box.max, [&](const UniformGrid::Item& it) {
                const Probe& o = staticProbes_[it.slot];
                if (Excluded(q, o)) return;
                add(o);
            });
        }
    std::sort(keys.begin(), keys.end());
    MakeRunRoom(places, places.size() + keys.size());
    for (const uint64_t k : keys) places.push_back(place_[static_cast<uint32_t>(k)]);
}

}  // namespace ls
