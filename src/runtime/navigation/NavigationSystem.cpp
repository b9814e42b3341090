#include "runtime/navigation/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshBuilder.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/ClassRegistry.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The crowd is handed a path this many polygons at a time: it finds the corners of its whole
// corridor every frame, and down a long straight street that walks every polygon to the end
// (with thousands of agents, most of the crowd's step). Two polygons ahead are always enough for
// the next corner, and a corridor of 2 to 6 costs about a third less than one of 3 to 11.
constexpr int kSlicePolys = 4;
// The next stretch is joined on when this few polygons are left.
constexpr int kNextLegPolys = 2;
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "routes are kept as 32-bit polygon references");
// Nodes of each path search; enough for a path across the largest city.
constexpr int kSearchNodes = 16384;
constexpr float kArrivalEpsilon = 0.05f;
// Half the size of the box first searched for the mesh point nearest a unit or its goal.
constexpr float kNearReach = 1.5f;
// A destination asked for again near the end of the path being followed moves that end instead
// of searching anew: a small search round the new goal (the distance moved and a margin, at most
// this many polygons) joins it to the route. A goal moved farther than kEndMoveReach, or a route
// whose end has been moved by more than kEndMoveShare of the way still to go, is searched afresh,
// so a route cannot drift far from the shortest by many small moves.
constexpr int kEndMovePolys = 256;
constexpr float kEndMoveShare = 0.3f;
constexpr float kEndMoveReach = 36.0f;
constexpr float kEndMoveMargin = 4.0f;
// The crowd's strips: at most this many; an agent changes strips this far past the edge, so
// one walking along it does not go back and forth.
constexpr int kMaxRegions = 16;
constexpr float kRegionHysteresis = 0.5f;

struct MeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

