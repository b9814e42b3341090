#pragma once
#include <DetourLocalBoundary.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/navigation/AvoidanceSampler.h"
#include "runtime/navigation/CrowdGrid.h"
#include "runtime/navigation/PathService.h"
#include "runtime/navigation/RouteStore.h"
#include "runtime/navigation/WallStore.h"
#include "runtime/physics/WorkerPool.h"

namespace ls {

class Log;
class NavMeshAgent;

// Steers and moves the agents, one crowd for the whole map, on Detour's building blocks (a
// corridor per agent, the local boundary of walls, the sampled avoidance) but stepped here: the
// agents' state lives in flat arrays indexed by slot, and every stage of a step reads what the
// stage before wrote and writes only the agent's own slot. So each stage is split over the
// worker threads in any way and the crowd walks the same on one thread or many.
//
// A step: a uniform grid of the agents (sorted into cells once, used by every stage for
// neighbours); per agent its nearest neighbours, walls (agents that steer), corners (only when
// its corridor changed or it nears the next one), desired velocity and separation; avoidance;
// acceleration and motion; four rounds of pushing apart; the move along the mesh.
class CrowdStepper {
public:
    // The crowd is handed a path this many polygons at a time: down a long straight street the
    // corners of a whole corridor walk every polygon to its end. Two polygons ahead are always
    // enough for the next corner.
    static constexpr int kSlicePolys = 4;
    // The next stretch is joined on when this few polygons are left.
    static constexpr int kNextLegPolys = 2;
    // Neighbours an agent sees, nearest first.
    static constexpr int kMaxNeighbours = 6;
    static_assert(kMaxNeighbours <= CrowdGrid::kMaxFound && kMaxNeighbours <= AvoidanceSampler::kMaxCircles);
    static constexpr int kMaxCorners = 4;

    CrowdStepper();
    ~CrowdStepper();
    CrowdStepper(const CrowdStepper&) = delete;
    CrowdStepper& operator=(const CrowdStepper&) = delete;

    // A new mesh; every agent is dropped (agents must join again). A null mesh leaves no crowd.
    void Reset(dtNavMesh* mesh, const dtQueryFilter& filter);
    bool empty() const { return mesh_ == nullptr; }
    // Where a crowd that cannot be made is reported.
    void SetLog(Log* log) { log_ = log; }
    void ShareWorkers(WorkerCrew& crew) { pool_.Share(crew); writePool_.Share(crew); }  // the scene's, with the other systems

    // The agent's corridor and position in the crowd; the agent must be in the crowd.
    const dtPathCorridor& CorridorOf(const NavMeshAgent& a) const;
    dtPathCorridor& EditableCorridorOf(const NavMeshAgent& a);
    Vec3 PositionOf(const NavMeshAgent& a) const;
    // True while the agent follows a path handed in (and has not arrived).
    bool Following(const NavMeshAgent& a) const;
    // Stops the agent's motion at once (a stopped agent).
    void Halt(NavMeshAgent& a);

    // Puts the agent into the crowd at `at`, a point of polygon `ref`.
    bool Join(NavMeshAgent& a, dtPolyRef ref, const Vec3& at);
    void Leave(NavMeshAgent& a);
    // Gives the crowd the agent's speed, size and avoidance when they changed (or always).
    void ApplyParams(NavMeshAgent& a, bool force);
    // Marks (1 in marks, one per agent) the agents in the crowd that the start of a frame must
    // see to one by one, in order: moved by someone else since the last frame, under another
    // object (whose move moves them), with changed parameters, or due the next stretch of their
    // path. Halts the stopped ones among the rest. On up to `threads` threads.
    void MarkForAttention(const std::vector<NavMeshAgent*>& agents, int threads, std::vector<uint8_t>& marks);

    // Starts the agent on a solved path (the first stretch of it; the rest is kept for later).
    void HandIn(PathService::Solved& s, dtNavMeshQuery& query, const dtQueryFilter& filter);
    // Joins the next stretch of the agent's stored route onto its corridor; false when there is none.
    bool ExtendCorridor(NavMeshAgent& a, dtNavMeshQuery& query);
    // The agents' routes still to come; an agent done with its route gives it back here.
    const RouteStore& routes() const { return routes_; }
    void DropRoute(NavMeshAgent& a);

    // One step of the crowd, on up to `threads` threads.
    void Step(float dt, int threads);
    // Puts the objects where the crowd moved their agents, turns them and measures what is left
    // of their paths, on up to `threads` threads.
    void WriteBack(const std::vector<NavMeshAgent*>& agents, float dt, int threads);

