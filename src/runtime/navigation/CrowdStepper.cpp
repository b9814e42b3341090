#include "runtime/navigation/CrowdStepper.h"

#include <DetourCommon.h>

#include <algorithm>
#include <atomic>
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
// The crowd's strips: at most this many; an agent changes strips this far past the edge, so
// one walking along it does not go back and forth.
constexpr int kMaxRegions = 16;
constexpr float kRegionHysteresis = 0.5f;

}  // namespace

CrowdStepper::CrowdStepper() = default;

CrowdStepper::~CrowdStepper() = default;

void CrowdStepper::Reset(dtNavMesh* mesh, float minX, float width, float stripWidth, float maxAgentRadius,
                         const dtQueryFilter& filter) {
    regions_.clear();
    mesh_ = mesh;
    if (!mesh) return;
    filter_ = filter;
    maxAgentRadius_ = maxAgentRadius;
    const float strip = std::max(1.0f, stripWidth);
    const int count = std::clamp(static_cast<int>(width / strip), 1, kMaxRegions);
    regions_.resize(static_cast<size_t>(count));
    regionMinX_ = minX;
    regionWidth_ = width / static_cast<float>(count);
}

int CrowdStepper::RegionOf(float x) const {
    const int n = static_cast<int>(regions_.size());
    const float f = std::floor((x - regionMinX_) / regionWidth_);
    if (!(f >= 0.0f)) return 0;
    return f >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(f);
}

dtCrowd* CrowdStepper::CrowdOf(const NavMeshAgent& a) const { return regions_[static_cast<size_t>(a.region_)].crowd.get(); }

const dtCrowdAgent* CrowdStepper::AgentOf(const NavMeshAgent& a) const { return CrowdOf(a)->getAgent(a.crowdIndex_); }

dtCrowdAgent* CrowdStepper::EditableAgentOf(const NavMeshAgent& a) { return CrowdOf(a)->getEditableAgent(a.crowdIndex_); }

// ---------------------------------------------------------------- the strips' crowds

void CrowdStepper::EnsureCrowd(int region, int needed) {
    if (!mesh_) return;
    Region& g = regions_[static_cast<size_t>(region)];
    if (g.crowd && needed <= g.capacity) return;
    int capacity = std::max(256, g.capacity);
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd->init(capacity, maxAgentRadius_, mesh_)) {
        if (log_) log_->Error("navigation: the crowd could not be made for " + std::to_string(capacity) + " agents");
        return;
    }
    // Avoidance tuned for crowds in 2-unit gaps (the medium setting, slot 1): few velocity
    // samples (5 directions, 2 rings, one refinement: cheap with thousands of agents), a short
    // time horizon so agents facing each other in a gap give way instead of freezing, and a
    // strong side bias so oncoming agents keep to one side. The other settings only sample
    // fewer or more velocities.
    struct Samples {
        unsigned char divs, rings, depth;
    };
    static constexpr Samples kSamples[] = {{5, 1, 1}, {5, 2, 1}, {7, 2, 2}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams ap;
        ap.velBias = 0.4f;
        ap.weightDesVel = 2.0f;
        ap.weightCurVel = 0.75f;
        ap.weightSide = 1.5f;
        ap.weightToi = 2.0f;
        ap.horizTime = 1.5f;
        ap.gridSize = 33;
        ap.adaptiveDivs = kSamples[i].divs;
        ap.adaptiveRings = kSamples[i].rings;
        ap.adaptiveDepth = kSamples[i].depth;
        crowd->setObstacleAvoidanceParams(i, &ap);
    }
    *crowd->getEditableFilter(0) = filter_;

    // Move the agents of the old crowd over, corridors and all, in their old index order.
    std::vector<NavMeshAgent*> slots(static_cast<size_t>(capacity), nullptr);
    if (g.crowd) {
        for (int i = 0; i < g.capacity; ++i) {
            NavMeshAgent* a = g.slots[static_cast<size_t>(i)];
            if (!a) continue;
            const int idx = CopyAgent(*g.crowd->getAgent(i), *crowd);
            a->crowdIndex_ = idx;
            if (idx < 0) {
                --g.members;
                continue;
            }
            slots[static_cast<size_t>(idx)] = a;
        }
    }
    g.crowd = std::move(crowd);
    g.slots = std::move(slots);
    g.ghostSlots.clear();  // not carried over: the next step places its ghosts afresh
    g.capacity = capacity;
}

