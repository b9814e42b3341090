#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/ShapeTests.h"
#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {
bool BySerial(const auto& a, const auto& b) { return a.serial < b.serial; }
constexpr size_t kSerialBelow = 4096;
bool IsRound(const WorldShape& s) { return s.kind == WorldShape::Kind::Sphere || s.kind == WorldShape::Kind::Capsule; }
// The world's big tables grow by an eighth, not double: a level's count of colliders settles
// soon, and the doubled half of a table would stand empty for the rest of the match.
template <class V>
void MakeRoom(V& v, size_t size) {
    if (size > v.capacity()) v.reserve(size + size / 8 + 64);
}
template <class V, class T>
void PushRoom(V& v, const T& x) {
    MakeRoom(v, v.size() + 1);
    v.push_back(x);
}
template <class V>
void ResizeRoom(V& v, size_t size) {
    MakeRoom(v, size);
    v.resize(size);
}
// A run's lists (its contacts, reports and candidates) are many small ones whose lengths wander
// from step to step as figures come, go and cross: half again of room lets each settle within a
// few steps and then stand (a quarter had them growing every few frames in a match), where
// doubling would leave most of them half empty.
template <class V>
void MakeRunRoom(V& v, size_t size) {
    if (size > v.capacity()) v.reserve(size + size / 2 + 16);
}
// Gives the run that will ask the most room the list that holds the most, and so on down. The
// runs are cut anew from the queries as the crowd moves, and a list kept at one run's high-water
// mark would grow again whenever a denser stretch of street fell to its run; matched, the lists
// grow only when the step as a whole asks more than they hold. `hold` is a spare of the lists.
template <class T>
void MatchRoom(std::vector<std::vector<T>>& lists, size_t nrun, const std::vector<uint32_t>& runsByNeed,
               std::vector<uint32_t>& byRoom, std::vector<std::vector<T>>& hold) {
    if (lists.size() < nrun) lists.resize(nrun);
    const size_t n = lists.size();
    ResizeRoom(byRoom, n);
    for (uint32_t k = 0; k < n; ++k) byRoom[k] = k;
    std::sort(byRoom.begin(), byRoom.end(), [&](uint32_t a, uint32_t b) {
        const size_t ca = lists[a].capacity(), cb = lists[b].capacity();
        return ca != cb ? ca > cb : a < b;
    });
    if (hold.size() < n) hold.resize(n);
    for (size_t k = 0; k < nrun; ++k) hold[runsByNeed[k]].swap(lists[byRoom[k]]);
    for (size_t k = nrun; k < n; ++k) hold[k].swap(lists[byRoom[k]]);
    lists.swap(hold);
}
}  // namespace

void PhysicsWorld::SortRunsByNeed(const std::vector<uint32_t>& need, size_t nrun) {
    ResizeRoom(runsByNeed_, nrun);
    for (uint32_t r = 0; r < nrun; ++r) runsByNeed_[r] = r;
    std::sort(runsByNeed_.begin(), runsByNeed_.end(),
              [&](uint32_t a, uint32_t b) { return need[a] != need[b] ? need[a] > need[b] : a < b; });
}

void PhysicsWorld::EnsureScratch() {
    const size_t n = static_cast<size_t>(std::clamp(pool_.threadCount(), 1, 64));
    if (scratch_.size() < n) scratch_.resize(n);
}

uint32_t PhysicsWorld::ClaimScratch() {
    const uint64_t all = scratch_.size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << scratch_.size()) - 1;
    for (;;) {
        uint64_t used = scratchInUse_.load(std::memory_order_relaxed);
        const uint64_t free = all & ~used;
        if (free == 0) continue;  // more threads than sets: one is done with its chunk soon
        const uint64_t bit = free & (~free + 1);
        if (scratchInUse_.compare_exchange_weak(used, used | bit, std::memory_order_acquire))
            return static_cast<uint32_t>(std::countr_zero(bit));
    }
}

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    for (Entry& e : entries_)
        if (e.live && e.collider) {
            e.collider->slot_ = -1;
            e.collider->world_ = nullptr;
        }
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (auto* w = scene.system<PhysicsWorld>()) return *w;
    PhysicsWorld* w = scene.AddSystem(std::make_unique<PhysicsWorld>());
    w->pool_.Share(scene.workers());
    return *w;
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::Add(Collider& c) {
    if (c.slot_ >= 0) return;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        const size_t n = entries_.size() + 1;
        MakeRoom(entries_, n);
        MakeRoom(handles_, n);
        MakeRoom(colliderOf_, n);
        MakeRoom(masks_, n);
        MakeRoom(memory_, n);
        MakeRoom(place_, n);
        MakeRoom(fat_, n);
        MakeRoom(askerOf_, n);
        MakeRoom(refresh_, n);
        entries_.emplace_back();
        handles_.emplace_back();
        colliderOf_.emplace_back(nullptr);
        masks_.emplace_back();
        memory_.emplace_back();
        place_.emplace_back(kNoPlace);
        fat_.emplace_back();
        askerOf_.emplace_back(kNoPlace);
        refresh_.emplace_back(0);
    }
    Entry& e = entries_[slot];
    e.collider = &c;
    e.object = &c.gameObject();
    e.body = c.staticOnly() ? nullptr : c.attachedRigidbody();
    e.serial = static_cast<Serial>(c.serial());
    e.live = true;
    e.moving = e.body != nullptr;
    e.trigger = c.isTrigger;
    e.receiverCount = 0;
    e.receiversFor = kNotCounted;
    c.BuildWorldShape(e.shape);
    e.version = e.object->transformVersion();
    handles_[slot] = {e.object, &c, e.gen, true, false, false, e.trigger || e.moving, e.moving, e.trigger};
    colliderOf_[slot] = &c;
    masks_[slot] = MasksOf(e);
    place_[slot] = askerOf_[slot] = kNoPlace;
    refresh_[slot] = 0;
    if (e.moving && !pairsStale_) {
        joined_.push_back({e.serial, slot, e.gen});
        membersChanged_ = true;
        if (!e.trigger) solidsChanged_ = true;
    } else {
        pairsStale_ = true;
    }
    handlesTaken_ = false;
    c.slot_ = static_cast<int32_t>(slot);
    c.world_ = this;
    if (e.moving) {
        movingAdded_ = true;
    } else {
        statics_.Set(slot, e.shape);
        if (!e.trigger) staticGridDirty_ = true;
    }
    const Contact key{e.serial, slot, e.gen};
    MakeRoom(order_, order_.size() + 1);
    if (order_.empty() || order_.back().serial < key.serial) order_.push_back(key);
    else order_.insert(std::upper_bound(order_.begin(), order_.end(), key, BySerial<Contact, Contact>), key);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.slot_ < 0 || c.world_ != this) return;
    const uint32_t slot = static_cast<uint32_t>(c.slot_);
    Entry& e = entries_[slot];
    if (!e.moving) {
        statics_.Remove(slot);
        if (!e.trigger) staticGridDirty_ = true;
    }
    e.live = false;
    ++e.gen;
    handles_[slot] = {nullptr, nullptr, e.gen, false, false, false, false, false, false};
    colliderOf_[slot] = nullptr;
    handlesTaken_ = false;
    e.collider = nullptr;
    e.object = nullptr;
    e.body = nullptr;
    e.receiverCount = 0;
    freeSlots_.push_back(slot);
    orderHasDead_ = true;
    if (e.moving && !pairsStale_) {
        // Its record stays, marked, in the candidates of others until the pairs are found anew.
        if (place_[slot] != kNoPlace) near_[place_[slot]].destroyed = true;
        if (askerOf_[slot] != kNoPlace) askers_[askerOf_[slot]].dead = true;
        membersChanged_ = true;
        if (!e.trigger) solidsChanged_ = true;
        ++leftSince_;
    } else {
        pairsStale_ = true;
    }
    place_[slot] = askerOf_[slot] = kNoPlace;
    refresh_[slot] = 0;
    c.slot_ = -1;
    c.world_ = nullptr;
}

