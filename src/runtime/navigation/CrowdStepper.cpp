#include "runtime/navigation/CrowdStepper.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/scene/GameObject.h"

namespace ls {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kArrivalEpsilon = 0.05f;
// Room in a corridor: a stretch of kSlicePolys joined on when kNextLegPolys are left, and a few
// polygons an agent pushed backwards walks through before it is back on its path.
constexpr int kCorridorPolys = 12;
// Corners are found again when the corridor changed, once the agent comes this near the next
// one, or once it is this far from where they were found: from there the way to the next corner
// may already cut a wall's corner (a crowd pushes its members sideways).
constexpr float kCornerNear = 1.0f;
constexpr float kCornerDrift = 0.3f;
// Pushing apart: rounds per step and the share of an overlap undone in each.
constexpr int kPushRounds = 4;
constexpr float kPushFactor = 0.7f;
// Agents per chunk of a stage on the worker threads, and per thread woken for a stage: a small
// crowd's stages are over before a sleeping thread would wake.
constexpr size_t kGrain = 64;
constexpr int kAgentsPerThread = 768;
// Nodes of a worker's query: moving along the surface and gathering walls look only nearby.
constexpr int kScratchNodes = 256;
// The slot arrays grow by an eighth when full (a crowd grows by the hundreds, while a level's
// agents join one by one), so the room they hold past the crowd's size stays small.
constexpr size_t kMinSlotRoom = 256;

float Dist2DSqr(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

}  // namespace

// A worker's scratch for one chunk of a stage: at most as many chunks run at once as there are
// threads, and there is one scratch per thread, so a free one is always found.
class CrowdStepper::ScratchLease {
public:
    explicit ScratchLease(std::vector<std::unique_ptr<Scratch>>& all) {
        while (!s_) {
            for (auto& s : all) {
                bool idle = false;
                if (s->busy.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
                    s_ = s.get();
                    break;
                }
            }
        }
    }
    ~ScratchLease() { s_->busy.store(false, std::memory_order_release); }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& get() const { return *s_; }

private:
    Scratch* s_ = nullptr;
};

CrowdStepper::CrowdStepper() {
    for (int i = 0; i < AvoidanceSampler::kQualities; ++i) avoidParams_[i] = AvoidanceSampler::Settings(i);
}

CrowdStepper::~CrowdStepper() = default;

void CrowdStepper::ResetWalls(int wall) {
    // As Detour's boundary after a reset: far from everywhere, so it is gathered at once.
    Walls& w = walls_[static_cast<size_t>(wall)];
    w.center[0] = w.center[1] = w.center[2] = std::numeric_limits<float>::max();
    wallStore_.Release(w.at, w.count);
}

void CrowdStepper::FreeWalls(int& wall) {
    if (wall < 0) return;
    Walls& w = walls_[static_cast<size_t>(wall)];
    wallStore_.Release(w.at, w.count);
    freeWalls_.push_back(wall);
    wall = -1;
}

void CrowdStepper::Reset(dtNavMesh* mesh, const dtQueryFilter& filter) {
    owner_.clear();
    params_.clear();
    pos_.clear();
    vel_.clear();
    dvel_.clear();
    nvel_.clear();
    desiredSpeed_.clear();
    target_.clear();
    corners_.clear();
    neis_.clear();
    wallsOf_.clear();
    settled_.clear();
    corridors_.clear();
    walls_.clear();
    wallStore_.Clear();
    freeSlots_.clear();
    freeWalls_.clear();
    live_ = 0;
    scratch_.clear();  // their queries read the old mesh
    mesh_ = mesh;
    filter_ = filter;
}

const dtPathCorridor& CrowdStepper::CorridorOf(const NavMeshAgent& a) const {
    return corridors_[static_cast<size_t>(a.crowdIndex_)];
}

dtPathCorridor& CrowdStepper::EditableCorridorOf(const NavMeshAgent& a) { return corridors_[static_cast<size_t>(a.crowdIndex_)]; }

Vec3 CrowdStepper::PositionOf(const NavMeshAgent& a) const {
    const float* p = &pos_[static_cast<size_t>(a.crowdIndex_) * 3];
    return Vec3(p[0], p[1], p[2]);
}

bool CrowdStepper::Following(const NavMeshAgent& a) const { return target_[static_cast<size_t>(a.crowdIndex_)] == Target::Valid; }

void CrowdStepper::Halt(NavMeshAgent& a) {
    const size_t i = static_cast<size_t>(a.crowdIndex_);
    dtVset(&vel_[i * 3], 0, 0, 0);
    dtVset(&nvel_[i * 3], 0, 0, 0);
}

size_t CrowdStepper::BytesPerAgent() const {
    // Everything held for the agents, room to grow included, over the agents in the crowd.
    size_t bytes = owner_.capacity() * sizeof(NavMeshAgent*) + params_.capacity() * sizeof(Params) +
                   (pos_.capacity() + vel_.capacity() + dvel_.capacity() + nvel_.capacity() + desiredSpeed_.capacity()) * sizeof(float) +
                   target_.capacity() * sizeof(Target) + settled_.capacity() + corners_.capacity() * sizeof(Corners) +
                   neis_.capacity() * sizeof(Neighbours) +
                   (wallsOf_.capacity() + freeSlots_.capacity() + freeWalls_.capacity()) * sizeof(int) +
                   walls_.capacity() * sizeof(Walls) + wallStore_.bytes();
    // A corridor and its path (Detour's heap).
    bytes += corridors_.size() * (sizeof(dtPathCorridor) + kCorridorPolys * sizeof(dtPolyRef));
    bytes += routes_.bytes() + grid_.bytes();
    return bytes / static_cast<size_t>(std::max(1, live_));
}

// ---------------------------------------------------------------- agents

int CrowdStepper::AddSlot() {
    if (!freeSlots_.empty()) {
        const int i = freeSlots_.back();
        freeSlots_.pop_back();
        return i;
    }
    const int i = static_cast<int>(owner_.size());
    if (owner_.size() == owner_.capacity()) ReserveSlots(owner_.size() + std::max(kMinSlotRoom, owner_.size() / 8));
    owner_.push_back(nullptr);
    params_.emplace_back();
    for (std::vector<float>* v : {&pos_, &vel_, &dvel_, &nvel_}) v->insert(v->end(), 3, 0.0f);
    desiredSpeed_.push_back(0.0f);
    target_.push_back(Target::None);
    corners_.emplace_back();
    wallsOf_.push_back(-1);
    settled_.push_back(0);
    corridors_.emplace_back();
    corridors_.back().init(kCorridorPolys);
    return i;
}

void CrowdStepper::ReserveSlots(size_t slots) {
    owner_.reserve(slots);
    params_.reserve(slots);
    for (std::vector<float>* v : {&pos_, &vel_, &dvel_, &nvel_}) v->reserve(slots * 3);
    desiredSpeed_.reserve(slots);
    target_.reserve(slots);
    corners_.reserve(slots);
    neis_.reserve(slots);  // as many as there are agents, so room for every slot
    wallsOf_.reserve(slots);
    settled_.reserve(slots);
    // Room for every slot to be free at once, taken while the slots grow: leaving never allocates.
    freeSlots_.reserve(slots);
}

bool CrowdStepper::ParamsChanged(const NavMeshAgent& a) {
    return !(a.appliedSpeed_ == a.speed_ && a.appliedAcceleration_ == a.acceleration && a.appliedRadius_ == a.radius &&
             a.appliedHeight_ == a.height && a.appliedStopped_ == a.stopped_ && a.appliedAvoidance_ == static_cast<uint8_t>(a.obstacleAvoidanceType));
}

void CrowdStepper::MarkForAttention(const std::vector<NavMeshAgent*>& agents, int threads, std::vector<uint8_t>& marks) {
    marks.assign(agents.size(), 0);
    struct Pass {
        CrowdStepper* self;
        const std::vector<NavMeshAgent*>* agents;
        uint8_t* marks;
    } pass{this, &agents, marks.data()};
    writePool_.SetThreadCount(std::max(1, threads));
    // One pointer to capture: the loop's function is kept without a heap allocation.
    writePool_.ParallelFor(agents.size(), 256, [p = &pass](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            NavMeshAgent& a = *(*p->agents)[k];
            if (a.crowdIndex_ < 0) continue;
            const GameObject& o = a.gameObject();
            const bool moved = a.placedValid_ && glm::length(o.position() - a.placed_) > 1e-3f;
            const bool nextLeg = a.moreToGo_ && a.hasPath_ && !a.pathPending_ &&
                                 p->self->corridors_[static_cast<size_t>(a.crowdIndex_)].getPathCount() <= kNextLegPolys;
            if (moved || o.parent() || ParamsChanged(a) || nextLeg) p->marks[k] = 1;
            // Its slot is its own this frame: only the marked ones leave and join again.
            else if (a.stopped_) p->self->Halt(a);
        }
    });
}

