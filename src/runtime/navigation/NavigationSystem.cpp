#include "runtime/navigation/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "runtime/navigation/BackgroundJob.h"
#include "runtime/navigation/CrowdStepper.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshBuilder.h"
#include "runtime/navigation/PathService.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/ClassRegistry.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct MeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};

// Cores for each thread that solves paths while the crowd steps.
constexpr int kCoresPerPathThread = 4;

int ResolveThreads(int wanted) {
    return wanted > 0 ? wanted : WorkerPool::AvailableCores();
}

int BitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

// Declared in this order so that the crowd and the queries go before the mesh they read.
struct NavigationSystem::Impl {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    int tiles = 0;
    WorkerPool pool;  // the mesh build's tiles and the paths
    PathService paths{pool};
    CrowdStepper crowd;
    BackgroundJob solver;  // the frame's paths, while the crowd steps
    std::function<void()> solve;
    // Every enabled agent, in the order they joined. A hand-made outbreak removes thousands of
    // agents a minute: a removed one leaves a null, and the list closes up once, before the
    // next pass over it, so a removal costs no search and the order never changes.
    std::vector<NavMeshAgent*> agents;
    size_t removed = 0;
    std::vector<uint8_t> marks;  // the agents the frame's start sees to one by one

    void Compact() {
        if (removed == 0) return;
        size_t n = 0;
        for (NavMeshAgent* a : agents)
            if (a) {
                a->listIndex_ = static_cast<uint32_t>(n);
                agents[n++] = a;
            }
        agents.resize(n);
        removed = 0;
    }
};

NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {
    impl_->solve = [this] { impl_->paths.SolveTaken(settings_.maxPathPolys); };
}

NavigationSystem::~NavigationSystem() {
    impl_->Compact();
    for (NavMeshAgent* a : impl_->agents) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
        a->route_ = {};  // its room goes with the crowd
    }
}

NavigationSystem& NavigationSystem::Of(Scene& scene) {
    if (auto* s = scene.system<NavigationSystem>()) return *s;
    NavigationSystem* s = scene.AddSystem(std::make_unique<NavigationSystem>());
    s->scene_ = &scene;
    s->impl_->crowd.SetLog(&scene.log());
    s->impl_->crowd.ShareWorkers(scene.workers());
    return *s;
}

bool NavigationSystem::hasNavMesh() const { return impl_->mesh != nullptr; }
int NavigationSystem::tileCount() const { return impl_->tiles; }
size_t NavigationSystem::agentCount() const { return impl_->agents.size() - impl_->removed; }
size_t NavigationSystem::pendingPaths() const { return impl_->paths.pending(); }
size_t NavigationSystem::crowdBytesPerAgent() const { return impl_->crowd.BytesPerAgent(); }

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
    m.Compact();
    for (NavMeshAgent* a : m.agents) a->crowdIndex_ = -1;
    m.crowd.Reset(nullptr, m.paths.filter());
    m.paths.Attach(nullptr, 0.0f);
    m.mesh.reset();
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
    m.paths.Attach(m.mesh.get(), settings_.mesh.agentMaxClimb);
    m.crowd.Reset(m.mesh.get(), m.paths.filter());

    // Re-seat every agent and ask again for the paths of those that had a destination.
    m.paths.ClearRequests();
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
    if (!impl_->paths.Nearest(p, Vec3(e, e, e), ref, found)) return false;
    if (glm::length(found - p) > maxDistance) return false;
    onMesh = found;
    return true;
}

// ---------------------------------------------------------------- agents

bool NavigationSystem::JoinCrowd(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (!m.mesh || a.crowdIndex_ >= 0) return a.crowdIndex_ >= 0;
    dtPolyRef ref;
    Vec3 at;
    if (!m.paths.Nearest(a.gameObject().position(), settings_.searchExtents, ref, at)) return false;
    if (!m.crowd.Join(a, ref, at)) return false;
    a.gameObject().SetPosition(at);
    a.placed_ = at;
    a.placedValid_ = true;
    return true;
}

void NavigationSystem::LeaveCrowd(NavMeshAgent& a) { impl_->crowd.Leave(a); }

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    if (agent.system_ == this) return;
    agent.system_ = this;
    agent.listIndex_ = static_cast<uint32_t>(impl_->agents.size());
    impl_->agents.push_back(&agent);
    agent.velocity_ = agent.desiredVelocity_ = Vec3(0.0f);
    JoinCrowd(agent);
    if (agent.hasDestination_) RequestDestination(agent, agent.destination_);
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    LeaveCrowd(agent);
    // Its path is given up (asked for again when enabled), and the room of its route serves others.
    impl_->crowd.DropRoute(agent);
    agent.system_ = nullptr;
    agent.ticket_ = 0;
    agent.pathPending_ = false;
    agent.hasPath_ = false;
    agent.velocity_ = agent.desiredVelocity_ = Vec3(0.0f);
    impl_->paths.Forget(agent);
    impl_->agents[agent.listIndex_] = nullptr;
    ++impl_->removed;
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
    if (!m.paths.Nearest(p, settings_.searchExtents, ref, goal) && !m.paths.Nearest(p, settings_.searchExtents * 4.0f, ref, goal))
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
    a.ticket_ = m.paths.Enqueue(a);
    a.pathPending_ = true;
    a.remainingDistance_ = kInfinity;
    a.requestedAt_ = scene_->time().time;
    return true;
}