PhysicsWorld::Masks PhysicsWorld::MasksOf(const Entry& e) {
    const int layer = e.object->layer();
    return {layer >= 0 && layer < 32 ? LayerMask::Of(layer).value : 0u, e.collider->excludeLayers.value};
}

void PhysicsWorld::SetShape(Core& c, const Entry& e) const {
    c.p0 = e.shape.p0;
    c.radius = e.shape.radius;
    if (IsRound(e.shape)) {
        c.form = Form::Round;
        c.p1 = e.shape.p1;
    } else if (ShapeTests::IsUnrotatedBox(e.shape)) {
        c.form = Form::UnrotatedBox;
        c.p1 = e.shape.half;
    } else {
        // The full shape lies far away in its entry: the record keeps its box, so that the
        // test turns most such candidates away without reading it.
        c.form = e.shape.kind == WorldShape::Kind::Box ? Form::TurnedBox : Form::Other;
        c.p0 = e.shape.aabbMin;
        c.p1 = e.shape.aabbMax;
    }
}

void PhysicsWorld::BoxOf(const Core& c, Vec3& min, Vec3& max) {
    switch (c.form) {
        case Form::Round:
            min = glm::min(c.p0, c.p1) - Vec3(c.radius);
            max = glm::max(c.p0, c.p1) + Vec3(c.radius);
            break;
        case Form::UnrotatedBox:
            min = c.p0 - c.p1;
            max = c.p0 + c.p1;
            break;
        case Form::Other:
        case Form::TurnedBox:
            min = c.p0;
            max = c.p1;
            break;
    }
}

void PhysicsWorld::FetchParts(const Entry& e, bool components) {
    if (!e.object) return;
    // The collider's own fields and its object's flags, world transform, layer and components.
    const char* object = reinterpret_cast<const char*>(e.object);
    __builtin_prefetch(e.collider);
    __builtin_prefetch(&e.collider->excludeLayers);
    __builtin_prefetch(object);
    __builtin_prefetch(object + 64);
    if (components) __builtin_prefetch(&e.object->components());
}

bool PhysicsWorld::Valid(const Contact& c) const {
    const Handle& h = handles_[c.slot];
    return h.live && h.gen == c.gen && !(HandlesCurrent() ? h.destroyed : h.object->destroyed());
}

bool PhysicsWorld::HandlesCurrent() const {
    return handlesTaken_ && stepScene_->structureVersion() == handlesVersion_;
}

void PhysicsWorld::CompactOrder() {
    if (!orderHasDead_) return;
    // By the handles, which say the same as the entries in a quarter of the memory.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](const Contact& c) { return !handles_[c.slot].live || handles_[c.slot].gen != c.gen; }),
                 order_.end());
    orderHasDead_ = false;
}

// ---------------------------------------------------------------- shapes and grids

void PhysicsWorld::SyncShapes(bool parallel) {
    CompactOrder();
    rebuild_.clear();
    for (const Contact& o : order_) {
        Entry& e = entries_[o.slot];
        if (e.object->transformVersion() == e.version) continue;
        if (e.moving) {
            e.object->position();  // brings the cached world transform up to date on this thread
            PushRoom(rebuild_, o.slot);
        } else {
            // The step's candidate pairs do not know where this moved to.
            pairsStale_ = true;
            e.collider->BuildWorldShape(e.shape);
            e.version = e.object->transformVersion();
            statics_.Set(o.slot, e.shape);
            if (!e.trigger) staticGridDirty_ = true;
        }
    }
    // The transforms are clean now, so building the shapes only reads them. A moving collider
    // is mended as in the step: the step will not see it move again.
    std::atomic<bool> escaped{false};
    const bool placed = !pairsStale_;
    auto build = [this, &escaped, placed](size_t begin, size_t end) {
        bool out = false;
        for (size_t i = begin; i < end; ++i) {
            const uint32_t slot = rebuild_[i];
            Entry& e = entries_[slot];
            e.collider->BuildWorldShape(e.shape);
            e.version = e.object->transformVersion();
            if (!placed || place_[slot] == kNoPlace) continue;
            SetShape(near_[place_[slot]], e);
            if (!LeftBox(slot)) continue;
            if (e.trigger) refresh_[slot] |= kRefindOwn;
            else out = true;
        }
        if (out) escaped.store(true, std::memory_order_relaxed);
    };
    if (parallel) pool_.ParallelFor(rebuild_.size(), 512, build);
    else build(0, rebuild_.size());
    if (escaped.load()) pairsStale_ = true;
}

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

void PhysicsWorld::EnsureQueryGrids() {
    if (movingAdded_) {
        SyncShapes(false);
        if (pairsStale_) {
            BuildSolidGrid();
        } else {
            // The standing pairs keep the boxes they were found with; the next step mends them.
            BuildProbeGrid(true, solidProbes_, solidGrids_, false);
            triggerGridStale_ = true;
            movingAdded_ = false;
        }
    }
    if (triggerGridStale_) {
        // Sorted by the layer their objects are on now; each layer's cells wait for a query
        // that asks for the layer.
        for (uint32_t bits = triggerLayers_; bits; bits &= bits - 1) triggerGrids_[std::countr_zero(bits)].items().clear();
        triggerLayers_ = triggerLayersBuilt_ = 0;
        for (const Contact& o : order_) {
            const Handle& h = handles_[o.slot];
            if (!h.live || h.gen != o.gen || !h.moving || !h.trigger) continue;
            const Entry& e = entries_[o.slot];
            const int layer = e.object->layer();
            if (layer < 0 || layer >= 32) continue;  // no query's mask holds it
            triggerGrids_[layer].items().push_back({o.slot, e.shape.aabbMin, e.shape.aabbMax});
            triggerLayers_ |= 1u << layer;
        }
        triggerGridStale_ = false;
    }
}