int ResolveThreads(int wanted) {
    if (wanted > 0) return wanted;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

int BitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

struct NavigationSystem::Impl {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;  // main thread
    dtQueryFilter filter;
    int tiles = 0;
    float climb = 0.0f;  // the mesh's step height

    WorkerPool pool;
    std::mutex queriesMutex;
    std::vector<std::unique_ptr<dtNavMeshQuery, QueryDeleter>> idleQueries;  // for the path workers

    std::vector<NavMeshAgent*> agents;  // every enabled agent, in the order they joined

    // The crowd is split into strips of the map along x, each its own DetourCrowd stepped on
    // its own thread. Agents near a strip's edge are copied into the neighbouring strips as
    // ghosts for that step, so that agents on both sides see and avoid each other.
    struct Region {
        std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
        int capacity = 0;
        int members = 0;
        std::vector<NavMeshAgent*> slots;  // crowd index -> agent
        std::vector<size_t> ghostsIn;      // this step's ghosts, as indices into `ghosts`
        // The crowd's agents that stand for ghosts. They stay from step to step, moved to where
        // this step's ghosts are, and are marked as not walking: the crowd sees them as
        // neighbours but neither steers nor moves them, and adding an agent (a search for its
        // polygon) is paid only when the strip needs more of them.
        std::vector<int> ghostSlots;
        int Occupied() const { return members + static_cast<int>(ghostSlots.size()); }
    };
    struct Ghost {
        float pos[3], vel[3], dvel[3];
        float radius, height;
    };
    std::vector<Region> regions;
    float regionMinX = 0.0f, regionWidth = 1.0f;
    std::vector<Ghost> ghosts;
    WorkerPool crowdPool;

    int RegionOf(float x) const {
        const int n = static_cast<int>(regions.size());
        const float f = std::floor((x - regionMinX) / regionWidth);
        if (!(f >= 0.0f)) return 0;
        return f >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(f);
    }
    dtCrowd* CrowdOf(const NavMeshAgent& a) const { return regions[static_cast<size_t>(a.region_)].crowd.get(); }

    struct Request {
        NavMeshAgent* agent;
        uint64_t ticket;
    };
    std::deque<Request> requests;
    uint64_t nextTicket = 1;
    size_t budget = 0;  // paths per frame while a backlog lasts

    // One solved request of this frame.
    struct Solved {
        NavMeshAgent* agent = nullptr;
        dtPolyRef start = 0;
        float startPos[3] = {0, 0, 0};
        // The path the agent follows now, from start to routeEnd (empty when it has none that
        // reaches its end), and how far that end has already been moved.
        std::vector<dtPolyRef> route;
        float routeEnd[3] = {0, 0, 0};
        float endMoved = 0.0f;
        dtPolyRef goalRef = 0;
        float goalPos[3] = {0, 0, 0};
        std::vector<dtPolyRef> path;
        float target[3] = {0, 0, 0};
        bool cut = false;
        bool ok = false;
    };
    std::vector<Solved> solved;
    std::vector<size_t> searches;                       // requests that need a search, by goal
    std::vector<std::pair<size_t, size_t>> goalGroups;  // ranges of `searches` with one goal polygon
    std::vector<dtPolyRef> joined;  // scratch for ExtendCorridor

    Impl() { filter.setIncludeFlags(0xffff); filter.setExcludeFlags(0); }

    std::unique_ptr<dtNavMeshQuery, QueryDeleter> TakeQuery() {
        {
            std::lock_guard<std::mutex> lock(queriesMutex);
            if (!idleQueries.empty()) {
                std::unique_ptr<dtNavMeshQuery, QueryDeleter> q = std::move(idleQueries.back());
                idleQueries.pop_back();
                return q;
            }
        }
        std::unique_ptr<dtNavMeshQuery, QueryDeleter> q(dtAllocNavMeshQuery());
        q->init(mesh.get(), kSearchNodes);
        return q;
    }
    void ReturnQuery(std::unique_ptr<dtNavMeshQuery, QueryDeleter> q) {
        std::lock_guard<std::mutex> lock(queriesMutex);
        idleQueries.push_back(std::move(q));
    }
    // The agent's present path with its end moved to the new goal, when a small search round the
    // goal meets it; false when a search from the agent is needed.
    bool MoveRouteEnd(dtNavMeshQuery& q, Solved& s) const;

    bool Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& onMesh) const {
        if (!query) return false;
        const float pos[3] = {p.x, p.y, p.z};
        float nearest[3];
        ref = 0;
        // Units and their goals stand on the mesh: a small box finds their polygon among a few
        // instead of the dozens a wide one overlaps. Every polygon outside the box is farther
        // than its reach less a step's height (Detour ranks a polygon under the point by the
        // height above it less the climb), so a point found within that is the nearest of all.
        const float reach = kNearReach - climb;
        if (extents.x >= kNearReach && extents.y >= kNearReach && extents.z >= kNearReach && reach > 0.0f) {
            const float near[3] = {kNearReach, kNearReach, kNearReach};
            if (dtStatusSucceed(query->findNearestPoly(pos, near, &filter, &ref, nearest)) && ref &&
                dtVdistSqr(pos, nearest) <= reach * reach) {
                onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
                return true;
            }
            ref = 0;
        }
        const float ext[3] = {extents.x, extents.y, extents.z};
        if (dtStatusFailed(query->findNearestPoly(pos, ext, &filter, &ref, nearest)) || !ref) return false;
        onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
        return true;
    }
};

NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {}

NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : impl_->agents) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
    }
}

NavigationSystem& NavigationSystem::Of(Scene& scene) {
    if (auto* s = scene.system<NavigationSystem>()) return *s;
    NavigationSystem* s = scene.AddSystem(std::make_unique<NavigationSystem>());
    s->scene_ = &scene;
    return *s;
}

bool NavigationSystem::hasNavMesh() const { return impl_->mesh != nullptr; }
int NavigationSystem::tileCount() const { return impl_->tiles; }
size_t NavigationSystem::agentCount() const { return impl_->agents.size(); }
size_t NavigationSystem::pendingPaths() const {
    size_t n = 0;
    for (const Impl::Request& r : impl_->requests)
        if (r.agent->ticket_ == r.ticket) ++n;
    return n;
}

// ---------------------------------------------------------------- building

