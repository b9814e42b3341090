#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/PhysicsWorldInline.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/TableRoom.h"
#include "runtime/scene/Scene.h"

namespace ls {

using namespace tableroom;

void PhysicsWorld::SortRunsByNeed(const std::vector<uint32_t>& need, size_t nrun) {
    ResizeRoom(runsByNeed_, nrun);
    for (uint32_t r = 0; r < nrun; ++r) runsByNeed_[r] = r;
    std::sort(runsByNeed_.begin(), runsByNeed_.end(),
              [&](uint32_t a, uint32_t b) { return need[a] != need[b] ? need[a] > need[b] : a < b; });
}

void PhysicsWorld::EnsureScratch() {
    const size_t n = static_cast<size_t>(std::clamp(pool_.threadCount(), 1, 64));
    if (scratch_.size() < n) scratch_.resize(n);
    // Which set meets which query depends on how the threads happen to share the runs: every
    // set is given the room the roomiest has, so a set meeting a large query for the first time
    // does not allocate in a step like any other. Room grows only as the largest need does.
    auto level = [&](auto member) {
        size_t most = 0;
        for (const RunScratch& set : scratch_) most = std::max(most, (set.*member).capacity());
        for (RunScratch& set : scratch_) (set.*member).reserve(most);
    };
    level(&RunScratch::touches);
    level(&RunScratch::hits);
    level(&RunScratch::contacts);
    level(&RunScratch::keys);
    level(&RunScratch::merged);
    level(&RunScratch::nearby);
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
    else order_.insert(std::upper_bound(order_.begin(), order_.end(), key, worldparts::BySerial<Contact, Contact>), key);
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

void PhysicsWorld::CompactOrder() {
    if (!orderHasDead_) return;
    // By the handles, which say the same as the entries in a quarter of the memory.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](const Contact& c) { return !handles_[c.slot].live || handles_[c.slot].gen != c.gen; }),
                 order_.end());
    orderHasDead_ = false;
}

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

void PhysicsWorld::PhysicsStep(Scene& scene) {
    // One pass over every collider, on the query threads: what it is now (the snapshot the
    // reports rely on), whether its object moved and whether it was switched between trigger
    // and solid, which makes it rejoin as the new kind (and the pass run again). Nothing runs
    // behaviours from here to the reports, so what the objects are now is what they are when
    // the reports begin.
    CompactOrder();
    // On one thread the moving colliders' shapes are built in this pass, while their entries,
    // colliders and objects are at hand, rather than in a pass of their own (with query threads
    // they are built by root, below). Those built here lead rebuild_; their own checks are the
    // build's below. A shape built while the pairs stood and found stale by the end of the pass
    // is built again, with the rest, when they are found anew.
    const bool buildHere = pool_.threadCount() == 1;
    size_t escapedHere = 0;
    rebuild_.clear();
    for (int pass = 0;; ++pass) {
        MakeRoom(stepFlags_, order_.size());
        stepFlags_.resize(order_.size());
        // Places stand only while the pairs do; finding them again fills every place anew.
        const bool placed = !pairsStale_;
        // Nobody added a behaviour since the last snapshot: every receiver list found then stands
        // (objects lose components only with themselves), and the objects' lists go unread.
        const bool sameBehaviours = receiversScene_ == &scene && receiversVersion_ == scene.structureVersion();
        if (buildHere) MakeRoom(rebuild_, rebuild_.size() + order_.size());
        pool_.ParallelFor(order_.size(), 2048, [this, placed, sameBehaviours, buildHere, &escapedHere](size_t begin, size_t end) {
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
                const bool switched = e.trigger != e.collider->isTrigger;
                const bool moved = e.object->transformVersion() != e.version;
                stepFlags_[i] = static_cast<uint8_t>((switched ? 1 : 0) | (moved ? 2 : 0) | (remasked ? 4 : 0) | (recount ? 8 : 0));
                if (buildHere && moved && e.moving && !switched) {
                    Entry& me = entries_[slot];
                    me.collider->BuildWorldShape(me.shape);
                    me.version = me.object->transformVersion();
                    rebuild_.push_back(slot);
                    stepFlags_[i] |= 16;
                    if (!placed || place_[slot] == kNoPlace) continue;
                    SetShape(near_[place_[slot]], me);
                    if (!LeftBox(slot)) continue;
                    refresh_[slot] |= me.trigger ? kRefindOwn : kRefindOwn | kAddToOthers;
                    escapedHere += me.trigger ? 0 : 1;
                }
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
    const size_t builtHere = rebuild_.size();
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
            if (!(stepFlags_[i] & 16)) PushRoom(rebuild_, slot);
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
        build(builtHere, nbuild);
    }
    const size_t escapedSolids = escaped.load() + escapedHere;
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
        std::vector<Contact>& hits = scratch_[mine].hits;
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
                // Room for every candidate touching, asked once a query rather than at each push,
                // which would slow the tests.
                MakeRunRoom(out, out.size() + candidates_[i].count);
                if (!self.destroyed) Test(q.place, candidates_[i], out, hits, touches);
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
    // The queries stand while their reports are delivered: only finding or mending the pairs,
    // which the step alone does, changes them.
    // Fetch what the next queries read while this one's receivers run. Delivering a query's
    // reports takes hardly longer than a fetch from memory, so this looks far ahead.
    constexpr size_t kAhead = 16, kNear = 8;
    for (size_t i = 0; i < nq; ++i) {
        if (i + kAhead < nq) {
            const Found& a = found_[i + kAhead];
            if (a.heard != 0) {
                if (!gathered_) {
                    // All of its reports: a sensor's six or so spill over a second line.
                    const Prepared* first = runEvents_[a.run].data() + a.eventBegin;
                    const uintptr_t end = reinterpret_cast<uintptr_t>(first + a.eventCount);
                    uintptr_t line = reinterpret_cast<uintptr_t>(first) & ~uintptr_t{63};
                    for (int n = 0; n < 4 && line < end; ++n, line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
                }
                __builtin_prefetch(&entries_[queries_[i + kAhead].slot].receiverAt);
            }
            __builtin_prefetch(&handles_[queries_[i + kAhead].slot]);
        }
        if (i + kNear < nq && found_[i + kNear].heard != 0) {
            const uint32_t slot = queries_[i + kNear].slot;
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
        if (i + kNear / 2 < nq && found_[i + kNear / 2].heard != 0 && handles_[queries_[i + kNear / 2].slot].trigger &&
            HandlesCurrent())
            FetchSensed(found_[i + kNear / 2], true);
        const Contact& q = queries_[i];
        const Found& f = found_[i];
        if (f.heard == 0 && HandlesCurrent()) continue;
        const Handle& h = handles_[q.slot];
        if (h.live && h.gen == q.gen) Deliver(q, f);
    }
    handlesTaken_ = false;
}

void PhysicsWorld::FetchFirstCandidates(uint32_t place, const Span& candidates) const {
    __builtin_prefetch(&near_[place]);
    const uint32_t* c = candRuns_[candidates.run].data() + candidates.begin;
    for (uint32_t k = 0; k < std::min(candidates.count, kTestAhead); ++k) __builtin_prefetch(&near_[c[k]]);
}

void PhysicsWorld::FetchSensed(const Found& found, bool objects) const {
    const Prepared* events = (gathered_ ? ordered_.data() : runEvents_[found.run].data()) + found.eventBegin;
    // A sensor in a match hears one or two at a time, one in a crowd six or so; more are left to
    // come as they may.
    const uint32_t n = std::min(found.eventCount, kFetchSensed);
    for (uint32_t k = 0; k < n; ++k) {
        if (!Heard(events[k])) continue;
        const Collider* c = colliderOf_[events[k].slot];
        if (!c) continue;
        if (objects) __builtin_prefetch(&c->gameObject().components());
        else __builtin_prefetch(c);
    }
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
         Bytes(newcomers_) + Bytes(scratch_) + Bytes(found_) + Bytes(eventAt_) + Bytes(ordered_) +
         Bytes(runNeed_) + Bytes(runsByNeed_) + Bytes(listsByRoom_) + Bytes(candNeed_) + Bytes(contactsHold_) +
         Bytes(eventsHold_) + Bytes(candHold_);
    for (const RunScratch& r : scratch_) n += Bytes(r.touches) + Bytes(r.hits) + Bytes(r.contacts) + Bytes(r.keys) + Bytes(r.merged) + Bytes(r.nearby);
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