uint32_t PhysicsWorld::EnsureTriggerGrids(LayerMask mask) {
    EnsureQueryGrids();
    const uint32_t wanted = mask.value & triggerLayers_;
    for (uint32_t bits = wanted & ~triggerLayersBuilt_; bits; bits &= bits - 1)
        triggerGrids_[std::countr_zero(bits)].Build(cellSize_);
    triggerLayersBuilt_ |= wanted;
    return wanted;
}

void PhysicsWorld::SyncTransforms() {
    SyncShapes(false);
    BuildSolidGrid();
    EnsureQueryGrids();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::PhysicsStep(Scene& scene) {
    // One pass over every collider, on the query threads: what it is now (the snapshot the
    // reports rely on), whether its object moved and whether it was switched between trigger
    // and solid, which makes it rejoin as the new kind (and the pass run again). Nothing runs
    // behaviours from here to the reports, so what the objects are now is what they are when
    // the reports begin.
    CompactOrder();
    for (int pass = 0;; ++pass) {
        MakeRoom(stepFlags_, order_.size());
        stepFlags_.resize(order_.size());
        // Places stand only while the pairs do; finding them again fills every place anew.
        const bool placed = !pairsStale_;
        // Nobody added a behaviour since the last snapshot: every receiver list found then stands
        // (objects lose components only with themselves), and the objects' lists go unread.
        const bool sameBehaviours = receiversScene_ == &scene && receiversVersion_ == scene.structureVersion();
        pool_.ParallelFor(order_.size(), 2048, [this, placed, sameBehaviours](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                // Each collider's entry, object and collider lie apart in memory, and the one is
                // read to find the others: they are asked for a few colliders ahead.
                if (i + kFetchEntry < end) __builtin_prefetch(&entries_[order_[i + kFetchEntry].slot]);
                if (i + kFetchParts < end) {
                    const uint32_t ahead = order_[i + kFetchParts].slot;
                    FetchParts(entries_[ahead], !sameBehaviours);
                    if (placed && place_[ahead] != kNoPlace) __builtin_prefetch(&near_[place_[ahead]], 1);
                }
                const uint32_t slot = order_[i].slot;
                const Entry& e = entries_[slot];
                Handle& h = handles_[slot];
                h.destroyed = e.object->destroyed();
                // A list found anew may move in the shared table, which only the main thread
                // writes: it is found after this pass.
                const bool recount = (!sameBehaviours || e.receiversFor == kNotCounted) &&
                                     e.receiversFor != e.object->components().size();
                h.hooks = e.hooks;
                // Excluded layers keep pairs from being candidates at all, so a changed layer or
                // mask has the pairs found again.
                const Masks now = MasksOf(e);
                const bool remasked = now != masks_[slot];
                masks_[slot] = now;
                if (placed && place_[slot] != kNoPlace) {
                    Core& c = near_[place_[slot]];
                    c.layerBit = masks_[slot].layerBit;
                    c.exclude = masks_[slot].exclude;
                    c.destroyed = h.destroyed;
                    c.hooks = h.hooks;
                }
                stepFlags_[i] = static_cast<uint8_t>((e.trigger != e.collider->isTrigger ? 1 : 0) |
                                                     (e.object->transformVersion() != e.version ? 2 : 0) |
                                                     (remasked ? 4 : 0) | (recount ? 8 : 0));
            }
        });
        receiversScene_ = &scene;
        receiversVersion_ = scene.structureVersion();
        if (pass > 0 || std::none_of(stepFlags_.begin(), stepFlags_.end(), [](uint8_t f) { return f & 1; })) break;
        for (size_t i = 0; i < order_.size(); ++i) {
            Entry& e = entries_[order_[i].slot];
            if (e.trigger != e.collider->isTrigger) {
                Collider* c = e.collider;
                Remove(*c);
                Add(*c);
            }
        }
        CompactOrder();
    }
    rebuild_.clear();
    const bool placedNow = !pairsStale_;
    for (size_t i = 0; i < order_.size(); ++i) {
        const uint32_t slot = order_[i].slot;
        Handle& h = handles_[slot];
        if (stepFlags_[i] & 8) {
            Receivers(slot);
            h.hooks = entries_[slot].hooks;
            if (placedNow && place_[slot] != kNoPlace) near_[place_[slot]].hooks = h.hooks;
        }
        if (stepFlags_[i] & 4) {
            if (!h.moving) {
                pairsStale_ = true;
                if (!h.trigger) staticGridDirty_ = true;  // its probe carries the masks
            } else if (place_[slot] != kNoPlace) {
                // Its own candidates, and for a solid its place in others' and in the grids.
                refresh_[slot] |= kRefindOwn;
                if (!h.trigger) {
                    remasked_.push_back(slot);
                    solidsChanged_ = true;
                }
            }
        }
        if (!(stepFlags_[i] & 2)) continue;
        if (h.moving) {
            PushRoom(rebuild_, slot);
        } else {
            Entry& e = entries_[slot];
            e.collider->BuildWorldShape(e.shape);
            e.version = e.object->transformVersion();
            statics_.Set(slot, e.shape);
            if (!e.trigger) staticGridDirty_ = true;
            pairsStale_ = true;
        }
    }
    // Building a shape brings its object's cached world transform up to date, which writes the
    // caches of its dirty ancestors too. Objects under one root therefore go to one thread: the
    // colliders are sorted into buckets by their root, and each bucket is one task. A collider
    // that left its grown box makes the step find its candidate pairs again.
    const size_t nbuild = rebuild_.size();
    const bool split = pool_.threadCount() > 1 && nbuild >= 1024;
    if (split) {
        ResizeRoom(bucketKeys_, nbuild);
        pool_.ParallelFor(nbuild, 2048, [this](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const GameObject* o = handles_[rebuild_[i]].object;
                while (o->parent()) o = o->parent();
                const uint64_t key = reinterpret_cast<uintptr_t>(o) >> 4;
                bucketKeys_[i] = static_cast<uint16_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBucketBits));
            }
        });
        bucketStart_.assign((size_t{1} << kBucketBits) + 1, 0);
        for (const uint16_t k : bucketKeys_) ++bucketStart_[k + 1];
        for (size_t b = 1; b < bucketStart_.size(); ++b) bucketStart_[b] += bucketStart_[b - 1];
        ResizeRoom(rebuildSorted_, nbuild);
        for (size_t i = 0; i < nbuild; ++i) rebuildSorted_[bucketStart_[bucketKeys_[i]]++] = rebuild_[i];
        // bucketStart_[b] is now where bucket b ends.
        rebuild_.swap(rebuildSorted_);
    }
    // A trigger that left its grown box finds its own candidates again; a solid is also added
    // anew to others', and a crowd of them has all the pairs found again.
    std::atomic<size_t> escaped{0};
    const bool placed = !pairsStale_;
    auto build = [this, &escaped, placed](size_t begin, size_t end) {
        size_t out = 0;
        for (size_t i = begin; i < end; ++i) {
            if (i + kFetchEntry < end) __builtin_prefetch(&entries_[rebuild_[i + kFetchEntry]]);
            if (i + kFetchParts < end) {
                const uint32_t ahead = rebuild_[i + kFetchParts];
                FetchParts(entries_[ahead], false);  // the shape reads the transform, not the components
                if (placed && place_[ahead] != kNoPlace) __builtin_prefetch(&near_[place_[ahead]], 1);
            }
            const uint32_t slot = rebuild_[i];
            Entry& e = entries_[slot];
            e.collider->BuildWorldShape(e.shape);
            e.version = e.object->transformVersion();
            if (!placed || place_[slot] == kNoPlace) continue;
            SetShape(near_[place_[slot]], e);
            if (!LeftBox(slot)) continue;
            refresh_[slot] |= e.trigger ? kRefindOwn : kRefindOwn | kAddToOthers;
            out += e.trigger ? 0 : 1;
        }
        if (out) escaped.fetch_add(out, std::memory_order_relaxed);
    };
    if (split) {
        pool_.ParallelFor(bucketStart_.size() - 1, 1, [this, &build](size_t begin, size_t end) {
            for (size_t b = begin; b < end; ++b) build(b == 0 ? 0 : bucketStart_[b - 1], bucketStart_[b]);
        });
    } else {
        build(0, nbuild);
    }
    const size_t escapedSolids = escaped.load();
    if (escapedSolids > MostNewcomers() || staticGridDirty_) pairsStale_ = true;
    if (!pairsStale_ && escapedSolids > 0) {
        for (const uint32_t slot : rebuild_)
            if (refresh_[slot] & kAddToOthers) remasked_.push_back(slot);
        solidsChanged_ = true;
    }
    if (!pairsStale_ && !MendPairs()) pairsStale_ = true;
    if (pairsStale_) FindPairs();
    else triggerGridStale_ = true;  // the queries' grid of moving triggers, rebuilt when asked

    // Each query tests its candidates and prepares its reports, in runs of the cell order; each
    // run writes only its own buffers, and the results are read in creation order below.
    // This step's contacts become the memory the next step compares with.
    runs_.swap(prevRuns_);
    const size_t nrun = (askers_.size() + kRunLength - 1) / kRunLength;
    // A run's contacts are at most its candidates, and its reports about as many.
    ResizeRoom(runNeed_, nrun);
    for (size_t r = 0; r < nrun; ++r) {
        uint32_t need = 0;
        const size_t last = std::min(askers_.size(), (r + 1) * kRunLength);
        for (size_t i = r * kRunLength; i < last; ++i) need += candidates_[i].count;
        runNeed_[r] = need;
    }
    SortRunsByNeed(runNeed_, nrun);
    MatchRoom(runs_, nrun, runsByNeed_, listsByRoom_, contactsHold_);
    MatchRoom(runEvents_, nrun, runsByNeed_, listsByRoom_, eventsHold_);
    MakeRoom(found_, queries_.size());
    found_.resize(queries_.size());
    EnsureScratch();
    pool_.ParallelFor(nrun, 1, [this](size_t begin, size_t end) {
        const uint32_t mine = ClaimScratch();
        std::vector<Touch>& touches = scratch_[mine].touches;
        for (size_t r = begin; r < end; ++r) {
            std::vector<Contact>& out = runs_[r];
            std::vector<Prepared>& events = runEvents_[r];
            out.clear();
            events.clear();
            const size_t last = std::min(askers_.size(), (r + 1) * kRunLength);
            for (size_t i = r * kRunLength; i < last; ++i) {
                // Everything read here by the query's place in the cell order, next to its
                // neighbours', but the results, which are read in creation order.
                const Asker& q = askers_[i];
                if (q.dead) continue;
                const Core& self = near_[q.place];
                // Where its last contacts are, which Prepare reads first, lies far away by slot.
                // (The usual tests read only the records; a query of another form reads its full
                // shape too, seldom enough not to be fetched ahead.)
                if (i + 2 < last) __builtin_prefetch(&memory_[askers_[i + 2].slot]);
                // Test fetches its candidates' records a few ahead of itself; the first few of
                // the next query are asked for while this one is tested.
                if (i + 1 < last && !askers_[i + 1].dead) FetchFirstCandidates(askers_[i + 1].place, candidates_[i + 1]);
                const uint32_t first = static_cast<uint32_t>(out.size());
                touches.clear();
                // Room for every candidate touching, asked once a query rather than at each push,
                // which would slow the tests.
                MakeRunRoom(out, out.size() + candidates_[i].count);
                if (!self.destroyed) Test(q.place, candidates_[i], out, touches);
                const uint32_t count = static_cast<uint32_t>(out.size()) - first;
                const uint32_t eventBegin = static_cast<uint32_t>(events.size());
                Prepare(q.slot, q.gen, q.trigger, self.destroyed, self.hooks, static_cast<uint32_t>(r), first, count,
                        touches.data(), events);
                uint32_t heard = 0;
                for (size_t k = eventBegin; k < events.size(); ++k) heard += Heard(events[k]) ? 1u : 0u;
                // Written once, never read back here: found_ goes by creation order, far from
                // the cell order this loop runs in.
                found_[q.index] = {static_cast<uint32_t>(r), first, count, eventBegin,
                                   static_cast<uint32_t>(events.size()) - eventBegin, heard};
            }
        }
        ReleaseScratch(mine);
    });
    // Receivers may create, destroy and move anything, so everything below re-checks handles;
    // as long as none of them destroyed an object or added a behaviour, the snapshot answers
    // for the objects.
    // The queries' reports lie in the cell order, scattered against the creation order they
    // are delivered in. With query threads to spare, they copy them into that order first, so
    // that the one thread that delivers them reads one stream (Found::eventBegin points into it
    // from here on); alone, the delivering thread fetches them ahead itself, which costs less.
    const size_t nq = queries_.size();
    gathered_ = pool_.threadCount() > 1;
    if (gathered_) {
        ResizeRoom(eventAt_, nq);
        uint32_t total = 0;
        for (size_t i = 0; i < nq; ++i) {
            eventAt_[i] = total;
            total += found_[i].eventCount;
        }
        MakeRoom(ordered_, total);
        ordered_.resize(total);
        pool_.ParallelFor(nq, 1024, [this](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                Found& f = found_[i];
                const Prepared* from = runEvents_[f.run].data() + f.eventBegin;
                std::copy(from, from + f.eventCount, ordered_.begin() + eventAt_[i]);
                f.eventBegin = eventAt_[i];
            }
        });
    }
    handlesTaken_ = true;
    stepScene_ = &scene;
    handlesVersion_ = scene.structureVersion();
    dispatching_.assign(queries_.begin(), queries_.end());
    // Fetch what the next queries read while this one's receivers run. Delivering a query's
    // reports takes hardly longer than a fetch from memory, so this looks far ahead.
    constexpr size_t kAhead = 16, kNear = 8;
    for (size_t i = 0; i < nq; ++i) {
        if (i + kAhead < nq) {
            const Found& a = found_[i + kAhead];
            if (a.heard != 0) {
                if (!gathered_) __builtin_prefetch(runEvents_[a.run].data() + a.eventBegin);
                __builtin_prefetch(&entries_[dispatching_[i + kAhead].slot].receiverAt);
            }
            __builtin_prefetch(&handles_[dispatching_[i + kAhead].slot]);
        }
        if (i + kNear < nq && found_[i + kNear].heard != 0) {
            const uint32_t slot = dispatching_[i + kNear].slot;
            const Entry& e = entries_[slot];
            if (e.receiverCount != 0) __builtin_prefetch(receivers_[e.receiverAt]);
            // The receivers check the object's flags, which lie past its first cache line.
            const char* object = reinterpret_cast<const char*>(handles_[slot].object);
            __builtin_prefetch(object);
            __builtin_prefetch(object + 64);
            if (handles_[slot].trigger) FetchSensed(found_[i + kNear], false);
        }
        // A sensing receiver reads the collider it is told of and that collider's object (its
        // tag, say): two trips to memory a report, the collider's fetched first and the object's
        // once the collider is there to say where it is.
        if (i + kNear / 2 < nq && found_[i + kNear / 2].heard != 0 && handles_[dispatching_[i + kNear / 2].slot].trigger &&
            HandlesCurrent())
            FetchSensed(found_[i + kNear / 2], true);
        const Contact& q = dispatching_[i];
        const Found& f = found_[i];
        if (f.heard == 0 && HandlesCurrent()) continue;
        const Handle& h = handles_[q.slot];
        if (h.live && h.gen == q.gen) Deliver(q, f);
    }
    handlesTaken_ = false;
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
            const Entry& e = entries_[slot];
            Core& c = near_[place_[slot]];
            SetShape(c, e);
            c.layerBit = masks_[slot].layerBit;
            c.exclude = masks_[slot].exclude;
            c.serial = e.serial;
            c.slot = slot;
            c.gen = e.gen;
            c.moving = e.moving;
            c.destroyed = handles_[slot].destroyed;
            c.hooks = handles_[slot].hooks;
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
        std::vector<Contact>& scratch = scratch_[mine].contacts;
        for (size_t r = begin; r < end; ++r) {
            std::vector<uint32_t>& out = candRuns_[r];
            out.clear();
            const size_t last = std::min(askers_.size(), (r + 1) * kRunLength);
            for (size_t i = r * kRunLength; i < last; ++i) {
                const uint32_t first = static_cast<uint32_t>(out.size());
                FindCandidates(askers_[i], scratch, out);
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
        Core& c = near_.back();
        SetShape(c, e);
        c.layerBit = masks_[slot].layerBit;
        c.exclude = masks_[slot].exclude;
        c.serial = e.serial;
        c.slot = slot;
        c.gen = e.gen;
        c.moving = true;
        c.destroyed = h.destroyed;
        c.hooks = h.hooks;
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
                    FindCandidates(q, scratch, merged);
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
void PhysicsWorld::FindCandidates(const Asker& q, std::vector<Contact>& scratch, std::vector<uint32_t>& places) {
    std::vector<Contact>& out = scratch;
    out.clear();
    const size_t first = 0;
    for (const LayerGrid& g : solidGrids_) {
        if (q.exclude & g.layerBit) continue;
        g.grid.Query(q.box.min, q.box.max, [&](const UniformGrid::Item& it) {
            const Probe& o = solidProbes_[it.slot];
            if (o.slot == q.slot) return;
            if (q.body && o.body == q.body) return;
            if (Excluded(q, o)) return;
            // Two moving solids are tested once, by the older of the two.
            if (!q.trigger && o.serial < q.serial) return;
            out.push_back({o.serial, o.slot, o.gen});
        });
    }
    if (q.moving)
        for (const LayerGrid& g : staticGrids_) {
            if (q.exclude & g.layerBit) continue;
            g.grid.Query(q.box.min, q.box.max, [&](const UniformGrid::Item& it) {
                const Probe& o = staticProbes_[it.slot];
                if (Excluded(q, o)) return;
                out.push_back({o.serial, o.slot, o.gen});
            });
        }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), BySerial<Contact, Contact>);
    MakeRunRoom(places, places.size() + out.size());
    for (const Contact& c : out) places.push_back(place_[c.slot]);
}