void NavigationSystem::WarpAgent(NavMeshAgent& a, const Vec3& p) {
    Impl& m = *impl_;
    dtPolyRef ref;
    Vec3 at;
    if (!m.paths.Nearest(p, settings_.searchExtents, ref, at)) {
        a.gameObject().SetPosition(p);
        return;
    }
    a.gameObject().SetPosition(at);
    a.ticket_ = 0;
    a.pathPending_ = false;
    a.hasPath_ = false;
    a.hasDestination_ = false;
    a.moreToGo_ = false;
    impl_->crowd.DropRoute(a);
    a.remainingDistance_ = 0.0f;
    a.velocity_ = a.desiredVelocity_ = Vec3(0.0f);
    if (a.system_ != this) return;
    LeaveCrowd(a);
    JoinCrowd(a);
}

// ---------------------------------------------------------------- the frame

void NavigationSystem::LatePhase(Scene& scene) {
    Impl& m = *impl_;
    const float dt = scene.time().deltaTime;
    if (m.crowd.empty()) return;
    m.Compact();
    if (!(dt > 0.0f)) {
        // Paused: nobody moves, so nobody reports a speed (animators would walk on the spot).
        // The crowd keeps its own velocities and carries on smoothly when time runs again.
        for (NavMeshAgent* a : m.agents) a->velocity_ = Vec3(0.0f);
        return;
    }

    // Paths are solved on the worker threads while the crowd steps (both only read the mesh),
    // and handed in after it, for the next step. Held to one thread, the system keeps to it.
    const int threads = ResolveThreads(settings_.pathThreads);
    // Most agents need nothing of this thread before the step: the few that do are marked on
    // the workers and seen to here, in the agents' order, as when every one was looked at here.
    m.crowd.MarkForAttention(m.agents, threads, m.marks);
    for (size_t k = 0; k < m.agents.size(); ++k) {
        if (!m.marks[k]) continue;
        NavMeshAgent* a = m.agents[k];
        if (a->crowdIndex_ < 0) continue;
        // Moved by someone else since the last frame: take up the new place.
        if (a->placedValid_ && glm::length(a->gameObject().position() - a->placed_) > 1e-3f) {
            const bool heading = a->hasDestination_ && (a->hasPath_ || a->pathPending_);
            LeaveCrowd(*a);
            if (!JoinCrowd(*a)) continue;
            if (heading) RequestDestination(*a, a->destination_);
        }
        m.crowd.ApplyParams(*a, false);
        if (a->stopped_) m.crowd.Halt(*a);
        if (a->moreToGo_ && a->hasPath_ && !a->pathPending_ &&
            m.crowd.CorridorOf(*a).getPathCount() <= CrowdStepper::kNextLegPolys &&
            !m.crowd.ExtendCorridor(*a, *m.paths.query())) {
            const Vec3 goal = a->destination_;
            RequestDestination(*a, goal);
            a->moreToGo_ = true;
        }
    }
    // The paths' threads share the cores with the crowd's stages, which run at the same time and
    // wait on their slowest chunk: a few are enough for a frame's paths.
    const int pathThreads = std::max(1, threads / kCoresPerPathThread);
    m.paths.TakeRequests(m.crowd, pathThreads, settings_.pathsPerFrame, settings_.maxPathWaitFrames);
    const bool aside = threads > 1 && !m.paths.solved().empty();
    if (aside) m.solver.Start(&m.solve);
    else if (!m.paths.solved().empty()) m.solve();
    m.crowd.Step(dt, threads);
    if (aside) m.solver.Wait();
    HandInPaths();

    m.crowd.WriteBack(m.agents, dt, threads);
}

void NavigationSystem::HandInPaths() {
    Impl& m = *impl_;
    const double now = scene_->time().time;
    for (PathService::Solved& s : m.paths.solved()) {
        NavMeshAgent* a = s.agent;
        a->pathPending_ = false;
        a->ticket_ = 0;
        maxPathWait_ = std::max(maxPathWait_, now - a->requestedAt_);
        m.crowd.HandIn(s, *m.paths.query(), m.paths.filter());
    }
}

void NavigationSystem::LevelUnloaded(Scene&) {
    Impl& m = *impl_;
    m.Compact();
    for (NavMeshAgent* a : m.agents) {
        a->crowdIndex_ = -1;
        a->ticket_ = 0;
        a->pathPending_ = false;
        a->hasPath_ = false;
        m.crowd.DropRoute(*a);
    }
    m.paths.ClearRequests();
    m.crowd.Reset(nullptr, m.paths.filter());
    m.paths.Attach(nullptr, 0.0f);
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
    if (m.crowd.empty() || !m.paths.query()) return;
    m.Compact();
    constexpr int kCorners = 32;
    float verts[kCorners * 3];
    unsigned char flags[kCorners];
    dtPolyRef polys[kCorners];
    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0 || !a->hasPath_) continue;
        std::vector<Vec3> line{a->placed_};
        const int n = m.crowd.EditableCorridorOf(*a).findCorners(verts, flags, polys, kCorners, m.paths.query(), &m.paths.filter());
        for (int k = 0; k < n; ++k) line.emplace_back(verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]);
        out.push_back(std::move(line));
    }
}

}  // namespace ls