void CrowdStepper::ApplyParams(NavMeshAgent& a, bool force) {
    if (a.crowdIndex_ < 0) return;
    if (!force && !ParamsChanged(a)) return;
    const size_t i = static_cast<size_t>(a.crowdIndex_);
    Params& p = params_[i];
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = a.stopped_ ? 0.0f : std::max(0.0f, a.speed_);
    // An agent that does not steer round the others needs no walls round it: they are only
    // for avoidance (the mesh holds everyone).
    const bool steers = a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance;
    p.avoidance = steers ? static_cast<int8_t>(std::clamp(static_cast<int>(a.obstacleAvoidanceType) - 1, 0, 3)) : int8_t{-1};
    int& wall = wallsOf_[i];
    if (steers && wall < 0) {
        if (!freeWalls_.empty()) {
            wall = freeWalls_.back();
            freeWalls_.pop_back();
        } else {
            wall = static_cast<int>(walls_.size());
            if (walls_.size() == walls_.capacity()) {
                const size_t room = walls_.size() + std::max(kMinSlotRoom, walls_.size() / 8);
                walls_.reserve(room);
                // As for the slots: room for every wall to be given back at once.
                freeWalls_.reserve(room);
                // Most agents walk the open street with no wall in reach, the rest near one or
                // two: a segment each is room to spare.
                wallStore_.Reserve(room);
            }
            walls_.emplace_back();
        }
        ResetWalls(wall);
    } else if (!steers) {
        FreeWalls(wall);
    }
    a.appliedSpeed_ = a.speed_;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedStopped_ = a.stopped_;
    a.appliedAvoidance_ = static_cast<uint8_t>(a.obstacleAvoidanceType);
}