void PhysicsWorld::FetchFirstCandidates(uint32_t place, const Span& candidates) const {
    __builtin_prefetch(&near_[place]);
    const uint32_t* c = candRuns_[candidates.run].data() + candidates.begin;
    for (uint32_t k = 0; k < std::min(candidates.count, kTestAhead); ++k) __builtin_prefetch(&near_[c[k]]);
}

// The candidates that touch the collider in this step, still by serial.
void PhysicsWorld::Test(uint32_t place, const Span& candidates, std::vector<Contact>& out, std::vector<Touch>& touches) {
    const Core& q = near_[place];
    // A round shape's box, as WorldShape::ComputeBounds makes it.
    const Vec3 qmin = glm::min(q.p0, q.p1) - Vec3(q.radius), qmax = glm::max(q.p0, q.p1) + Vec3(q.radius);
    Vec3 qbmin, qbmax;  // its box whatever its form
    BoxOf(q, qbmin, qbmax);
    const uint32_t* c = candRuns_[candidates.run].data() + candidates.begin;
    // Read once: the vectors written below could alias them for all the compiler knows.
    const Core* cores = near_.data();
    const uint32_t n = candidates.count;
    // The candidates lie scattered over the cells around the query: each test waited for its
    // record to come from memory, so the records a few tests ahead are asked for now.
    constexpr uint32_t kAhead = kTestAhead;
    for (uint32_t k = 0; k < std::min(n, kAhead); ++k) __builtin_prefetch(cores + c[k]);
    for (uint32_t k = 0; k < n; ++k) {
        if (k + kAhead < n) __builtin_prefetch(cores + c[k + kAhead]);
        const Core& o = cores[c[k]];
        if (o.destroyed) continue;
        if (Excluded(q, o)) continue;
        bool touch;
        if (q.form == Form::Round && o.form == Form::Round && o.moving) {
            const Vec3 omin = glm::min(o.p0, o.p1) - Vec3(o.radius), omax = glm::max(o.p0, o.p1) + Vec3(o.radius);
            touch = ShapeTests::AabbOverlap(qmin, qmax, omin, omax) &&
                    ShapeTests::RoundsTouch(q.p0, q.p1, q.radius, o.p0, o.p1, o.radius);
        } else if (q.form == Form::Round && o.form == Form::UnrotatedBox) {
            // A unit against the city's ground and blocks: no need for either full shape.
            touch = ShapeTests::RoundTouchesUnrotatedBox(q.p0, q.p1, q.radius, o.p0, o.p1);
        } else if (q.form == Form::UnrotatedBox && o.form == Form::Round) {
            touch = ShapeTests::RoundTouchesUnrotatedBox(o.p0, o.p1, o.radius, q.p0, q.p1);
        } else if (q.form == Form::Round && o.form == Form::TurnedBox) {
            // A unit against a block turned a quarter: the unit's side comes from its record,
            // so only the block's entry is read, which the units around it share in cache.
            touch = ShapeTests::AabbOverlap(qmin, qmax, o.p0, o.p1) &&
                    ShapeTests::RoundTouchesBox(q.p0, q.p1, q.radius, entries_[o.slot].shape);
        } else if (q.form == Form::TurnedBox && o.form == Form::Round) {
            const Vec3 omin = glm::min(o.p0, o.p1) - Vec3(o.radius), omax = glm::max(o.p0, o.p1) + Vec3(o.radius);
            touch = ShapeTests::AabbOverlap(qbmin, qbmax, omin, omax) &&
                    ShapeTests::RoundTouchesBox(o.p0, o.p1, o.radius, entries_[q.slot].shape);
        } else {
            // Overlap begins with the same test on the same boxes, so this only saves the trip.
            Vec3 omin, omax;
            BoxOf(o, omin, omax);
            touch = ShapeTests::AabbOverlap(qbmin, qbmax, omin, omax) &&
                    ShapeTests::Overlap(entries_[q.slot].shape, entries_[o.slot].shape);
        }
        if (touch) {
            out.push_back({o.serial, o.slot, o.gen});
            touches.push_back({o.hooks});
        }
    }
}

