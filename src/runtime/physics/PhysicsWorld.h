#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/physics/Ray.h"
#include "runtime/physics/RaycastHit.h"
#include "runtime/physics/StaticWorld.h"
#include "runtime/physics/UniformGrid.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/physics/WorldShape.h"
#include "runtime/scene/LayerMask.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Behaviour;
class Collider;
class GameObject;
class Rigidbody;

// The one physics facade of a scene. Static colliders live in Bullet's collision world; moving
// ones (under a Rigidbody) in uniform grids, one a layer, of their boxes grown a little. The
// pairs whose grown boxes meet are kept as candidates, mended as colliders move on, join, leave
// or change layers (see below), and each step finds among them, with exact shape tests:
//   - for every trigger, the solid colliders touching it (a moving trigger sees moving and static
//     ones, a static trigger the moving ones; triggers never sense each other) and reports
//     enter / stay / exit;
//   - for every moving solid collider, the solid colliders touching it, and reports the pairs that
//     started touching as collision enter.
// Both objects of a pair are told: the trigger's object with the other collider, and the other
// collider's object with the trigger. Colliders under the same Rigidbody never pair, and neither
// do two colliders when one's excludeLayers holds the layer of the other's object (as they are at
// the step; a pair that becomes excluded while touching exits as if it had parted). A collider
// whose object was destroyed or deactivated, or that was disabled, simply stops being reported:
// nobody gets an exit for it.
// Order: the step goes through the colliders in creation order and reports each one's pairs in
// the creation order of the other collider, so a seeded run repeats exactly, whatever the
// number of query threads.
class PhysicsWorld : public SceneSystem {
public:
    static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The scene's world, added to the scene the first time anyone asks for it.
    static PhysicsWorld& Of(Scene& scene);

    // ---- queries (they see triggers too, unless their layer is masked out) ----
    // The nearest collider the ray meets within maxDistance (kNoLimit for none) on a layer of
    // the mask. A ray that starts inside a shape does not hit that shape.
    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kNoLimit) {
        return Raycast(ray, maxDistance, LayerMask::DefaultRaycast(), hit);
    }
    // Every collider that touches the sphere, in creation order (out is cleared first).
    void OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out);
    void OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out) {
        OverlapSphere(center, radius, LayerMask::Everything(), out);
    }

    // ---- settings ----
    // Threads for the step's query phase (1 = the main thread only).
    void SetQueryThreads(int threads) { pool_.SetThreadCount(threads); }
    int queryThreads() const { return pool_.threadCount(); }
    // Grid cell edge in world units; about the diameter of the usual sensing volume.
    void SetCellSize(float size) { cellSize_ = size > 0.0f ? size : cellSize_; }
    float cellSize() const { return cellSize_; }
    // Queries see moving colliders where the last step left them, plus any added since (a
    // moving trigger on the layer its object had at the first query after the step); this
    // brings every collider to its object's current transform now.
    void SyncTransforms();

    size_t colliderCount() const { return order_.size(); }
    // Heap memory the world's own tables hold, in bytes (Bullet's static world left out).
    size_t memoryBytes() const;
    // How many steps found every candidate pair anew, instead of mending the standing ones.
    uint64_t pairSearches() const { return pairSearches_; }

    // ---- debug view ----
    struct DebugShape {
        WorldShape shape;
        int layer = 0;
        bool trigger = false;
        bool moving = false;
    };
    void CollectDebugShapes(std::vector<DebugShape>& out) const;

    // ---- frame ----
    void PhysicsStep(Scene& scene) override;

    // ---- membership (Collider::OnEnable / OnDisable) ----
    void Add(Collider& c);
    void Remove(Collider& c);

