#pragma once
#include <DetourCrowd.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/navigation/PathService.h"
#include "runtime/physics/WorkerPool.h"

namespace ls {

class Log;
class NavMeshAgent;

// Steers and moves the agents. DetourCrowd's update is single-threaded and grows faster than
// its agents, so the map is cut into strips along x, each its own crowd, stepped on its own
// thread. Agents near a strip's edge are copied into the neighbouring strips as ghosts for that
// step, so agents on both sides see and avoid each other. The number of strips depends on the
// map alone, never on the threads, so the crowd walks the same way on any machine.
class CrowdStepper {
public:
    // The crowd is handed a path this many polygons at a time: it finds the corners of its whole
    // corridor every frame, and down a long straight street that walks every polygon to the end
    // (with thousands of agents, most of the crowd's step). Two polygons ahead are always enough
    // for the next corner, and a corridor of 2 to 6 costs about a third less than one of 3 to 11.
    static constexpr int kSlicePolys = 4;
    // The next stretch is joined on when this few polygons are left.
    static constexpr int kNextLegPolys = 2;

    CrowdStepper();
    ~CrowdStepper();
    CrowdStepper(const CrowdStepper&) = delete;
    CrowdStepper& operator=(const CrowdStepper&) = delete;

    // Strips over [minX, minX + width) for a new mesh; every crowd is dropped (agents must join
    // again). A null mesh leaves no strips.
    void Reset(dtNavMesh* mesh, float minX, float width, float stripWidth, float maxAgentRadius,
               const dtQueryFilter& filter);
    bool empty() const { return regions_.empty(); }
    // Where a crowd that cannot be made is reported.
    void SetLog(Log* log) { log_ = log; }

    // The agent's state in its strip's crowd; the agent must be in the crowd.
    const dtCrowdAgent* AgentOf(const NavMeshAgent& a) const;
    dtCrowdAgent* EditableAgentOf(const NavMeshAgent& a);

    // Puts the agent into the crowd of the strip holding `at` (a point on the mesh).
    bool Join(NavMeshAgent& a, const Vec3& at);
    void Leave(NavMeshAgent& a);
    // Gives the crowd the agent's speed, size and avoidance when they changed (or always).
    void ApplyParams(NavMeshAgent& a, bool force);

    // Starts the agent on a solved path (the first stretch of it; the rest is kept for later).
    void HandIn(PathService::Solved& s, dtNavMeshQuery& query, const dtQueryFilter& filter);
    // Joins the next stretch of the agent's stored route onto its corridor; false when there is none.
    bool ExtendCorridor(NavMeshAgent& a, dtNavMeshQuery& query);

    // One step of every strip's crowd, on up to `threads` threads, ghosts and all; then agents
    // that walked well into another strip move to its crowd.
    void Step(float dt, const std::vector<NavMeshAgent*>& agents, int threads);
    // Puts the objects where the crowd moved their agents, turns them and measures what is left
    // of their paths, on up to `threads` threads.
    void WriteBack(const std::vector<NavMeshAgent*>& agents, float dt, int threads);

private:
    struct CrowdDeleter {
        void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
    };
    struct Region {
        std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
        int capacity = 0;
        int members = 0;
        std::vector<NavMeshAgent*> slots;  // crowd index -> agent
        std::vector<size_t> ghostsIn;      // this step's ghosts, as indices into `ghosts_`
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

    int RegionOf(float x) const;
    dtCrowd* CrowdOf(const NavMeshAgent& a) const;
    void EnsureCrowd(int region, int needed);
    void WriteBackOne(NavMeshAgent& a, float dt);
    // Adds a copy of an agent (corridor and all) to another crowd; its index there, or -1.
    static int CopyAgent(const dtCrowdAgent& agent, dtCrowd& into);

    Log* log_ = nullptr;
    dtNavMesh* mesh_ = nullptr;
    dtQueryFilter filter_;
    float maxAgentRadius_ = 1.5f;
    std::vector<Region> regions_;
    float regionMinX_ = 0.0f, regionWidth_ = 1.0f;
    std::vector<Ghost> ghosts_;
    WorkerPool pool_;       // the strips
    WorkerPool writePool_;  // writing the agents back (another count of threads)
    std::vector<dtPolyRef> joined_;  // scratch for ExtendCorridor
};

}  // namespace ls