// The step's reports for one query, from its contacts of the last step and of this one, both
// by serial: a trigger hears exits, enters and stays, a solid only the pairs that began.
void PhysicsWorld::Prepare(uint32_t slot, uint32_t gen, bool trigger, bool destroyed, uint8_t hooks, uint32_t run,
                           uint32_t first, uint32_t count, const Touch* touches, std::vector<Prepared>& events) {
    Memory& m = memory_[slot];
    const Contact* prev = nullptr;
    size_t nprev = 0;
    if (m.gen == gen) {
        prev = prevRuns_[m.run].data() + m.begin;
        nprev = m.count;
    }
    m = {gen, run, first, count};
    // A destroyed collider's reports would not be delivered anyway.
    if (destroyed) return;
    MakeRunRoom(events, events.size() + nprev + count);  // at most one report a contact
    const Contact* cur = runs_[run].data() + first;
    // A contact of the last step may be gone; one of this step was just found valid.
    auto exit = [&](const Contact& o) {
        const Handle& h = handles_[o.slot];
        const bool valid = h.live && h.gen == o.gen && !h.destroyed;
        events.push_back(Prepared{o.slot, o.gen, Event::Exit,
                                 static_cast<uint8_t>((hooks & kHearsExit ? kSelfHears : 0) | (valid ? kOtherValid : 0) |
                                                      (valid && (h.hooks & kHearsExit) ? kOtherHears : 0))});
    };
    auto add = [&](const Contact& o, const Touch& t, Event ev) {
        const uint8_t bit = HookFor(ev, trigger);
        events.push_back(Prepared{o.slot, o.gen, ev,
                                 static_cast<uint8_t>((hooks & bit ? kSelfHears : 0) | kOtherValid |
                                                      (t.hooks & bit ? kOtherHears : 0))});
    };
    size_t i = 0, j = 0;
    while (i < nprev || j < count) {
        const bool takePrev = j == count || (i < nprev && prev[i].serial < cur[j].serial);
        const bool takeCur = i == nprev || (j < count && cur[j].serial < prev[i].serial);
        if (takePrev) {
            if (trigger) exit(prev[i]);
            ++i;
            continue;
        }
        const Touch& t = touches[j];
        const Contact& o = cur[j++];
        bool same = false;
        if (!takeCur) same = prev[i++].gen == o.gen;  // same serial; a rejoined collider starts anew
        if (trigger) add(o, t, same ? Event::Stay : Event::Enter);
        else if (!same) add(o, t, Event::Enter);
    }
}