    // Bytes the crowd holds per agent in it: its arrays with their room to grow, corridors,
    // walls, routes and grid.
    size_t BytesPerAgent() const;
    size_t slotCount() const { return owner_.size(); }

private:
    enum class Target : uint8_t { None, Valid };
    struct Params {
        float radius = 0.4f, height = 1.8f, maxSpeed = 0.0f, maxAcceleration = 0.0f;
        int8_t avoidance = -1;  // the sampling settings' slot; -1: no avoidance
        // How far it looks for neighbours: an agent that does not steer round the others only
        // needs the ones it touches, for the pushing apart; looking no further saves most of a
        // dense horde's neighbour search.
        float queryRange() const { return radius * (avoidance >= 0 ? 8.0f : 3.0f); }
    };
    // The walls round an agent that steers, as Detour's local boundary found them: where they
    // were gathered, and their segments in the wall store (a worker's own boundary does the
    // search; it keeps the polygons it searched as well, which the crowd never reads again).
    static constexpr int kMaxWalls = WallStore::kMaxRun;
    static_assert(kMaxWalls <= AvoidanceSampler::kMaxSegments, "every wall reaches the avoidance");
    struct Walls {
        float center[3];
        uint32_t at = WallStore::kNone;
        uint8_t count = 0;
    };
    struct Corners {
        float verts[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        int count = 0;
        // The corridor they were found on: found again when it changes.
        dtPolyRef first = 0, last = 0;
        int pathCount = -1;
        float target[3];
        float from[3];  // where the agent stood
    };
    // By place in the step's grid: the grid holds beside each where it stands and its radius,
    // read in every round of pushing apart, and those found lie near one another there.
    struct Neighbours {
        int place[kMaxNeighbours];
        int count = 0;
    };
    // What of a corridor tells whether the corners found on it still hold. Read from the
    // corridor itself: the stages walk the slots in order, and the corridors (and their paths,
    // taken as the slots were) lie in that order too.
    struct CorridorKey {
        dtPolyRef first = 0, last = 0;
        int pathCount = 0;
        float target[3] = {0, 0, 0};
    };
    // A worker's own query objects (neither may be shared between threads), taken for the
    // span of one chunk of a stage.
    struct Scratch {
        std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query{nullptr, dtFreeNavMeshQuery};
        AvoidanceSampler avoid;
        dtLocalBoundary boundary;
        std::atomic<bool> busy{false};
    };
    class ScratchLease;

    int AddSlot();
    // Forgets the walls (gathered again at once), or gives them back with their entry.
    void ResetWalls(int wall);
    void FreeWalls(int& wall);
    // Room for `slots` slots in every array by slot, and no more.
    void ReserveSlots(size_t slots);
    static bool ParamsChanged(const NavMeshAgent& a);
    void EnsureScratch(int threads);
    void BuildGrid();
    CorridorKey KeyOf(size_t i) const;
    template <typename Fn>
    void ForEachAgent(const Fn& fn);
    template <typename Fn>
    void ForEachPlace(const Fn& fn);
    void Sense(size_t place);
    void Steer(int i, Scratch& s);
    void Avoid(int i, Scratch& s);
    void Integrate(int i, float dt);
    // A round of pushing apart of the agent at `place`: from and to hold positions by place,
    // fromStride and toStride floats apart; `to` null writes the agent's own slot in pos_.
    void PushApart(size_t place, const float* from, size_t fromStride, float* to, size_t toStride);
    void MoveOnMesh(int i, Scratch& s);
    // True when moving the corridor to pos would leave it exactly as it stands.
    bool StaysPut(size_t i, const float* pos) const;
    void WriteBackOne(NavMeshAgent& a, float dt);

    Log* log_ = nullptr;
    dtNavMesh* mesh_ = nullptr;
    dtQueryFilter filter_;
    dtObstacleAvoidanceParams avoidParams_[AvoidanceSampler::kQualities];

    // Per slot. A free slot has no owner and is skipped.
    std::vector<NavMeshAgent*> owner_;
    std::vector<Params> params_;
    // 3 floats each. The avoided velocity is read only by the acceleration that follows it, so
    // its room serves the rest of the step: the separation from the neighbours (x, their
    // count, z) from the search to the steering, the positions between rounds of pushing apart.
    std::vector<float> pos_, vel_, dvel_, nvel_;
    std::vector<float> desiredSpeed_;
    std::vector<Target> target_;
    std::vector<Corners> corners_;
    std::vector<Neighbours> neis_;  // by place in the grid
    std::vector<int> wallsOf_;           // index into walls_, -1 for agents that do not steer
    // 1 where the corridor's position was last set by moving it along the mesh (its height is
    // the mesh's there), so an agent that has not moved across the ground need not move again.
    std::vector<uint8_t> settled_;
    std::deque<dtPathCorridor> corridors_;  // never moves its elements: Detour's are not copyable
    std::vector<Walls> walls_;
    WallStore wallStore_;
    std::vector<int> freeSlots_, freeWalls_;
    int live_ = 0;
    // Not emptied by Reset: agents keep their routes over a new mesh until given new paths.
    RouteStore routes_;

    CrowdGrid grid_;

    std::vector<std::unique_ptr<Scratch>> scratch_;
    WorkerPool pool_;       // the stages
    WorkerPool writePool_;  // writing the agents back (another count of threads)
    std::vector<dtPolyRef> joined_;  // scratch for ExtendCorridor
};

}  // namespace ls