bool CrowdStepper::Join(NavMeshAgent& a, dtPolyRef ref, const Vec3& at) {
    if (!mesh_ || !ref) return false;
    const int slot = AddSlot();
    const size_t i = static_cast<size_t>(slot);
    owner_[i] = &a;
    params_[i] = Params{};
    const float p[3] = {at.x, at.y, at.z};
    dtVcopy(&pos_[i * 3], p);
    for (std::vector<float>* v : {&vel_, &dvel_, &nvel_}) dtVset(&(*v)[i * 3], 0, 0, 0);
    desiredSpeed_[i] = 0.0f;
    target_[i] = Target::None;
    corners_[i] = Corners{};
    corridors_[i].reset(ref, p);
    settled_[i] = 0;
    ++live_;
    a.crowdIndex_ = slot;
    ApplyParams(a, true);
    return true;
}

void CrowdStepper::Leave(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0) return;
    const size_t i = static_cast<size_t>(a.crowdIndex_);
    if (i < owner_.size() && owner_[i] == &a) {
        owner_[i] = nullptr;
        FreeWalls(wallsOf_[i]);
        freeSlots_.push_back(static_cast<int>(i));
        --live_;
    }
    a.crowdIndex_ = -1;
    a.placedValid_ = false;
}

// ---------------------------------------------------------------- paths

void CrowdStepper::HandIn(PathService::Solved& s, dtNavMeshQuery& query, const dtQueryFilter& filter) {
    NavMeshAgent* a = s.agent;
    const size_t i = static_cast<size_t>(a->crowdIndex_);
    if (!s.ok) {
        target_[i] = Target::None;
        dtVset(&dvel_[i * 3], 0, 0, 0);
        a->hasPath_ = false;
        a->remainingDistance_ = 0.0f;
        routes_.Release(a->route_);
        return;
    }
    a->endMoved_ = s.endMoved;
    const int first = std::min(static_cast<int>(s.path.size()), kSlicePolys);
    routes_.Assign(a->route_, s.path.data() + first, s.path.size() - static_cast<size_t>(first));
    a->routeNext_ = 0;
    a->routeJoin_ = s.path[static_cast<size_t>(first - 1)];
    a->routeEnd_ = Vec3(s.target[0], s.target[1], s.target[2]);
    a->routeCut_ = s.cut;
    a->moreToGo_ = s.cut || !a->route_.empty();
    float target[3];
    if (a->route_.empty()) dtVcopy(target, s.target);
    else query.closestPointOnPoly(a->routeJoin_, s.target, target, nullptr);
    dtPathCorridor& corridor = corridors_[i];
    corridor.reset(s.start, s.startPos);
    corridor.setCorridor(target, s.path.data(), first);
    // The path was solved while the crowd moved the agent on: follow it there.
    float* pos = &pos_[i * 3];
    corridor.movePosition(pos, &query, &filter);
    dtVcopy(pos, corridor.getPos());
    settled_[i] = 1;
    if (wallsOf_[i] >= 0) ResetWalls(wallsOf_[i]);
    target_[i] = Target::Valid;
    a->hasPath_ = true;
    if (!s.cut) a->destination_ = a->routeEnd_;
}