void PhysicsWorld::FetchSensed(const Found& found, bool objects) const {
    const Prepared* events = (gathered_ ? ordered_.data() : runEvents_[found.run].data()) + found.eventBegin;
    // A sensor in a match hears one or two at a time; a crowd's many are left to come as they may.
    const uint32_t n = std::min(found.eventCount, kFetchSensed);
    for (uint32_t k = 0; k < n; ++k) {
        if (!Heard(events[k])) continue;
        const Collider* c = colliderOf_[events[k].slot];
        if (!c) continue;
        if (objects) __builtin_prefetch(&c->gameObject().components());
        else __builtin_prefetch(c);
    }
}

void PhysicsWorld::Deliver(const Contact& q, const Found& found) {
    // Nothing but the step writes the event lists, so this stays put while receivers run.
    const Prepared* events = (gathered_ ? ordered_.data() : runEvents_[found.run].data()) + found.eventBegin;
    // The other collider is the one its slot holds whenever a report is delivered: a contact
    // found this step is live, and a report whose collider left or was replaced since the
    // snapshot fails the checks by slot and generation before anyone is told of it.
    auto pending = [this](const Prepared& e) { return Pending{colliderOf_[e.slot], e.slot, e.gen, e.event, e.snapshot}; };
    const bool trigger = handles_[q.slot].trigger;
    size_t k = 0;
    if (trigger) {
        // The usual report: only the trigger's own object listens. While the snapshot holds its
        // list stands and both colliders are valid, so it is told without the checks below; a
        // receiver that ends the snapshot leaves the rest of that report to SendTrigger.
        const uint32_t at = entries_[q.slot].receiverAt;
        const size_t n = entries_[q.slot].receiverCount;
        for (; k < found.eventCount && HandlesCurrent(); ++k) {
            if (!Heard(events[k])) continue;
            if ((events[k].snapshot & (kSelfHears | kOtherHears)) != kSelfHears) break;
            const Pending p = pending(events[k]);
            size_t r = 0;
            while (r < n) {
                Tell(p.event, receivers_[at + r++], *p.collider);
                if (!HandlesCurrent()) break;
            }
            if (!HandlesCurrent()) {
                // The rest of this report, with the checks, as SendTrigger would have gone on.
                SendTrigger(p.event, q.slot, p, kSelfHears, r, n);
                ++k;
                break;
            }
        }
    }
    for (; k < found.eventCount; ++k) {
        const Pending p = pending(events[k]);
        const Contact o{0, p.slot, p.gen};
        if (HandlesCurrent()) {
            // The snapshot answers for both colliders (this one was valid when it was taken).
            if (!Heard(p)) continue;
        } else {
            if (!Valid(q)) return;  // the collider itself went away: no more reports
            if (!Valid(o)) continue;
        }
        const uint8_t hears = p.snapshot & (kSelfHears | kOtherHears);
        if (trigger) {
            SendTrigger(p.event, q.slot, p, hears);
        } else {
            Vec3 point{0.0f};
            ShapeTests::Overlap(entries_[q.slot].shape, entries_[o.slot].shape, &point);
            SendCollision(q.slot, o.slot, point);
            if (Valid(q) && Valid(o)) SendCollision(o.slot, q.slot, point);
        }
    }
}