private:
    // A collider's creation number: the report order. The scene numbers its behaviours in 32
    // bits, so the tables of contacts hold no more than that.
    using Serial = uint32_t;
    struct Contact {
        Serial serial;  // the other collider's creation number: the report order
        uint32_t slot;
        uint32_t gen;
    };
    static constexpr uint32_t kNotCounted = ~0u;
    struct Entry {
        Collider* collider = nullptr;
        GameObject* object = nullptr;
        const Rigidbody* body = nullptr;
        Serial serial = 0;
        uint32_t gen = 0;
        uint32_t version = 0;
        bool live = false;
        bool moving = false;
        bool trigger = false;
        uint8_t hooks = 0;                  // kHearsEnter... : the hooks the receivers have between them
        uint32_t receiversFor = kNotCounted;  // component count they were found for
        // The behaviours of the object with a contact hook: receiverCount of them from receiverAt
        // in receivers_. The range (receiverRoom long) stays the slot's when its collider leaves,
        // so the next collider there mostly fits its list into it.
        uint32_t receiverAt = 0, receiverCount = 0, receiverRoom = 0;
        WorldShape shape;
    };

    // A collider in one of the step's grids, with what finding its pairs asks of it.
    struct Probe {
        Serial serial;
        const Rigidbody* body;
        uint32_t slot, gen;
        uint32_t layerBit, exclude;
    };
    // The solid colliders of one layer in a grid of their own: a query skips every layer it
    // excludes without reading a box of it (a zombie's senses never walk through the horde's bodies).
    struct LayerGrid {
        uint32_t layerBit = 0;
        UniformGrid grid;
    };
    // Probes sorted by layer, then by cell, each layer in its grid (the grids' items index probes).
    // refit: moving ones get boxes grown around where they are now (else they keep theirs, fat_).
    void BuildProbeGrid(bool moving, std::vector<Probe>& probes, std::vector<LayerGrid>& grids, bool refit = true);
    // The cells that queries and records are laid out by, so that neighbours follow one another.
    struct Layout {
        float minX = 0.0f, minZ = 0.0f, inv = 1.0f;
        uint32_t w = 1, h = 1;
        size_t count() const { return static_cast<size_t>(w) * h; }
        uint32_t Cell(const Vec3& p) const {
            const auto clampTo = [](float v, uint32_t n) {
                return v < 0.0f ? 0u : std::min(static_cast<uint32_t>(v), n - 1);
            };
            return clampTo((p.z - minZ) * inv, h) * w + clampTo((p.x - minX) * inv, w);
        }
    };

    // A query's own side when the candidates are gathered, kept in the order of the grid cells
    // it starts in, so that neighbours, which read the same cells, follow one another.
    struct Box {
        Vec3 min, max;
    };
    struct Asker {
        Box box;  // grown by kMargin for a moving collider
        const Rigidbody* body;
        Serial serial;
        uint32_t slot;
        uint32_t index;  // in queries_
        uint32_t gen;
        uint32_t place;  // in near_, once the places are given
        uint32_t layerBit, exclude;
        bool trigger, moving;
        bool dead = false;  // its collider left while the pairs stood
    };
    // Candidate pairs: every collider whose box, grown for moving ones, met the query's. They
    // stand while no static collider changes; each step then only tests its candidates exactly.
    // What changes in the meantime is mended:
    //   - a moving trigger that left its box finds its own candidates again (nobody else has it);
    //   - a moving collider that joins gets a record and, as a query, its candidates; a solid one
    //     is added to the candidates of every query whose box meets its own;
    //   - one that leaves leaves a record that the tests skip, until the pairs are found anew;
    //   - a moving solid that left its box is filed anew and added to others' as a newcomer is.
    // A crowd of solids leaving their boxes in one step has them all found anew.
    static constexpr float kMargin = 0.5f;
    static constexpr uint32_t kNoPlace = ~0u;
    // Mends the standing pairs for this step; false when finding them all again is due.
    bool MendPairs();
    // Bits of refresh_: find the query's own candidates again; add the solid to others'.
    static constexpr uint8_t kRefindOwn = 1, kAddToOthers = 2;
    // Solids mended in one step at most (newcomers, moved on, changed layers); more, and the
    // pairs are found anew.
    size_t MostNewcomers() const { return askers_.size() / 8 + 32; }
    struct Span {
        uint32_t run, begin, count;
    };
    // What the exact tests of a step read of a collider, in one cache line. They are kept in
    // the order of the grid cells (each collider's place, given when the pairs are found), so
    // a query reads its neighbours from nearby memory.
    // A sphere or capsule is its core p0-p1 and radius; a box on the world's axes its centre p0
    // and half extents p1; anything else is tested on its full shape, and keeps its box here as
    // p0-p1 (a city block turned a quarter is not on the world's axes to the bit).
    // A box of another turn keeps its box too, and is tested against a round shape on the
    // round one's record and its own full shape.
    enum class Form : uint8_t { Other, Round, UnrotatedBox, TurnedBox };
    struct alignas(64) Core {
        Vec3 p0;
        float radius;
        Vec3 p1;
        uint32_t layerBit;
        Serial serial;
        uint32_t slot, gen;
        uint32_t exclude;
        Form form;
        bool moving, destroyed;
        uint8_t hooks;  // as the object's Handle has them
    };
    static_assert(sizeof(Core) == 64);
    // What the reports need of each contact a query found, beside its contacts.
    struct Touch {
        uint8_t hooks;
    };
    void SetShape(Core& c, const Entry& e) const;
    // The whole record of the collider in `slot`: its shape and what the pair finder reads beside it.
    void SetRecord(Core& c, uint32_t slot, bool moving) const;
    // The box of the record's shape, exactly as its full shape's bounds.
    static void BoxOf(const Core& c, Vec3& min, Vec3& max);
    // Where a query's contacts are: the queries are cut into fixed runs of the cell order, each
    // writing one buffer, so the cut (and the result) is the same for any number of threads.
    // Each query's reports are prepared in its run as well: what changed since the last step,
    // with whether anyone at either end has a hook for it, so the serial part only delivers.
    struct Found {
        uint32_t run, begin, count;
        // eventBegin: in runEvents_[run] as the run wrote them, then in ordered_ if gathered_.
        uint32_t eventBegin, eventCount, heard;  // heard: events someone listens to
    };
    enum class Event : uint8_t { Enter, Stay, Exit };
    // A report as its run prepares it: the other collider by slot and generation.
    struct Prepared {
        uint32_t slot, gen;
        Event event;
        uint8_t snapshot;  // kSelfHears | kOtherHears | kOtherValid, as the step's snapshot says
    };
    // The same, as it is delivered, with the other collider itself.
    struct Pending {
        Collider* collider;  // the other collider, with its slot and generation
        uint32_t slot, gen;
        Event event;
        uint8_t snapshot;
    };
    static constexpr uint8_t kSelfHears = 1, kOtherHears = 2, kOtherValid = 4;
    // The contact hooks an object's behaviours have: a report nobody has the hook for is not
    // delivered at all (a zombie's body, which only hears collisions, is not told every step
    // that a civilian still sees it).
    static constexpr uint8_t kHearsEnter = 1, kHearsStay = 2, kHearsExit = 4, kHearsCollision = 8;
    static uint8_t HookFor(Event ev, bool trigger) {
        if (!trigger) return kHearsCollision;
        return ev == Event::Enter ? kHearsEnter : ev == Event::Stay ? kHearsStay : kHearsExit;
    }
    // Whether delivering it while the snapshot holds would reach anyone.
    static bool Heard(const auto& p) {
        return (p.snapshot & kOtherValid) && (p.snapshot & (kSelfHears | kOtherHears));
    }
    // Where a collider's contacts of the last step are: in prevRuns_, which were the last step's
    // runs_. Valid for the collider of that slot and generation only.
    struct Memory {
        uint32_t gen = ~0u;
        uint32_t run = 0, begin = 0, count = 0;
    };
    static constexpr size_t kRunLength = 128;
    // Entry fields the event loop checks for every contact, apart from the entries so that the
    // checks stay in cache.
    // While the scene's structure has not changed since the step took them, `destroyed` and
    // `hooks` stand for the object's own state, which is far away in memory.
    struct Handle {
        GameObject* object = nullptr;
        Collider* collider = nullptr;
        uint32_t gen = 0;
        bool live = false;
        bool destroyed = false;
        uint8_t hooks = 0;     // which contact hooks the object's behaviours have (kHearsEnter...)
        bool query = false;    // a trigger or a moving collider: it asks the grids each step
        bool moving = false, trigger = false;
    };

    // The loops over every collider ask for its entry this many colliders ahead, and for what
    // the entry points to (FetchParts) this many.
    static constexpr size_t kFetchEntry = 12, kFetchParts = 6;
    static void FetchParts(const Entry& e, bool components = true);
    bool Valid(const Contact& c) const;
    bool LeftBox(uint32_t slot) const {
        const Box& f = fat_[slot];
        const WorldShape& s = entries_[slot].shape;
        return glm::any(glm::lessThan(s.aabbMin, f.min)) || glm::any(glm::greaterThan(s.aabbMax, f.max));
    }
    void CompactOrder();
    void SyncShapes(bool parallel);
    void BuildSolidGrid();
    void BuildStaticGrid();
    void EnsureQueryGrids();
    // The layers of the mask that have moving triggers, their grids ready.
    uint32_t EnsureTriggerGrids(LayerMask mask);
    void FindCandidates(const Asker& q, std::vector<uint64_t>& keys, std::vector<uint32_t>& out);
    void FindPairs();
    // Appends them to out; hits and touches are the run's working lists (touches[k]: the k-th
    // contact appended).
    void Test(uint32_t place, const Span& candidates, std::vector<Contact>& out, std::vector<Contact>& hits,
              std::vector<Touch>& touches);
    bool Touches(const Core& q, const Vec3& qmin, const Vec3& qmax, const Vec3& qbmin, const Vec3& qbmax, const Core& o) const;
    // Test asks for the records this many candidates ahead; the query before it, for its first ones.
    static constexpr uint32_t kTestAhead = 4;
    void FetchFirstCandidates(uint32_t place, const Span& candidates) const;
    void Prepare(uint32_t slot, uint32_t gen, bool trigger, bool destroyed, uint8_t hooks, uint32_t run, uint32_t first,
                 uint32_t count, const Touch* touches, std::vector<Prepared>& events);
    void Deliver(const Contact& q, const Found& found);
    // Asks for the colliders a query's heard reports name, or (objects) for their objects' tags
    // and components, which the colliders' fetch has made readable.
    void FetchSensed(const Found& found, bool objects) const;
    static constexpr uint32_t kFetchSensed = 8;
    // hears: kSelfHears | kOtherHears, which count only while the snapshot holds.
    // selfFrom, selfCount: a report that was being delivered while the snapshot held goes on
    // with the trigger's own receiver selfFrom of the selfCount its list had then.
    static constexpr size_t kNoResume = static_cast<size_t>(-1);
    void SendTrigger(Event ev, uint32_t self, const Pending& other, uint8_t hears, size_t selfFrom = 0,
                     size_t selfCount = kNoResume);
    static void Tell(Event ev, Behaviour* b, Collider& other);
    void SendCollision(uint32_t self, uint32_t other, const Vec3& point);
    // Finds the slot's receivers anew if its object's components changed; returns their count.
    size_t Receivers(uint32_t slot);
    Behaviour* ReceiverOf(uint32_t slot, size_t k) const { return receivers_[entries_[slot].receiverAt + k]; }
    // Room for a list of `count` at the end of receivers_, packing the table first when full.
    uint32_t ReceiverRoom(size_t count);
    bool Accept(uint32_t slot, LayerMask mask) const;

    std::vector<Entry> entries_;
    // Every entry's receivers, in ranges of one table: a list that outgrows its range moves to
    // the end, and the table is packed into its spare (as large) when the end is reached, so a
    // match's coming and going settles into the same two blocks.
    std::vector<Behaviour*> receivers_, receiversSpare_;
    std::vector<Handle> handles_;  // by slot, kept with entries_
    // By slot, as handles_ have them: small enough to stay in cache while the reports are laid out.
    std::vector<Collider*> colliderOf_;
    // By slot: the bit of the object's layer and the collider's excludeLayers, taken each step.
    struct Masks {
        uint32_t layerBit = 0, exclude = 0;
        bool operator==(const Masks&) const = default;
    };
    // Either side's excluded layers rule the pair out (probes, askers and records all carry both).
    static bool Excluded(const auto& a, const auto& b) { return ((a.exclude & b.layerBit) | (b.exclude & a.layerBit)) != 0; }
    std::vector<Masks> masks_;
    static Masks MasksOf(const Entry& e);
    bool handlesTaken_ = false;  // the step's snapshot, and nobody joined or left since
    // The scene's structure when the snapshot last found every receiver list.
    const Scene* receiversScene_ = nullptr;
    uint64_t receiversVersion_ = 0;
    uint64_t handlesVersion_ = 0;
    const Scene* stepScene_ = nullptr;
    bool HandlesCurrent() const;
    std::vector<uint32_t> freeSlots_;
    std::vector<Contact> order_;  // every collider in the world, by creation number
    bool orderHasDead_ = false;

    StaticWorld statics_;
    std::vector<LayerGrid> solidGrids_;   // moving solid colliders
    // Moving triggers, for queries only: a grid a layer, its cells built once a query asks for
    // the layer after a step (the horde's senses, which queries mask out, need none).
    std::array<UniformGrid, 32> triggerGrids_;
    uint32_t triggerLayers_ = 0, triggerLayersBuilt_ = 0;
    std::vector<LayerGrid> staticGrids_;  // static solid colliders, for the step's exact tests
    std::vector<Probe> solidProbes_, staticProbes_;
    Layout layout_;  // of the moving solids, when their grids were built
    std::vector<uint32_t> layerBits_;
    std::vector<uint8_t> probeLayer_;
    std::vector<uint32_t> probeStart_;
    std::vector<Core> near_;        // by place
    std::vector<uint32_t> place_;   // by slot, while the pairs stand
    std::vector<uint32_t> placeStart_, placeKeys_;
    std::vector<Box> fat_;     // by slot: a moving collider's grown box when the pairs were found
    bool pairsStale_ = true;
    std::vector<std::vector<uint32_t>> candRuns_;  // places, by serial
    std::vector<Span> candidates_;   // by place in askers_
    std::vector<uint32_t> probeSlots_, probeKeys_;
    std::vector<uint8_t> stepFlags_;  // by index in order_: switched kind (1), moved (2), masks changed (4), receivers to count (8), shape built in the pass (16)
    bool movingAdded_ = false;
    bool triggerGridStale_ = true;
    bool staticGridDirty_ = true;
    float cellSize_ = 8.0f;
    WorkerPool pool_;

    std::vector<uint32_t> rebuild_, rebuildSorted_;
    static constexpr int kBucketBits = 8;
    std::vector<uint16_t> bucketKeys_;   // by index in rebuild_: the bucket of the collider's root
    std::vector<uint32_t> bucketStart_;
    std::vector<Contact> queries_;
    std::vector<uint32_t> queryKeys_, queryStart_;
    std::vector<Asker> askers_;  // the queries by grid cell, while the pairs stand
    std::vector<std::vector<Contact>> runs_, prevRuns_;
    std::vector<std::vector<Prepared>> runEvents_;
    std::vector<Memory> memory_;  // by slot
    // While the pairs stand: by slot, the query's index in askers_ (kNoPlace for none) and what
    // the next step must mend for it; the moving colliders that joined since; whether moving
    // solids joined or left (their grids are rebuilt); candidates written since the pairs were
    // found against those found then, and the records and queries of colliders that left.
    std::vector<uint32_t> askerOf_;
    std::vector<uint8_t> refresh_;
    std::vector<Contact> joined_;
    std::vector<uint32_t> remasked_;  // moving solids that changed layers or left their boxes
    bool membersChanged_ = false, solidsChanged_ = false;
    size_t candidatesFound_ = 0, candidatesMended_ = 0, leftSince_ = 0;
    // The solids to add to others' candidates this step, with what the test needs of them.
    struct Newcomer {
        Box box;
        Probe probe;
        uint32_t place;
    };
    std::vector<Newcomer> newcomers_;
    // The working lists of a chunk of runs, kept from step to step so that a step allocates
    // nothing. A chunk claims a free set for as long as it runs; a thread runs one chunk at a
    // time, so there are never more sets than threads, and each grows to what any run asks.
    struct RunScratch {
        std::vector<Touch> touches;
        std::vector<Contact> hits, contacts;
        std::vector<uint64_t> keys;
        std::vector<uint32_t> merged, nearby;
    };
    std::vector<RunScratch> scratch_;
    std::atomic<uint64_t> scratchInUse_{0};  // bit k: scratch_[k] is claimed
    void EnsureScratch();
    uint32_t ClaimScratch();
    void ReleaseScratch(uint32_t k) { scratchInUse_.fetch_and(~(uint64_t{1} << k), std::memory_order_release); }
    // The runs' lists are handed out by how much room each run will ask (see MatchRoom): these
    // are the runs by that, and the lists by what they hold.
    std::vector<uint32_t> runNeed_, runsByNeed_, listsByRoom_;
    std::vector<uint32_t> candNeed_;  // by run: the candidates it found when the pairs were last found
    std::vector<std::vector<Contact>> contactsHold_;
    std::vector<std::vector<Prepared>> eventsHold_;
    std::vector<std::vector<uint32_t>> candHold_;
    void SortRunsByNeed(const std::vector<uint32_t>& need, size_t nrun);
    uint64_t pairSearches_ = 0;
    std::vector<Found> found_;  // by index in queries_
    // Every query's reports of the step, in creation order, for delivery; where each query's begin.
    std::vector<Prepared> ordered_;
    std::vector<uint32_t> eventAt_;
    bool gathered_ = false;  // this step's reports are in ordered_ (else in runEvents_)
};

}  // namespace ls