void CrowdStepper::DropRoute(NavMeshAgent& a) {
    routes_.Release(a.route_);
    a.routeNext_ = 0;
}

bool CrowdStepper::ExtendCorridor(NavMeshAgent& a, dtNavMeshQuery& query) {
    if (a.routeNext_ >= a.route_.size) return false;
    const size_t i = static_cast<size_t>(a.crowdIndex_);
    dtPathCorridor& corridor = corridors_[i];
    // The corridor's end was trimmed: the stored route no longer follows on.
    if (corridor.getPathCount() == 0 || corridor.getLastPoly() != a.routeJoin_) return false;
    const uint32_t take = std::min(a.route_.size - a.routeNext_, static_cast<uint32_t>(kSlicePolys));
    joined_.assign(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
    routes_.Read(a.route_, a.routeNext_, a.routeNext_ + take, joined_);
    a.routeNext_ += take;
    a.routeJoin_ = joined_.back();
    float target[3];
    const float end[3] = {a.routeEnd_.x, a.routeEnd_.y, a.routeEnd_.z};
    if (a.routeNext_ >= a.route_.size) {
        dtVcopy(target, end);
        a.moreToGo_ = a.routeCut_;
        DropRoute(a);
    } else {
        query.closestPointOnPoly(a.routeJoin_, end, target, nullptr);
    }
    corridor.setCorridor(target, joined_.data(), static_cast<int>(joined_.size()));
    return true;
}

// ---------------------------------------------------------------- the step

void CrowdStepper::EnsureScratch(int threads) {
    while (static_cast<int>(scratch_.size()) < threads) {
        auto s = std::make_unique<Scratch>();
        s->query.reset(dtAllocNavMeshQuery());
        if (!s->query || dtStatusFailed(s->query->init(mesh_, kScratchNodes))) {
            if (log_) log_->Error("navigation: the crowd's queries could not be made");
            return;
        }
        scratch_.push_back(std::move(s));
    }
}

void CrowdStepper::BuildGrid() {
    grid_.Build(
        owner_.size(), pos_.data(), [this](size_t i) { return owner_[i] ? params_[i].height * 0.5f : -1.0f; },
        [this](size_t i) { return params_[i].radius; });
}

template <typename Fn>
void CrowdStepper::ForEachAgent(const Fn& fn) {
    // Agents in slot order, the free slots skipped: each agent's own state is read front to back.
    struct Pass {
        CrowdStepper* self;
        const Fn* fn;
    } pass{this, &fn};
    // One pointer to capture: the loop's function is kept without a heap allocation.
    pool_.ParallelFor(owner_.size(), kGrain, [p = &pass](size_t begin, size_t end) {
        ScratchLease lease(p->self->scratch_);
        const NavMeshAgent* const* owner = p->self->owner_.data();
        for (size_t k = begin; k < end; ++k)
            if (owner[k]) (*p->fn)(static_cast<int>(k), lease.get());
    });
}

template <typename Fn>
void CrowdStepper::ForEachPlace(const Fn& fn) {
    // Agents in grid order: one after another they search the same cells, and those they find
    // lie near one another.
    struct PlacePass {
        CrowdStepper* self;
        const Fn* fn;
    } pass{this, &fn};
    pool_.ParallelFor(grid_.order().size(), kGrain, [p = &pass](size_t begin, size_t end) {
        ScratchLease lease(p->self->scratch_);
        for (size_t k = begin; k < end; ++k) (*p->fn)(k, lease.get());
    });
}

void CrowdStepper::Sense(size_t place) {
    // The grid's copy of where the agent stands is where it stands: the grid was built this step.
    const int slot = grid_.order()[place];
    const size_t i = static_cast<size_t>(slot);
    const float* p = grid_.PositionAt(static_cast<int>(place));

    // The nearest neighbours within the query range, nearest first.
    Neighbours& n = neis_[place];
    const float range = params_[i].queryRange();
    int slots[kMaxNeighbours];
    const int* places = n.place;  // theirs in the grid, whose copies of where they stand lie close by
    n.count = grid_.Nearest(p, range, grid_.HalfHeightAt(static_cast<int>(place)), slot, kMaxNeighbours, slots, n.place);
    if (target_[i] != Target::Valid) return;

    // Separation: away from the neighbours in range, more the nearer they are.
    const float invRange = 1.0f / range;
    float w = 0.0f;
    float disp[3] = {0, 0, 0};
    for (int k = 0; k < n.count; ++k) {
        const float* q = grid_.PositionAt(places[k]);
        float diff[3] = {p[0] - q[0], 0.0f, p[2] - q[2]};
        const float d2 = dtVlenSqr(diff);
        if (d2 < 0.00001f || d2 > range * range) continue;
        const float d = std::sqrt(d2);
        const float weight = 1.0f - dtSqr(d * invRange);
        dtVmad(disp, disp, diff, weight / d);
        w += 1.0f;
    }
    // Across the ground only: its height stays 0.
    float* out = &nvel_[i * 3];
    out[0] = disp[0];
    out[1] = w;
    out[2] = disp[2];
}

void CrowdStepper::Steer(int slot, Scratch& s) {
    const size_t i = static_cast<size_t>(slot);
    // The corridor and its path lie apart from the slot arrays: asked for a few agents ahead
    // (the corridor first, its path once the corridor is at hand), they are there when read.
    if (i + 8 < corridors_.size()) __builtin_prefetch(&corridors_[i + 8]);
    if (i + 4 < corridors_.size()) __builtin_prefetch(corridors_[i + 4].getPath());
    const Params& pr = params_[i];
    const float* p = &pos_[i * 3];
    const float range = pr.queryRange();

    float* dvel = &dvel_[i * 3];
    Corners& cs = corners_[i];
    if (target_[i] != Target::Valid) {
        cs.count = 0;
        cs.pathCount = -1;
        dtVset(dvel, 0, 0, 0);
        return;
    }
    const CorridorKey key = KeyOf(i);

    // The walls round an agent that steers, gathered again once it has walked a quarter of its range.
    if (wallsOf_[i] >= 0) {
        Walls& walls = walls_[static_cast<size_t>(wallsOf_[i])];
        if (Dist2DSqr(p, walls.center) > range * range * 0.0625f) {
            dtLocalBoundary& found = s.boundary;
            found.update(key.first, p, range, s.query.get(), &filter_);
            dtVcopy(walls.center, found.getCenter());
            const int count = std::min(found.getSegmentCount(), kMaxWalls);
            float segs[kMaxWalls * 6];
            for (int k = 0; k < count; ++k) std::memcpy(&segs[k * 6], found.getSegment(k), 6 * sizeof(float));
            wallStore_.Write(walls.at, walls.count, segs, count);
        }
    }

    // Corners, when the corridor changed or the next one is near.
    const bool sameCorridor = cs.pathCount == key.pathCount && cs.first == key.first && cs.last == key.last &&
                              dtVequal(cs.target, key.target);
    if (!sameCorridor || cs.count == 0 || Dist2DSqr(p, cs.verts) < kCornerNear * kCornerNear ||
        Dist2DSqr(p, cs.from) > kCornerDrift * kCornerDrift) {
        dtPolyRef polys[kMaxCorners];
        cs.count = corridors_[i].findCorners(cs.verts, cs.flags, polys, kMaxCorners, s.query.get(), &filter_);
        cs.pathCount = key.pathCount;
        cs.first = key.first;
        cs.last = key.last;
        dtVcopy(cs.target, key.target);
        dtVcopy(cs.from, p);
    }

    // Towards the next corner, already turning towards the one after it, slowing down near the end.
    float dir[3] = {0, 0, 0};
    if (cs.count > 0) {
        const float* c0 = cs.verts;
        const float* c1 = &cs.verts[std::min(1, cs.count - 1) * 3];
        float d0[3] = {c0[0] - p[0], 0.0f, c0[2] - p[2]};
        float d1[3] = {c1[0] - p[0], 0.0f, c1[2] - p[2]};
        const float len0 = dtVlen(d0), len1 = dtVlen(d1);
        if (len1 > 0.001f) dtVscale(d1, d1, 1.0f / len1);
        dir[0] = d0[0] - d1[0] * len0 * 0.5f;
        dir[2] = d0[2] - d1[2] * len0 * 0.5f;
        dtVnormalize(dir);
    }
    const float slowDown = pr.radius * 2.0f;
    float toGoal = slowDown;
    if (cs.count > 0 && (cs.flags[cs.count - 1] & DT_STRAIGHTPATH_END))
        toGoal = std::min(std::sqrt(Dist2DSqr(p, &cs.verts[(cs.count - 1) * 3])), slowDown);
    const float speed = pr.maxSpeed;
    desiredSpeed_[i] = speed;
    dtVscale(dvel, dir, speed * toGoal / slowDown);

    // The separation the search found.
    const float* sep = &nvel_[i * 3];
    const float w = sep[1];
    const float disp[3] = {sep[0], 0.0f, sep[2]};
    if (w > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / w);
        const float speedSqr = dtVlenSqr(dvel), desiredSqr = speed * speed;
        if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
    }
}