size_t PhysicsWorld::Receivers(uint32_t slot) {
    const auto hooksOf = [](const Behaviour& b) {
        const HookMask& h = b.descriptor().hooks();
        return static_cast<uint8_t>((h.triggerEnter ? kHearsEnter : 0) | (h.triggerStay ? kHearsStay : 0) |
                                    (h.triggerExit ? kHearsExit : 0) | (h.collisionEnter ? kHearsCollision : 0));
    };
    Entry* e = &entries_[slot];
    const auto& comps = e->object->components();
    if (e->receiversFor == comps.size()) return e->receiverCount;
    uint8_t hooks = 0;
    uint32_t count = 0;
    for (const auto& b : comps) {
        const uint8_t has = hooksOf(*b);
        count += has ? 1u : 0u;
        hooks |= has;
    }
    if (count > e->receiverRoom) {
        const uint32_t at = ReceiverRoom(count);
        e = &entries_[slot];
        e->receiverAt = at;
        e->receiverRoom = count;
    }
    uint32_t k = 0;
    for (const auto& b : comps)
        if (hooksOf(*b)) receivers_[e->receiverAt + k++] = b.get();
    e->receiverCount = count;
    e->hooks = hooks;
    e->receiversFor = static_cast<uint32_t>(comps.size());
    return count;
}

uint32_t PhysicsWorld::ReceiverRoom(size_t count) {
    if (receivers_.size() + count > receivers_.capacity()) {
        // Full: the live lists are packed into the spare, which grows only when they (and a
        // share of room for lists to move into) would not fit it.
        size_t live = 0;
        for (const Entry& e : entries_) live += e.live ? e.receiverCount : 0;
        const size_t want = live + count;
        receiversSpare_.clear();
        if (want + want / 8 > receiversSpare_.capacity()) receiversSpare_.reserve(want + want / 4 + 64);
        for (Entry& e : entries_) {
            const uint32_t n = e.live ? e.receiverCount : 0;
            const uint32_t at = static_cast<uint32_t>(receiversSpare_.size());
            receiversSpare_.insert(receiversSpare_.end(), receivers_.begin() + e.receiverAt, receivers_.begin() + e.receiverAt + n);
            e.receiverAt = at;
            e.receiverCount = e.receiverRoom = n;
        }
        receivers_.swap(receiversSpare_);
    }
    const uint32_t at = static_cast<uint32_t>(receivers_.size());
    receivers_.resize(receivers_.size() + count);
    return at;
}

void PhysicsWorld::Tell(Event ev, Behaviour* b, Collider& other) {
    // A receiver is a component of the object it was found on, so it has one.
    if (!b->enabled() || !b->gameObject().activeInHierarchy()) return;
    const HookMask& h = b->descriptor().hooks();
    switch (ev) {
        case Event::Enter: if (h.triggerEnter) b->OnTriggerEnter(other); break;
        case Event::Stay: if (h.triggerStay) b->OnTriggerStay(other); break;
        case Event::Exit: if (h.triggerExit) b->OnTriggerExit(other); break;
    }
}

void PhysicsWorld::SendTrigger(Event ev, uint32_t self, const Pending& other, uint8_t hears, size_t selfFrom, size_t selfCount) {
    // Both were valid when this was called, so these are the generations they have.
    const Contact selfKey{0, self, handles_[self].gen};
    const Contact otherKey{0, other.slot, other.gen};
    // Null once a receiver has removed it; then nobody else hears this report.
    Collider* selfCollider = handles_[self].collider;
    // `resume`: a report whose receivers ran up to k-1 of the n its list had while the snapshot held.
    auto deliver = [&](const Contact& to, const Contact& from, uint8_t bit, Collider* c, size_t k, size_t resume) {
        const bool current = HandlesCurrent();
        if (current && !(hears & bit)) return true;
        if (!current && resume == kNoResume && (!Valid(to) || !Valid(from))) return false;
        // While the snapshot holds, the list it found stands and both colliders are valid.
        const size_t n = resume != kNoResume ? resume : current ? entries_[to.slot].receiverCount : Receivers(to.slot);
        if (current) {
            const uint32_t at = entries_[to.slot].receiverAt;
            while (k < n) {
                Tell(ev, receivers_[at + k++], *c);
                if (!HandlesCurrent()) break;
            }
        }
        for (; k < n; ++k) {
            if (!HandlesCurrent() && (!Valid(to) || !Valid(from))) return false;
            if (k >= entries_[to.slot].receiverCount) break;
            Tell(ev, ReceiverOf(to.slot, k), *c);
        }
        return true;
    };
    // The trigger's own object first, then the object it sensed.
    if (deliver(selfKey, otherKey, kSelfHears, other.collider, selfFrom, selfCount) && selfCollider)
        deliver(otherKey, selfKey, kOtherHears, selfCollider, 0, kNoResume);
}