int CrowdStepper::CopyAgent(const dtCrowdAgent& old, dtCrowd& into) {
    dtCrowdAgentParams p = old.params;
    const int idx = into.addAgent(old.npos, &p);
    if (idx < 0) return -1;
    dtCrowdAgent* ag = into.getEditableAgent(idx);
    ag->corridor.reset(old.corridor.getFirstPoly(), old.npos);
    if (old.corridor.getPathCount() > 0)
        ag->corridor.setCorridor(old.corridor.getTarget(), old.corridor.getPath(), old.corridor.getPathCount());
    ag->targetState = old.targetState == DT_CROWDAGENT_TARGET_VALID ? DT_CROWDAGENT_TARGET_VALID : DT_CROWDAGENT_TARGET_NONE;
    ag->targetRef = old.targetRef;
    dtVcopy(ag->targetPos, old.targetPos);
    dtVcopy(ag->vel, old.vel);
    dtVcopy(ag->dvel, old.dvel);
    return idx;
}

// ---------------------------------------------------------------- agents

void CrowdStepper::ApplyParams(NavMeshAgent& a, bool force) {
    if (a.crowdIndex_ < 0) return;
    if (!force && a.appliedSpeed_ == a.speed_ && a.appliedAcceleration_ == a.acceleration && a.appliedRadius_ == a.radius &&
        a.appliedHeight_ == a.height && a.appliedStopped_ == a.stopped_ && a.appliedAvoidance_ == a.obstacleAvoidanceType)
        return;
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = a.stopped_ ? 0.0f : std::max(0.0f, a.speed_);
    // An agent that does not steer round the others only needs the ones it touches, for the
    // crowd's pushing apart; looking no further saves most of a dense horde's neighbour search.
    const bool steers = a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance;
    p.collisionQueryRange = p.radius * (steers ? 8.0f : 3.0f);
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 1.0f;
    // No visibility optimisation: our paths come whole from findPath and are string-pulled into
    // corners every frame anyway, and its ray cast per agent per frame cost a tenth of the update.
    const int avoidance = static_cast<int>(a.obstacleAvoidanceType);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
    if (steers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance - 1, 0, 3));
    p.queryFilterType = 0;
    CrowdOf(a)->updateAgentParameters(a.crowdIndex_, &p);
    a.queryRange_ = p.collisionQueryRange;
    a.appliedSpeed_ = a.speed_;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedStopped_ = a.stopped_;
    a.appliedAvoidance_ = a.obstacleAvoidanceType;
}

bool CrowdStepper::Join(NavMeshAgent& a, const Vec3& at) {
    const int region = RegionOf(at.x);
    Region& g = regions_[static_cast<size_t>(region)];
    EnsureCrowd(region, g.Occupied() + 1);
    if (!g.crowd) return false;
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = 0.4f;
    p.height = 1.8f;
    const float pos[3] = {at.x, at.y, at.z};
    int idx = g.crowd->addAgent(pos, &p);
    if (idx < 0) {
        EnsureCrowd(region, g.capacity * 2);
        idx = g.crowd->addAgent(pos, &p);
        if (idx < 0) return false;
    }
    a.crowdIndex_ = idx;
    a.region_ = region;
    ++g.members;
    g.slots[static_cast<size_t>(idx)] = &a;
    ApplyParams(a, true);
    return true;
}

void CrowdStepper::Leave(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0) return;
    if (static_cast<size_t>(a.region_) < regions_.size()) {
        Region& g = regions_[static_cast<size_t>(a.region_)];
        if (g.crowd) {
            g.crowd->removeAgent(a.crowdIndex_);
            g.slots[static_cast<size_t>(a.crowdIndex_)] = nullptr;
            --g.members;
        }
    }
    a.crowdIndex_ = -1;
    a.placedValid_ = false;
}

// ---------------------------------------------------------------- paths