void CrowdStepper::Avoid(int slot, Scratch& s) {
    const size_t i = static_cast<size_t>(slot);
    // The neighbours are listed by place in the grid, away from the agent's own slot: asked for
    // a few agents ahead, they are at hand when needed (the list and what it points at).
    constexpr size_t kAhead = 8;
    if (i + kAhead < owner_.size()) {
        const int ahead = grid_.PlaceOf(i + kAhead);
        if (ahead >= 0) __builtin_prefetch(&neis_[static_cast<size_t>(ahead)]);
    }
    const Params& pr = params_[i];
    float* nvel = &nvel_[i * 3];
    if (pr.avoidance < 0) {
        dtVcopy(nvel, &dvel_[i * 3]);
        return;
    }
    const float* p = &pos_[i * 3];
    AvoidanceSampler& q = s.avoid;
    q.Reset();
    const Neighbours& n = neis_[static_cast<size_t>(grid_.PlaceOf(i))];
    for (int k = 0; k < n.count; ++k) {
        const size_t j = static_cast<size_t>(grid_.order()[static_cast<size_t>(n.place[k])]);
        q.AddCircle(&pos_[j * 3], grid_.RadiusAt(n.place[k]), &vel_[j * 3], &dvel_[j * 3]);
    }
    if (wallsOf_[i] >= 0) {
        const Walls& walls = walls_[static_cast<size_t>(wallsOf_[i])];
        for (int k = 0; k < walls.count; ++k) {
            const float* seg = wallStore_.Segment(walls.at, k);
            if (dtTriArea2D(p, seg, seg + 3) < 0.0f) continue;
            q.AddSegment(seg, seg + 3);
        }
    }
    q.Sample(p, pr.radius, desiredSpeed_[i], &vel_[i * 3], &dvel_[i * 3], nvel, avoidParams_[static_cast<size_t>(pr.avoidance)]);
}

