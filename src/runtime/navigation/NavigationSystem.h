#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/navigation/NavMeshBuilder.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class NavMeshAgent;

// The scene's walkable mesh and its crowd of agents.
//
// The mesh is built (BuildNavMesh) from the WalkableSurface boxes of the active objects, tile by
// tile on worker threads; tiles join the mesh in tile order, so the result never depends on
// thread timing.
//
// Each frame, the paths asked for (PathService) are solved on worker threads while the crowd
// steps (CrowdStepper), then handed to the agents' corridors in request order; the agents'
// objects move last. Both only read the mesh while they run side by side.
class NavigationSystem : public SceneSystem {
public:
    struct Settings {
        NavMeshBuilder::Config mesh;  // voxels and the agents the mesh is made for
        int buildThreads = 0;    // 0: every core
        int pathThreads = 0;     // paths and the crowd's step (1: all on the calling thread); 0: every core
        int pathsPerFrame = 256;
        int maxPathWaitFrames = 15;  // a longer queue raises the frame's budget
        int maxPathPolys = 2048; // a longer path is followed in parts
        // How far from a requested point the nearest mesh point may be (each axis).
        Vec3 searchExtents{8.0f, 8.0f, 8.0f};
    };

    NavigationSystem();
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // The scene's system, added the first time anyone asks for it.
    static NavigationSystem& Of(Scene& scene);

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    // (Re)builds the mesh from the scene's walkable surfaces; agents already placed stay where
    // they are and find their paths again. False (and a log line) when nothing could be built.
    bool BuildNavMesh();
    bool hasNavMesh() const;
    // The mesh point nearest p within maxDistance (straight-line distance).
    bool SamplePosition(const Vec3& p, float maxDistance, Vec3& onMesh);

    // ---- figures ----
    double lastBuildMilliseconds() const { return lastBuildMs_; }
    int tileCount() const;
    // Tiles that Recast built in the last build; the others reused an identical tile's polygons.
    int tilesBuilt() const { return tilesBuilt_; }
    size_t agentCount() const;
    size_t pendingPaths() const;
    // The longest an agent has waited for its path since the last ResetPathWait, in game seconds.
    double maxPathWait() const { return maxPathWait_; }
    void ResetPathWait() { maxPathWait_ = 0.0; }
    // What the crowd keeps per agent: its arrays, corridors and walls.
    size_t crowdBytesPerAgent() const;

    // ---- debug view ----
    // Every polygon of the mesh as a fan of vertices; starts[i] is where polygon i begins and
    // starts.back() == vertices.size().
    struct DebugPolygons {
        std::vector<Vec3> vertices;
        std::vector<uint32_t> starts;
    };
    void CollectDebugPolygons(DebugPolygons& out) const;
    // Each agent's way ahead: its position, then the corners of its path, the last one the end.
    void CollectDebugPaths(std::vector<std::vector<Vec3>>& out);

    // ---- frame ----
    void LatePhase(Scene& scene) override;
    void LevelUnloaded(Scene& scene) override;

    // ---- for NavMeshAgent ----
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    bool RequestDestination(NavMeshAgent& agent, const Vec3& p);
    void WarpAgent(NavMeshAgent& agent, const Vec3& p);

private:
    struct Impl;
    bool JoinCrowd(NavMeshAgent& a);
    void LeaveCrowd(NavMeshAgent& a);
    // Gives the agents the paths solved this frame.
    void HandInPaths();

    Settings settings_;
    std::unique_ptr<Impl> impl_;
    Scene* scene_ = nullptr;
    double lastBuildMs_ = 0.0;
    int tilesBuilt_ = 0;
    double maxPathWait_ = 0.0;
};

}  // namespace ls