void CrowdStepper::HandIn(PathService::Solved& s, dtNavMeshQuery& query, const dtQueryFilter& filter) {
    NavMeshAgent* a = s.agent;
    dtCrowdAgent* ag = EditableAgentOf(*a);
    if (!s.ok) {
        CrowdOf(*a)->resetMoveTarget(a->crowdIndex_);
        a->hasPath_ = false;
        a->remainingDistance_ = 0.0f;
        a->route_.clear();
        return;
    }
    a->endMoved_ = s.endMoved;
    const int first = std::min(static_cast<int>(s.path.size()), kSlicePolys);
    a->route_.assign(s.path.begin() + first, s.path.end());
    a->routeNext_ = 0;
    a->routeJoin_ = s.path[static_cast<size_t>(first - 1)];
    a->routeEnd_ = Vec3(s.target[0], s.target[1], s.target[2]);
    a->routeCut_ = s.cut;
    a->moreToGo_ = s.cut || !a->route_.empty();
    float target[3];
    if (a->route_.empty()) dtVcopy(target, s.target);
    else query.closestPointOnPoly(a->routeJoin_, s.target, target, nullptr);
    ag->corridor.reset(s.start, s.startPos);
    ag->corridor.setCorridor(target, s.path.data(), first);
    // The path was solved while the crowd moved the agent on: follow it there.
    ag->corridor.movePosition(ag->npos, &query, &filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    ag->boundary.reset();
    ag->partial = false;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = a->routeJoin_;
    dtVcopy(ag->targetPos, target);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    a->hasPath_ = true;
    if (!s.cut) a->destination_ = a->routeEnd_;
}

bool CrowdStepper::ExtendCorridor(NavMeshAgent& a, dtNavMeshQuery& query) {
    if (a.routeNext_ >= a.route_.size()) return false;
    dtCrowdAgent* ag = EditableAgentOf(a);
    dtPathCorridor& corridor = ag->corridor;
    // The crowd replanned or trimmed the corridor's end: the stored route no longer follows on.
    if (corridor.getPathCount() == 0 || corridor.getLastPoly() != a.routeJoin_) return false;
    const size_t take = std::min(a.route_.size() - a.routeNext_, static_cast<size_t>(kSlicePolys));
    joined_.assign(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
    joined_.insert(joined_.end(), a.route_.begin() + static_cast<std::ptrdiff_t>(a.routeNext_),
                   a.route_.begin() + static_cast<std::ptrdiff_t>(a.routeNext_ + take));
    a.routeNext_ += take;
    a.routeJoin_ = joined_.back();
    float target[3];
    const float end[3] = {a.routeEnd_.x, a.routeEnd_.y, a.routeEnd_.z};
    if (a.routeNext_ >= a.route_.size()) {
        dtVcopy(target, end);
        a.moreToGo_ = a.routeCut_;
        a.route_.clear();
        a.routeNext_ = 0;
    } else {
        query.closestPointOnPoly(a.routeJoin_, end, target, nullptr);
    }
    corridor.setCorridor(target, joined_.data(), static_cast<int>(joined_.size()));
    ag->targetRef = a.routeJoin_;
    dtVcopy(ag->targetPos, target);
    return true;
}

// ---------------------------------------------------------------- the step

void CrowdStepper::Step(float dt, const std::vector<NavMeshAgent*>& agents, int threads) {
    // Ghosts: every agent within the widest query range of any agent (and a little more) of
    // another strip is copied there for this step.
    float reach = 0.0f;
    for (NavMeshAgent* a : agents)
        if (a->crowdIndex_ >= 0) reach = std::max(reach, a->queryRange_);
    reach += 0.5f;
    ghosts_.clear();
    for (Region& g : regions_) g.ghostsIn.clear();
    if (regions_.size() > 1) {
        for (NavMeshAgent* a : agents) {
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgent* ag = AgentOf(*a);
            const int lo = RegionOf(ag->npos[0] - reach), hi = RegionOf(ag->npos[0] + reach);
            if (lo == hi) continue;
            Ghost h;
            dtVcopy(h.pos, ag->npos);
            dtVcopy(h.vel, ag->vel);
            dtVcopy(h.dvel, ag->dvel);
            h.radius = ag->params.radius;
            h.height = ag->params.height;
            for (int r = lo; r <= hi; ++r)
                if (r != a->region_) regions_[static_cast<size_t>(r)].ghostsIn.push_back(ghosts_.size());
            ghosts_.push_back(h);
        }
    }
    for (size_t r = 0; r < regions_.size(); ++r) {
        Region& g = regions_[r];
        if (g.members > 0)
            EnsureCrowd(static_cast<int>(r), g.members + static_cast<int>(std::max(g.ghostsIn.size(), g.ghostSlots.size())));
    }

    pool_.SetThreadCount(std::min(threads, static_cast<int>(regions_.size())));
    pool_.ParallelFor(regions_.size(), 1, [this, dt](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            Region& g = regions_[r];
            if (!g.crowd || g.members == 0) continue;
            while (g.ghostSlots.size() > g.ghostsIn.size()) {
                g.crowd->removeAgent(g.ghostSlots.back());
                g.ghostSlots.pop_back();
            }
            for (size_t k = 0; k < g.ghostsIn.size(); ++k) {
                const Ghost& h = ghosts_[g.ghostsIn[k]];
                if (k == g.ghostSlots.size()) {
                    // Seen by the others, steered by nobody: no avoidance, no neighbours of its own.
                    dtCrowdAgentParams p;
                    std::memset(&p, 0, sizeof(p));
                    p.radius = h.radius;
                    p.height = h.height;
                    p.collisionQueryRange = 0.01f;
                    p.pathOptimizationRange = 0.01f;
                    const int idx = g.crowd->addAgent(h.pos, &p);
                    if (idx < 0) break;
                    g.ghostSlots.push_back(idx);
                }
                dtCrowdAgent* ag = g.crowd->getEditableAgent(g.ghostSlots[k]);
                ag->state = DT_CROWDAGENT_STATE_INVALID;
                ag->params.radius = h.radius;
                ag->params.height = h.height;
                dtVcopy(ag->npos, h.pos);
                dtVcopy(ag->vel, h.vel);
                dtVcopy(ag->dvel, h.dvel);
                dtVcopy(ag->nvel, h.dvel);
            }
            g.crowd->update(dt, nullptr);
        }
    });

    // Agents that walked well into another strip move to its crowd, path and all.
    if (regions_.size() < 2) return;
    for (NavMeshAgent* a : agents) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = AgentOf(*a);
        const float x = ag->npos[0];
        const float west = regionMinX_ + static_cast<float>(a->region_) * regionWidth_;
        if (x >= west - kRegionHysteresis && x <= west + regionWidth_ + kRegionHysteresis) continue;
        const int to = RegionOf(x);
        if (to == a->region_) continue;
        Region& g = regions_[static_cast<size_t>(to)];
        EnsureCrowd(to, g.Occupied() + 1);
        if (!g.crowd) continue;
        const int idx = CopyAgent(*ag, *g.crowd);
        if (idx < 0) continue;
        Region& from = regions_[static_cast<size_t>(a->region_)];
        from.crowd->removeAgent(a->crowdIndex_);
        from.slots[static_cast<size_t>(a->crowdIndex_)] = nullptr;
        --from.members;
        a->region_ = to;
        a->crowdIndex_ = idx;
        g.slots[static_cast<size_t>(idx)] = a;
        ++g.members;
    }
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
    dtCrowd* crowd = CrowdOf(*a);
    const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
    GameObject& o = a->gameObject();
    const Vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    a->velocity_ = a->stopped_ ? Vec3(0.0f) : Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
    a->desiredVelocity_ = Vec3(ag->dvel[0], ag->dvel[1], ag->dvel[2]);
    if (a->stopped_) {
        // Stands where it stood; the crowd's position is put back to match.
        dtCrowdAgent* e = crowd->getEditableAgent(a->crowdIndex_);
        dtVcopy(e->npos, &a->placed_.x);
    } else {
        o.SetPosition(pos);
        a->placed_ = pos;
    }
    if (a->autoRotate && !a->stopped_) {
        const Vec3 flat(a->velocity_.x, 0.0f, a->velocity_.z);
        if (glm::length(flat) > 0.05f) {
            const Quat want = math::LookRotation(glm::normalize(flat));
            o.SetRotation(math::RotateTowards(o.rotation(), want, a->angularSpeed * dt));
        }
    }
    // Remaining distance: along the corners the crowd sees, then straight to the target.
    if (a->pathPending_) {
        a->remainingDistance_ = kInfinity;
    } else if (!a->hasPath_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        a->remainingDistance_ = 0.0f;
    } else {
        float d = 0.0f;
        Vec3 from = a->placed_;
        for (int k = 0; k < ag->ncorners; ++k) {
            const Vec3 c(ag->cornerVerts[k * 3], ag->cornerVerts[k * 3 + 1], ag->cornerVerts[k * 3 + 2]);
            d += glm::length(c - from);
            from = c;
        }
        const bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
        const Vec3 sliceEnd(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]);
        if (!reachesEnd) d += glm::length(sliceEnd - from);
        // The stretches still to come count as the straight line from this one's end.
        if (!a->route_.empty()) d += glm::length(a->routeEnd_ - sliceEnd);
        a->remainingDistance_ = d;
        if (!a->moreToGo_ && d <= std::max(a->stoppingDistance, kArrivalEpsilon)) {
            crowd->resetMoveTarget(a->crowdIndex_);
            dtCrowdAgent* e = crowd->getEditableAgent(a->crowdIndex_);
            dtVset(e->vel, 0, 0, 0);
            a->hasPath_ = false;
            a->velocity_ = Vec3(0.0f);
        }
    }
}

}  // namespace ls