void CrowdStepper::Integrate(int slot, float dt) {
    const size_t i = static_cast<size_t>(slot);
    float* vel = &vel_[i * 3];
    float* pos = &pos_[i * 3];
    const float maxDelta = params_[i].maxAcceleration * dt;
    float dv[3];
    dtVsub(dv, &nvel_[i * 3], vel);
    const float ds = dtVlen(dv);
    if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(vel, vel, dv);
    if (dtVlen(vel) > 0.0001f) dtVmad(pos, pos, vel, dt);
    else dtVset(vel, 0, 0, 0);
}

void CrowdStepper::PushApart(size_t place, const float* from, size_t fromStride, float* to, size_t toStride) {
    const float* p = &from[place * fromStride];
    const float r = grid_.RadiusAt(static_cast<int>(place));
    const Neighbours& n = neis_[place];
    float disp[3] = {0, 0, 0};
    float w = 0.0f;
    for (int k = 0; k < n.count; ++k) {
        const int there = n.place[k];
        const float* q = &from[static_cast<size_t>(there) * fromStride];
        float diff[3] = {p[0] - q[0], 0.0f, p[2] - q[2]};
        const float reach = r + grid_.RadiusAt(there);
        float d = dtVlenSqr(diff);
        if (d > reach * reach) continue;
        d = std::sqrt(d);
        float pen;
        if (d < 0.0001f) {
            // On top of each other: each goes its own way, sideways to where it wanted to go.
            const int slot = grid_.order()[place], j = grid_.order()[static_cast<size_t>(there)];
            const float* dv = &dvel_[static_cast<size_t>(slot) * 3];
            if (slot > j) dtVset(diff, -dv[2], 0, dv[0]);
            else dtVset(diff, dv[2], 0, -dv[0]);
            pen = 0.01f;
        } else {
            pen = (1.0f / d) * ((reach - d) * 0.5f) * kPushFactor;
        }
        dtVmad(disp, disp, diff, pen);
        w += 1.0f;
    }
    if (w > 0.0001f) dtVscale(disp, disp, 1.0f / w);
    float* out = to ? &to[place * toStride] : &pos_[static_cast<size_t>(grid_.order()[place]) * 3];
    dtVadd(out, p, disp);
}