bool NavigationSystem::BuildNavMesh() {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    NavMeshBuilder builder;
    Vec3 corners[8];
    scene_->ForEachOfClass(ClassRegistry::Of(typeid(WalkableSurface)), false, [&](Behaviour* b) {
        auto* s = static_cast<WalkableSurface*>(b);
        if (!s->enabled()) return;
        s->WorldCorners(corners);
        builder.AddBox(corners, s->walkable);
    });

    m.pool.SetThreadCount(ResolveThreads(settings_.buildThreads));
    NavMeshBuilder::Result r;
    std::string error;
    const bool built = builder.Build(settings_.mesh, m.pool, r, error);
    tilesBuilt_ = r.tilesBuilt;

    // Agents leave the old crowd; they rejoin the new one below.
    for (NavMeshAgent* a : m.agents) a->crowdIndex_ = -1;
    m.regions.clear();
    m.query.reset();
    m.mesh.reset();
    m.idleQueries.clear();
    m.tiles = 0;
    if (!built) {
        scene_->log().Error("navigation mesh: " + error);
        lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return false;
    }

    const int tileBits = BitsFor(r.tilesX * r.tilesZ);
    const int polyBits = BitsFor(std::max(1, r.maxPolysPerTile));
    if (tileBits + polyBits > 22) {
        NavMeshBuilder::FreeTiles(r);
        scene_->log().Error("navigation mesh: too many tiles and polygons for polygon references; raise the tile size");
        return false;
    }
    dtNavMeshParams params;
    params.orig[0] = r.origin.x;
    params.orig[1] = r.origin.y;
    params.orig[2] = r.origin.z;
    params.tileWidth = r.tileWorldSize;
    params.tileHeight = r.tileWorldSize;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    m.mesh.reset(dtAllocNavMesh());
    if (!m.mesh || dtStatusFailed(m.mesh->init(&params))) {
        NavMeshBuilder::FreeTiles(r);
        m.mesh.reset();
        scene_->log().Error("navigation mesh: could not initialise the mesh");
        return false;
    }
    for (NavMeshBuilder::Tile& t : r.tiles) {
        if (dtStatusSucceed(m.mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            t.data = nullptr;
            ++m.tiles;
        }
    }
    NavMeshBuilder::FreeTiles(r);
    m.query.reset(dtAllocNavMeshQuery());
    m.query->init(m.mesh.get(), 2048);
    m.climb = settings_.mesh.agentMaxClimb;
    // Strips of about crowdStripWidth; their number depends on the map alone, never on the
    // threads, so the crowd walks the same way on any machine.
    const float width = static_cast<float>(r.tilesX) * r.tileWorldSize;
    const float strip = std::max(1.0f, settings_.crowdStripWidth);
    const int count = std::clamp(static_cast<int>(width / strip), 1, kMaxRegions);
    m.regions.resize(static_cast<size_t>(count));
    m.regionMinX = r.origin.x;
    m.regionWidth = width / static_cast<float>(count);

    // Re-seat every agent and ask again for the paths of those that had a destination.
    m.requests.clear();
    const std::vector<NavMeshAgent*> agents = m.agents;
    for (NavMeshAgent* a : agents) {
        a->ticket_ = 0;
        a->hasPath_ = false;
        a->pathPending_ = false;
        a->placedValid_ = false;
        JoinCrowd(*a);
        if (a->hasDestination_) RequestDestination(*a, a->destination_);
    }
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

bool NavigationSystem::SamplePosition(const Vec3& p, float maxDistance, Vec3& onMesh) {
    if (!(maxDistance >= 0.0f)) return false;
    dtPolyRef ref;
    Vec3 found;
    const float e = std::min(maxDistance, 1e6f);
    if (!impl_->Nearest(p, Vec3(e, e, e), ref, found)) return false;
    if (glm::length(found - p) > maxDistance) return false;
    onMesh = found;
    return true;
}

// ---------------------------------------------------------------- the crowd

void NavigationSystem::EnsureCrowd(int region, int needed) {
    Impl& m = *impl_;
    if (!m.mesh) return;
    Impl::Region& g = m.regions[static_cast<size_t>(region)];
    if (g.crowd && needed <= g.capacity) return;
    int capacity = std::max(256, g.capacity);
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd->init(capacity, settings_.crowdMaxAgentRadius, m.mesh.get())) {
        scene_->log().Error("navigation: the crowd could not be made for " + std::to_string(capacity) + " agents");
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
    *crowd->getEditableFilter(0) = m.filter;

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

int NavigationSystem::CopyAgent(const dtCrowdAgent& old, dtCrowd& into) {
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

void NavigationSystem::ApplyParams(NavMeshAgent& a, bool force) {
    Impl& m = *impl_;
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
    m.CrowdOf(a)->updateAgentParameters(a.crowdIndex_, &p);
    a.appliedSpeed_ = a.speed_;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedStopped_ = a.stopped_;
    a.appliedAvoidance_ = a.obstacleAvoidanceType;
}

bool NavigationSystem::JoinCrowd(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (!m.mesh || a.crowdIndex_ >= 0) return a.crowdIndex_ >= 0;
    dtPolyRef ref;
    Vec3 at;
    if (!m.Nearest(a.gameObject().position(), settings_.searchExtents, ref, at)) return false;
    const int region = m.RegionOf(at.x);
    Impl::Region& g = m.regions[static_cast<size_t>(region)];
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
    a.gameObject().SetPosition(at);
    a.placed_ = at;
    a.placedValid_ = true;
    return true;
}

void NavigationSystem::LeaveCrowd(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (a.crowdIndex_ < 0) return;
    if (static_cast<size_t>(a.region_) < m.regions.size()) {
        Impl::Region& g = m.regions[static_cast<size_t>(a.region_)];
        if (g.crowd) {
            g.crowd->removeAgent(a.crowdIndex_);
            g.slots[static_cast<size_t>(a.crowdIndex_)] = nullptr;
            --g.members;
        }
    }
    a.crowdIndex_ = -1;
    a.placedValid_ = false;
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    if (agent.system_ == this) return;
    agent.system_ = this;
    impl_->agents.push_back(&agent);
    agent.velocity_ = agent.desiredVelocity_ = Vec3(0.0f);
    JoinCrowd(agent);
    if (agent.hasDestination_) RequestDestination(agent, agent.destination_);
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    LeaveCrowd(agent);
    agent.system_ = nullptr;
    agent.ticket_ = 0;
    agent.pathPending_ = false;
    agent.hasPath_ = false;
    agent.velocity_ = agent.desiredVelocity_ = Vec3(0.0f);
    auto& q = impl_->requests;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const Impl::Request& r) { return r.agent == &agent; }), q.end());
    auto& v = impl_->agents;
    v.erase(std::remove(v.begin(), v.end(), &agent), v.end());
}

bool NavigationSystem::RequestDestination(NavMeshAgent& a, const Vec3& p) {
    Impl& m = *impl_;
    if (!m.mesh) {
        a.destination_ = p;
        a.hasDestination_ = true;
        return false;
    }
    dtPolyRef ref;
    Vec3 goal;
    if (!m.Nearest(p, settings_.searchExtents, ref, goal) && !m.Nearest(p, settings_.searchExtents * 4.0f, ref, goal))
        return false;
    a.destination_ = goal;
    a.destinationRef_ = ref;
    a.hasDestination_ = true;
    // The rest of the old route is no longer joined on, but kept until the new path comes: the
    // new one may be the old with its end moved.
    a.moreToGo_ = false;
    if (a.system_ != this) return true;  // disabled: asks when enabled again
    if (a.crowdIndex_ < 0 && !JoinCrowd(a)) return true;
    // Asked again before the last request was served: the new destination takes the old
    // request's place in the queue (and its wait goes on counting from the first ask).
    if (a.pathPending_ && a.ticket_ != 0) {
        a.remainingDistance_ = kInfinity;
        return true;
    }
    a.ticket_ = m.nextTicket++;
    a.pathPending_ = true;
    a.remainingDistance_ = kInfinity;
    a.requestedAt_ = scene_->time().time;
    m.requests.push_back({&a, a.ticket_});
    return true;
}

void NavigationSystem::WarpAgent(NavMeshAgent& a, const Vec3& p) {
    Impl& m = *impl_;
    dtPolyRef ref;
    Vec3 at;
    if (!m.Nearest(p, settings_.searchExtents, ref, at)) {
        a.gameObject().SetPosition(p);
        return;
    }
    a.gameObject().SetPosition(at);
    a.ticket_ = 0;
    a.pathPending_ = false;
    a.hasPath_ = false;
    a.hasDestination_ = false;
    a.moreToGo_ = false;
    a.route_.clear();
    a.remainingDistance_ = 0.0f;
    a.velocity_ = a.desiredVelocity_ = Vec3(0.0f);
    if (a.system_ != this) return;
    LeaveCrowd(a);
    JoinCrowd(a);
}

// ---------------------------------------------------------------- paths

void NavigationSystem::TakeRequests() {
    Impl& m = *impl_;
    m.solved.clear();
    // A long queue (thousands of new destinations at once) is worked off within
    // maxPathWaitFrames whatever its length: the budget grows with the queue and stays up
    // until the queue is empty, so the last of a burst waits no longer than the first.
    const size_t frames = static_cast<size_t>(std::max(1, settings_.maxPathWaitFrames));
    m.budget = std::max({m.budget, static_cast<size_t>(std::max(1, settings_.pathsPerFrame)), (m.requests.size() + frames - 1) / frames});
    const size_t budget = m.budget;
    while (!m.requests.empty() && m.solved.size() < budget) {
        const Impl::Request r = m.requests.front();
        m.requests.pop_front();
        NavMeshAgent* a = r.agent;
        if (a->ticket_ != r.ticket) continue;
        if (a->crowdIndex_ < 0) {
            // Left the mesh while it waited: there is no path to give it.
            a->ticket_ = 0;
            a->pathPending_ = false;
            a->hasPath_ = false;
            continue;
        }
        const dtCrowdAgent* ag = m.CrowdOf(*a)->getAgent(a->crowdIndex_);
        Impl::Solved s;
        s.agent = a;
        s.start = ag->corridor.getFirstPoly();
        dtVcopy(s.startPos, ag->npos);
        // The destination is the mesh point found when it was asked for, in this polygon.
        s.goalRef = a->destinationRef_;
        s.goalPos[0] = a->destination_.x;
        s.goalPos[1] = a->destination_.y;
        s.goalPos[2] = a->destination_.z;
        // The path followed now, whole, when it is the one last handed in and reaches its end.
        const dtPathCorridor& corridor = ag->corridor;
        if (a->hasPath_ && !a->routeCut_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && corridor.getPathCount() > 0 &&
            corridor.getLastPoly() == a->routeJoin_) {
            s.route.assign(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
            if (a->routeNext_ < a->route_.size())
                s.route.insert(s.route.end(), a->route_.begin() + static_cast<std::ptrdiff_t>(a->routeNext_), a->route_.end());
            s.routeEnd[0] = a->routeEnd_.x;
            s.routeEnd[1] = a->routeEnd_.y;
            s.routeEnd[2] = a->routeEnd_.z;
            s.endMoved = a->endMoved_;
        }
        m.solved.push_back(std::move(s));
    }
    if (m.requests.empty()) m.budget = 0;
    m.pool.SetThreadCount(ResolveThreads(settings_.pathThreads));
}

bool NavigationSystem::Impl::MoveRouteEnd(dtNavMeshQuery& q, Solved& s) const {
    if (s.route.empty()) return false;
    const dtPolyRef last = s.route.back();
    if (last != s.goalRef) {
        const float step = dtVdist(s.routeEnd, s.goalPos);
        if (step > kEndMoveReach || s.endMoved + step > kEndMoveShare * dtVdist(s.startPos, s.goalPos)) return false;
        // A search from the new goal out to a little past the old end; the route is cut at its
        // first polygon the search reached (the goal may have come back along it, or to a street
        // the route passes) and goes on from there by the search's way to the goal.
        dtPolyRef found[kEndMovePolys];
        int n = 0;
        if (dtStatusFailed(q.findPolysAroundCircle(s.goalRef, s.goalPos, step + kEndMoveMargin, &filter, found, nullptr,
                                                   nullptr, &n, kEndMovePolys)))
            return false;
        size_t cutAt = 0;
        while (cutAt < s.route.size() && !q.isInClosedList(s.route[cutAt])) ++cutAt;
        if (cutAt == s.route.size()) return false;
        dtPolyRef way[kEndMovePolys];
        int wayCount = 0;
        if (dtStatusFailed(q.getPathFromDijkstraSearch(s.route[cutAt], way, &wayCount, kEndMovePolys)) || wayCount <= 0 ||
            way[wayCount - 1] != s.route[cutAt])
            return false;
        s.path.assign(s.route.begin(), s.route.begin() + static_cast<std::ptrdiff_t>(cutAt));
        for (int i = wayCount - 1; i >= 0; --i) s.path.push_back(way[i]);
        s.endMoved += step;
    } else {
        // Still in the end polygon: the corridor is the same whatever the point in it.
        s.path = s.route;
    }
    dtVcopy(s.target, s.goalPos);
    s.cut = false;
    s.ok = true;
    return true;
}

void NavigationSystem::SolveTaken() {
    Impl& m = *impl_;
    const int maxPolys = std::max(kSlicePolys * 2, settings_.maxPathPolys);
    // A goal near the end of the path already followed moves that end.
    m.pool.ParallelFor(m.solved.size(), 16, [&](size_t begin, size_t end) {
        std::unique_ptr<dtNavMeshQuery, QueryDeleter> q = m.TakeQuery();
        for (size_t i = begin; i < end; ++i) {
            Impl::Solved& s = m.solved[i];
            if (!s.start) s.goalRef = 0;
            if (!s.goalRef) continue;
            if (!m.MoveRouteEnd(*q, s)) s.endMoved = 0.0f;
        }
        m.ReturnQuery(std::move(q));
    });

    // The others are searched, grouped by goal polygon: a horde sent after one victim mostly
    // stands on the path of its member farthest away, so that one is searched first and the
    // rest of its path serves every member it passes.
    m.searches.clear();
    for (size_t i = 0; i < m.solved.size(); ++i)
        if (m.solved[i].goalRef && !m.solved[i].ok) m.searches.push_back(i);
    auto away = [&](size_t i) { return dtVdist2DSqr(m.solved[i].startPos, m.solved[i].goalPos); };
    std::sort(m.searches.begin(), m.searches.end(), [&](size_t a, size_t b) {
        const Impl::Solved& x = m.solved[a];
        const Impl::Solved& y = m.solved[b];
        if (x.goalRef != y.goalRef) return x.goalRef < y.goalRef;
        const float dx = away(a), dy = away(b);
        if (dx != dy) return dx > dy;
        return a < b;
    });
    m.goalGroups.clear();
    for (size_t i = 0; i < m.searches.size();) {
        size_t j = i + 1;
        while (j < m.searches.size() && m.solved[m.searches[j]].goalRef == m.solved[m.searches[i]].goalRef) ++j;
        m.goalGroups.emplace_back(i, j);
        i = j;
    }
    m.pool.ParallelFor(m.goalGroups.size(), 1, [&](size_t begin, size_t end) {
        std::unique_ptr<dtNavMeshQuery, QueryDeleter> q = m.TakeQuery();
        std::vector<dtPolyRef> path(static_cast<size_t>(maxPolys));
        for (size_t g = begin; g < end; ++g) {
            const auto [first, last] = m.goalGroups[g];
            for (size_t k = first; k < last; ++k) {
                Impl::Solved& s = m.solved[m.searches[k]];
                // On the path of one searched before: the rest of that path from here.
                for (size_t e = first; e < k && s.path.empty(); ++e) {
                    const Impl::Solved& o = m.solved[m.searches[e]];
                    if (!o.ok) continue;
                    const auto at = std::find(o.path.begin(), o.path.end(), s.start);
                    if (at == o.path.end()) continue;
                    s.path.assign(at, o.path.end());
                    s.cut = o.cut;
                }
                if (s.path.empty()) {
                    int n = 0;
                    q->findPath(s.start, s.goalRef, s.startPos, s.goalPos, &m.filter, path.data(), &n, maxPolys);
                    if (n <= 0) continue;
                    s.path.assign(path.begin(), path.begin() + n);
                    s.cut = n >= maxPolys && s.path.back() != s.goalRef;
                }
                // To this member's own point in the last polygon; for an unreachable goal, as
                // near it as the mesh allows.
                dtVcopy(s.target, s.goalPos);
                if (s.path.back() != s.goalRef) q->closestPointOnPoly(s.path.back(), s.goalPos, s.target, nullptr);
                s.ok = true;
            }
        }
        m.ReturnQuery(std::move(q));
    });
}

void NavigationSystem::HandInPaths() {
    Impl& m = *impl_;
    const double now = scene_->time().time;
    for (Impl::Solved& s : m.solved) {
        NavMeshAgent* a = s.agent;
        a->pathPending_ = false;
        a->ticket_ = 0;
        maxPathWait_ = std::max(maxPathWait_, now - a->requestedAt_);
        dtCrowdAgent* ag = m.CrowdOf(*a)->getEditableAgent(a->crowdIndex_);
        if (!s.ok) {
            m.CrowdOf(*a)->resetMoveTarget(a->crowdIndex_);
            a->hasPath_ = false;
            a->remainingDistance_ = 0.0f;
            a->route_.clear();
            continue;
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
        else m.query->closestPointOnPoly(a->routeJoin_, s.target, target, nullptr);
        ag->corridor.reset(s.start, s.startPos);
        ag->corridor.setCorridor(target, s.path.data(), first);
        // The path was solved while the crowd moved the agent on: follow it there.
        ag->corridor.movePosition(ag->npos, m.query.get(), &m.filter);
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
}

bool NavigationSystem::ExtendCorridor(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (a.routeNext_ >= a.route_.size()) return false;
    dtCrowdAgent* ag = m.CrowdOf(a)->getEditableAgent(a.crowdIndex_);
    dtPathCorridor& corridor = ag->corridor;
    // The crowd replanned or trimmed the corridor's end: the stored route no longer follows on.
    if (corridor.getPathCount() == 0 || corridor.getLastPoly() != a.routeJoin_) return false;
    const size_t take = std::min(a.route_.size() - a.routeNext_, static_cast<size_t>(kSlicePolys));
    m.joined.assign(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
    m.joined.insert(m.joined.end(), a.route_.begin() + static_cast<std::ptrdiff_t>(a.routeNext_),
                    a.route_.begin() + static_cast<std::ptrdiff_t>(a.routeNext_ + take));
    a.routeNext_ += take;
    a.routeJoin_ = m.joined.back();
    float target[3];
    const float end[3] = {a.routeEnd_.x, a.routeEnd_.y, a.routeEnd_.z};
    if (a.routeNext_ >= a.route_.size()) {
        dtVcopy(target, end);
        a.moreToGo_ = a.routeCut_;
        a.route_.clear();
        a.routeNext_ = 0;
    } else {
        m.query->closestPointOnPoly(a.routeJoin_, end, target, nullptr);
    }
    corridor.setCorridor(target, m.joined.data(), static_cast<int>(m.joined.size()));
    ag->targetRef = a.routeJoin_;
    dtVcopy(ag->targetPos, target);
    return true;
}

// ---------------------------------------------------------------- the frame

void NavigationSystem::StepCrowds(float dt) {
    Impl& m = *impl_;
    // Ghosts: every agent within the widest query range of any agent (and a little more) of
    // another strip is copied there for this step.
    float reach = 0.0f;
    for (NavMeshAgent* a : m.agents)
        if (a->crowdIndex_ >= 0) reach = std::max(reach, m.CrowdOf(*a)->getAgent(a->crowdIndex_)->params.collisionQueryRange);
    reach += 0.5f;
    m.ghosts.clear();
    for (Impl::Region& g : m.regions) g.ghostsIn.clear();
    if (m.regions.size() > 1) {
        for (NavMeshAgent* a : m.agents) {
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgent* ag = m.CrowdOf(*a)->getAgent(a->crowdIndex_);
            const int lo = m.RegionOf(ag->npos[0] - reach), hi = m.RegionOf(ag->npos[0] + reach);
            if (lo == hi) continue;
            Impl::Ghost h;
            dtVcopy(h.pos, ag->npos);
            dtVcopy(h.vel, ag->vel);
            dtVcopy(h.dvel, ag->dvel);
            h.radius = ag->params.radius;
            h.height = ag->params.height;
            for (int r = lo; r <= hi; ++r)
                if (r != a->region_) m.regions[static_cast<size_t>(r)].ghostsIn.push_back(m.ghosts.size());
            m.ghosts.push_back(h);
        }
    }
    for (size_t r = 0; r < m.regions.size(); ++r) {
        Impl::Region& g = m.regions[r];
        if (g.members > 0)
            EnsureCrowd(static_cast<int>(r), g.members + static_cast<int>(std::max(g.ghostsIn.size(), g.ghostSlots.size())));
    }

    m.crowdPool.SetThreadCount(std::min(ResolveThreads(settings_.pathThreads), static_cast<int>(m.regions.size())));
    m.crowdPool.ParallelFor(m.regions.size(), 1, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            Impl::Region& g = m.regions[r];
            if (!g.crowd || g.members == 0) continue;
            while (g.ghostSlots.size() > g.ghostsIn.size()) {
                g.crowd->removeAgent(g.ghostSlots.back());
                g.ghostSlots.pop_back();
            }
            for (size_t k = 0; k < g.ghostsIn.size(); ++k) {
                const Impl::Ghost& h = m.ghosts[g.ghostsIn[k]];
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
    if (m.regions.size() < 2) return;
    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = m.CrowdOf(*a)->getAgent(a->crowdIndex_);
        const float x = ag->npos[0];
        const float west = m.regionMinX + static_cast<float>(a->region_) * m.regionWidth;
        if (x >= west - kRegionHysteresis && x <= west + m.regionWidth + kRegionHysteresis) continue;
        const int to = m.RegionOf(x);
        if (to == a->region_) continue;
        Impl::Region& g = m.regions[static_cast<size_t>(to)];
        EnsureCrowd(to, g.Occupied() + 1);
        if (!g.crowd) continue;
        const int idx = CopyAgent(*ag, *g.crowd);
        if (idx < 0) continue;
        Impl::Region& from = m.regions[static_cast<size_t>(a->region_)];
        from.crowd->removeAgent(a->crowdIndex_);
        from.slots[static_cast<size_t>(a->crowdIndex_)] = nullptr;
        --from.members;
        a->region_ = to;
        a->crowdIndex_ = idx;
        g.slots[static_cast<size_t>(idx)] = a;
        ++g.members;
    }
}


void NavigationSystem::LatePhase(Scene& scene) {
    Impl& m = *impl_;
    const float dt = scene.time().deltaTime;
    if (m.regions.empty()) return;
    if (!(dt > 0.0f)) {
        // Paused: nobody moves, so nobody reports a speed (animators would walk on the spot).
        // The crowd keeps its own velocities and carries on smoothly when time runs again.
        for (NavMeshAgent* a : m.agents) a->velocity_ = Vec3(0.0f);
        return;
    }

    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        // Moved by someone else since the last frame: take up the new place.
        if (a->placedValid_ && glm::length(a->gameObject().position() - a->placed_) > 1e-3f) {
            const bool heading = a->hasDestination_ && (a->hasPath_ || a->pathPending_);
            LeaveCrowd(*a);
            if (!JoinCrowd(*a)) continue;
            if (heading) RequestDestination(*a, a->destination_);
        }
        ApplyParams(*a, false);
        if (a->stopped_) {
            dtCrowdAgent* ag = m.CrowdOf(*a)->getEditableAgent(a->crowdIndex_);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
        }
        if (a->moreToGo_ && a->hasPath_ && !a->pathPending_ &&
            m.CrowdOf(*a)->getAgent(a->crowdIndex_)->corridor.getPathCount() <= kNextLegPolys && !ExtendCorridor(*a)) {
            const Vec3 goal = a->destination_;
            RequestDestination(*a, goal);
            a->moreToGo_ = true;
        }
    }
    // Paths are solved on the worker threads while the crowd steps (both only read the mesh),
    // and handed in after it, for the next step. Held to one thread, the system keeps to it.
    TakeRequests();
    std::future<void> solving;
    if (!m.solved.empty()) {
        if (ResolveThreads(settings_.pathThreads) > 1) solving = std::async(std::launch::async, [this] { SolveTaken(); });
        else SolveTaken();
    }
    StepCrowds(dt);
    if (solving.valid()) solving.get();
    HandInPaths();

    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        dtCrowd* crowd = m.CrowdOf(*a);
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
}

void NavigationSystem::LevelUnloaded(Scene&) {
    Impl& m = *impl_;
    for (NavMeshAgent* a : m.agents) {
        a->crowdIndex_ = -1;
        a->ticket_ = 0;
        a->pathPending_ = false;
        a->hasPath_ = false;
        a->route_.clear();
    }
    m.requests.clear();
    m.regions.clear();
    m.query.reset();
    m.idleQueries.clear();
    m.mesh.reset();
    m.tiles = 0;
}

// ---------------------------------------------------------------- debug view

void NavigationSystem::CollectDebugPolygons(DebugPolygons& out) const {
    out.vertices.clear();
    out.starts.assign(1, 0);
    const dtNavMesh* mesh = impl_->mesh.get();
    if (!mesh) return;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* f = &tile->verts[poly.verts[v] * 3];
                out.vertices.emplace_back(f[0], f[1], f[2]);
            }
            out.starts.push_back(static_cast<uint32_t>(out.vertices.size()));
        }
    }
}

void NavigationSystem::CollectDebugPaths(std::vector<std::vector<Vec3>>& out) {
    out.clear();
    Impl& m = *impl_;
    if (m.regions.empty() || !m.query) return;
    constexpr int kCorners = 32;
    float verts[kCorners * 3];
    unsigned char flags[kCorners];
    dtPolyRef polys[kCorners];
    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0 || !a->hasPath_) continue;
        dtCrowdAgent* ag = m.CrowdOf(*a)->getEditableAgent(a->crowdIndex_);
        std::vector<Vec3> line{a->placed_};
        const int n = ag->corridor.findCorners(verts, flags, polys, kCorners, m.query.get(), &m.filter);
        for (int k = 0; k < n; ++k) line.emplace_back(verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]);
        out.push_back(std::move(line));
    }
}

}  // namespace ls