void PhysicsWorld::SendCollision(uint32_t self, uint32_t other, const Vec3& point) {
    if (HandlesCurrent() && !(handles_[self].hooks & kHearsCollision)) return;
    const Contact selfKey{0, self, handles_[self].gen};
    const Contact otherKey{0, other, handles_[other].gen};
    const size_t n = Receivers(self);
    for (size_t k = 0; k < n; ++k) {
        if (!HandlesCurrent() && (!Valid(selfKey) || !Valid(otherKey))) return;
        if (k >= entries_[self].receiverCount) break;
        Behaviour* b = ReceiverOf(self, k);
        if (!b->isActiveAndEnabled() || !b->descriptor().hooks().collisionEnter) continue;
        Collision c;
        c.collider = entries_[other].collider;
        c.gameObject = entries_[other].object;
        c.point = point;
        b->OnCollisionEnter(c);
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Accept(uint32_t slot, LayerMask mask) const {
    if (slot >= entries_.size()) return false;
    const Entry& e = entries_[slot];
    return e.live && mask.Contains(e.object->layer());
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) {
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    const uint32_t triggerLayers = EnsureTriggerGrids(mask);
    const Ray r{ray.origin, ray.direction / len};
    float best = maxDistance;
    int64_t bestSlot = -1;
    uint64_t bestSerial = 0;
    Vec3 bestNormal{0.0f};
    // The static world first (Bullet's tree is quick): its hit bounds the walk through the grids.
    StaticWorld::Hit sh;
    const std::function<bool(uint32_t)> accept = [&](uint32_t slot) { return Accept(slot, mask); };
    const bool staticHit = statics_.Raycast(r.origin, r.direction, best, accept, sh);
    if (staticHit) best = sh.distance;
    // The solids' grids, then the triggers' of each layer the mask holds.
    const size_t nsolid = solidGrids_.size();
    uint32_t triggerBits = triggerLayers;
    for (size_t g = 0; g < nsolid || triggerBits; ++g) {
        const bool probed = g < nsolid;
        const UniformGrid* grid = probed ? &solidGrids_[g].grid : &triggerGrids_[std::countr_zero(triggerBits)];
        if (!probed) triggerBits &= triggerBits - 1;
        grid->Raycast(
            r.origin, r.direction, best,
            [&](const UniformGrid::Item& it) {
                const uint32_t slot = probed ? solidProbes_[it.slot].slot : it.slot;
                if (!Accept(slot, mask)) return;
                const Entry& e = entries_[slot];
                float t;
                Vec3 n;
                if (!ShapeTests::Raycast(r, best, e.shape, t, n)) return;
                if (t < best || bestSlot < 0 || (t == best && e.serial < bestSerial)) {
                    best = t;
                    bestSlot = slot;
                    bestSerial = e.serial;
                    bestNormal = n;
                }
            },
            [&](float tExit) { return bestSlot >= 0 && best <= tExit; });
    }
    // A moving collider at the same distance as the static hit wins.
    if (staticHit && bestSlot < 0) {
        hit.point = sh.point;
        hit.normal = sh.normal;
        hit.distance = sh.distance;
        hit.collider = entries_[sh.slot].collider;
        hit.gameObject = entries_[sh.slot].object;
        return true;
    }
    if (bestSlot < 0) return false;
    hit.distance = best;
    hit.point = r.GetPoint(best);
    hit.normal = bestNormal;
    hit.collider = entries_[static_cast<size_t>(bestSlot)].collider;
    hit.gameObject = entries_[static_cast<size_t>(bestSlot)].object;
    return true;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius)) return;
    const uint32_t triggerLayers = EnsureTriggerGrids(mask);
    WorldShape q;
    q.kind = WorldShape::Kind::Sphere;
    q.p0 = q.p1 = center;
    q.radius = radius;
    q.ComputeBounds();
    std::vector<Contact> found;
    auto consider = [&](uint32_t slot) {
        if (!Accept(slot, mask)) return;
        const Entry& e = entries_[slot];
        if (ShapeTests::Overlap(q, e.shape)) found.push_back({e.serial, slot, e.gen});
    };
    for (const LayerGrid& g : solidGrids_)
        g.grid.Query(q.aabbMin, q.aabbMax, [&](const UniformGrid::Item& it) { consider(solidProbes_[it.slot].slot); });
    for (uint32_t bits = triggerLayers; bits; bits &= bits - 1)
        triggerGrids_[std::countr_zero(bits)].Query(q.aabbMin, q.aabbMax, [&](const UniformGrid::Item& it) { consider(it.slot); });
    statics_.QueryAabb(q.aabbMin, q.aabbMax, consider);
    std::sort(found.begin(), found.end(), BySerial<Contact, Contact>);
    found.erase(std::unique(found.begin(), found.end(), [](const Contact& a, const Contact& b) { return a.slot == b.slot; }),
                found.end());
    for (const Contact& c : found) out.push_back(entries_[c.slot].collider);
}

namespace {
template <class T>
size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}
template <class T>
size_t Bytes(const std::vector<std::vector<T>>& v) {
    size_t n = v.capacity() * sizeof(std::vector<T>);
    for (const auto& inner : v) n += Bytes(inner);
    return n;
}
}  // namespace

size_t PhysicsWorld::memoryBytes() const {
    size_t n = Bytes(entries_) + Bytes(handles_) + Bytes(colliderOf_) + Bytes(masks_) + Bytes(freeSlots_) + Bytes(order_);
    n += Bytes(receivers_) + Bytes(receiversSpare_);
    for (const auto* grids : {&solidGrids_, &staticGrids_}) {
        n += Bytes(*grids);
        for (const LayerGrid& g : *grids) n += g.grid.memoryBytes();
    }
    for (const UniformGrid& g : triggerGrids_) n += g.memoryBytes();
    n += Bytes(solidProbes_) + Bytes(staticProbes_) + Bytes(layerBits_) + Bytes(probeLayer_) + Bytes(probeStart_) +
         Bytes(near_) + Bytes(place_) + Bytes(placeStart_) +
         Bytes(placeKeys_) + Bytes(fat_) + Bytes(candRuns_) + Bytes(candidates_) + Bytes(probeSlots_) + Bytes(probeKeys_) +
         Bytes(stepFlags_) + Bytes(rebuild_) + Bytes(rebuildSorted_) + Bytes(bucketKeys_) + Bytes(bucketStart_) +
         Bytes(queries_) + Bytes(queryKeys_) + Bytes(queryStart_) + Bytes(askers_) + Bytes(runs_) + Bytes(prevRuns_) +
         Bytes(runEvents_) + Bytes(memory_) + Bytes(askerOf_) + Bytes(refresh_) + Bytes(joined_) + Bytes(remasked_) +
         Bytes(newcomers_) + Bytes(scratch_) + Bytes(found_) + Bytes(dispatching_) + Bytes(eventAt_) + Bytes(ordered_) +
         Bytes(runNeed_) + Bytes(runsByNeed_) + Bytes(listsByRoom_) + Bytes(candNeed_) + Bytes(contactsHold_) +
         Bytes(eventsHold_) + Bytes(candHold_);
    for (const RunScratch& r : scratch_) n += Bytes(r.touches) + Bytes(r.contacts) + Bytes(r.merged) + Bytes(r.nearby);
    return n;
}

void PhysicsWorld::CollectDebugShapes(std::vector<DebugShape>& out) const {
    out.clear();
    for (const Contact& o : order_) {
        const Entry& e = entries_[o.slot];
        if (!e.live || e.gen != o.gen) continue;
        out.push_back({e.shape, e.object->layer(), e.trigger, e.moving});
    }
}

}  // namespace ls