void CrowdStepper::MoveOnMesh(int slot, Scratch& s) {
    const size_t i = static_cast<size_t>(slot);
    float* pos = &pos_[i * 3];
    dtPathCorridor& corridor = corridors_[i];
    if (!StaysPut(i, pos)) {
        corridor.movePosition(pos, s.query.get(), &filter_);
        settled_[i] = 1;
    }
    dtVcopy(pos, corridor.getPos());
    // Without a path the corridor is just where the agent stands.
    if (target_[i] != Target::Valid) corridor.reset(corridor.getFirstPoly(), pos);
}

bool CrowdStepper::StaysPut(size_t i, const float* pos) const {
    // A move along the mesh to where the corridor stands, inside its first polygon, visits only
    // that polygon (the path keeps its start, unless the polygon comes again further on) and
    // takes the mesh's height there, which the corridor already has. A standing crowd (a horde
    // at a door, civilians at the end of their way) is a good share of every step.
    if (!settled_[i]) return false;
    const dtPathCorridor& corridor = corridors_[i];
    const float* at = corridor.getPos();
    if (std::memcmp(&pos[0], &at[0], sizeof(float)) != 0 || std::memcmp(&pos[2], &at[2], sizeof(float)) != 0 || !dtVisfinite(pos))
        return false;
    const dtPolyRef* path = corridor.getPath();
    const int count = corridor.getPathCount();
    if (count < 1) return false;
    for (int k = 1; k < count; ++k)
        if (path[k] == path[0]) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(path[0], &tile, &poly))) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int k = 0; k < poly->vertCount; ++k) dtVcopy(&verts[k * 3], &tile->verts[poly->verts[k] * 3]);
    return dtPointInPolygon(pos, verts, poly->vertCount);
}

CrowdStepper::CorridorKey CrowdStepper::KeyOf(size_t i) const {
    const dtPathCorridor& corridor = corridors_[i];
    CorridorKey k;
    k.first = corridor.getFirstPoly();
    k.last = corridor.getLastPoly();
    k.pathCount = corridor.getPathCount();
    dtVcopy(k.target, corridor.getTarget());
    return k;
}

void CrowdStepper::Step(float dt, int threads) {
    if (!mesh_ || live_ == 0) return;
    // The threads follow the crowd's size; only a crowd grown past the count in use or shrunk to
    // under half of it changes the count (starting and stopping threads is not free).
    const int wanted = std::clamp(live_ / kAgentsPerThread, 1, std::max(1, threads));
    const int current = pool_.threadCount();
    if (wanted > current || wanted * 2 <= current || current > threads) pool_.SetThreadCount(wanted);
    threads = pool_.threadCount();
    EnsureScratch(threads);
    if (static_cast<int>(scratch_.size()) < threads) return;
    BuildGrid();
    ForEachPlace([this](size_t k, Scratch&) { Sense(k); });
    ForEachAgent([this](int i, Scratch& s) { Steer(i, s); });
    ForEachAgent([this](int i, Scratch& s) { Avoid(i, s); });
    ForEachAgent([this, dt](int i, Scratch&) { Integrate(i, dt); });
    // Rounds of pushing apart, each from the positions the last one left, in grid order and by
    // place (those pushing one another lie near one another there): the grid's own copies of
    // the positions (done with for searching) and the avoided velocities' room (read by now)
    // take turns, and the last round lands in pos_. Then each agent moves along the mesh from
    // where its corridor stood to there.
    float* const onGrid = grid_.positions();
    ForEachPlace([this, onGrid](size_t k, Scratch&) {
        dtVcopy(&onGrid[k * CrowdGrid::kPositionStride], &pos_[static_cast<size_t>(grid_.order()[k]) * 3]);
    });
    float* const spare = nvel_.data();
    static_assert(kPushRounds % 2 == 0);
    for (int round = 0; round + 2 < kPushRounds; round += 2) {
        ForEachPlace([this, onGrid, spare](size_t k, Scratch&) { PushApart(k, onGrid, CrowdGrid::kPositionStride, spare, 3); });
        ForEachPlace([this, onGrid, spare](size_t k, Scratch&) { PushApart(k, spare, 3, onGrid, CrowdGrid::kPositionStride); });
    }
    ForEachPlace([this, onGrid, spare](size_t k, Scratch&) { PushApart(k, onGrid, CrowdGrid::kPositionStride, spare, 3); });
    ForEachPlace([this, spare](size_t k, Scratch&) { PushApart(k, spare, 3, nullptr, 0); });
    ForEachAgent([this](int i, Scratch& s) { MoveOnMesh(i, s); });
}

void CrowdStepper::WriteBack(const std::vector<NavMeshAgent*>& agents, float dt, int threads) {
    // Each agent writes only its own object (and what hangs below it) and its own crowd slot, so
    // agents whose objects stand at the top of the scene are written on the worker threads, in
    // any order. One under another object reads its parent's transform, which another agent may
    // be moving at that moment: those are written after, on this thread.
    struct Pass {
        CrowdStepper* self;
        const std::vector<NavMeshAgent*>* agents;
        float dt;
        std::atomic<int> nested{0};
    } pass{this, &agents, dt};
    writePool_.SetThreadCount(threads);
    // One pointer to capture: the loop's function is kept without a heap allocation.
    writePool_.ParallelFor(agents.size(), 256, [p = &pass](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            NavMeshAgent* a = (*p->agents)[i];
            if (a->crowdIndex_ < 0) continue;
            if (a->gameObject().parent()) p->nested.fetch_add(1, std::memory_order_relaxed);
            else p->self->WriteBackOne(*a, p->dt);
        }
    });
    if (pass.nested.load() == 0) return;
    for (NavMeshAgent* a : agents)
        if (a->crowdIndex_ >= 0 && a->gameObject().parent()) WriteBackOne(*a, dt);
}

void CrowdStepper::WriteBackOne(NavMeshAgent& agent, float dt) {
    NavMeshAgent* a = &agent;
    const size_t i = static_cast<size_t>(a->crowdIndex_);
    float* npos = &pos_[i * 3];
    const float* vel = &vel_[i * 3];
    const float* dvel = &dvel_[i * 3];
    GameObject& o = a->gameObject();
    const Vec3 pos(npos[0], npos[1], npos[2]);
    a->velocity_ = a->stopped_ ? Vec3(0.0f) : Vec3(vel[0], vel[1], vel[2]);
    a->desiredVelocity_ = Vec3(dvel[0], dvel[1], dvel[2]);
    if (a->stopped_) {
        // Stands where it stood; the crowd's position is put back to match.
        dtVcopy(npos, &a->placed_.x);
    } else {
        a->placed_ = pos;
        const Vec3 flat(a->velocity_.x, 0.0f, a->velocity_.z);
        if (a->autoRotate && glm::length(flat) > 0.05f) {
            // Both in one go: the object and what hangs below it are marked moved once.
            const Quat want = math::LookRotation(glm::normalize(flat));
            o.SetPositionAndRotation(pos, math::RotateTowards(o.rotation(), want, a->angularSpeed * dt));
        } else {
            o.SetPosition(pos);
        }
    }
    // Remaining distance: along the corners the crowd sees, then straight to the target.
    const Corners& cs = corners_[i];
    if (a->pathPending_) {
        a->remainingDistance_ = kInfinity;
    } else if (!a->hasPath_ || target_[i] != Target::Valid) {
        a->remainingDistance_ = 0.0f;
    } else {
        float d = 0.0f;
        Vec3 from = a->placed_;
        for (int k = 0; k < cs.count; ++k) {
            const Vec3 c(cs.verts[k * 3], cs.verts[k * 3 + 1], cs.verts[k * 3 + 2]);
            d += glm::length(c - from);
            from = c;
        }
        const bool reachesEnd = cs.count > 0 && (cs.flags[cs.count - 1] & DT_STRAIGHTPATH_END);
        // The corridor's target is the stretch's end while the agent follows a path.
        const float* t = corridors_[i].getTarget();
        const Vec3 sliceEnd(t[0], t[1], t[2]);
        if (!reachesEnd) d += glm::length(sliceEnd - from);
        // The stretches still to come count as the straight line from this one's end.
        if (!a->route_.empty()) d += glm::length(a->routeEnd_ - sliceEnd);
        a->remainingDistance_ = d;
        if (!a->moreToGo_ && d <= std::max(a->stoppingDistance, kArrivalEpsilon)) {
            target_[i] = Target::None;
            dtVset(&dvel_[i * 3], 0, 0, 0);
            dtVset(&vel_[i * 3], 0, 0, 0);
            a->hasPath_ = false;
            a->velocity_ = Vec3(0.0f);
        }
    }
}

}  // namespace ls
