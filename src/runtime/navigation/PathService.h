#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

class CrowdStepper;
class NavMeshAgent;
class WorkerPool;

// The mesh's queries and the agents' paths. DetourCrowd's own queue serves a few requests a
// frame; a horde sent after one victim asks for hundreds at once. Requests queue here and every
// frame a share of them (more while a long queue lasts) is solved on the worker threads, each
// thread with its own query object, while the crowd steps; the crowd takes the results after.
// The frame's requests are grouped before the threads share them out, so every path is the same
// on any number of threads.
class PathService {
public:
    // One solved request of this frame.
    struct Solved {
        NavMeshAgent* agent = nullptr;
        dtPolyRef start = 0;
        float startPos[3] = {0, 0, 0};
        // The path the agent follows now, from start to routeEnd (none when it has none that
        // reaches its end): routeCount polygons of the frame's routes from routeAt; and how far
        // that end has already been moved.
        size_t routeAt = 0, routeCount = 0;
        float routeEnd[3] = {0, 0, 0};
        float endMoved = 0.0f;
        dtPolyRef goalRef = 0;
        float goalPos[3] = {0, 0, 0};
        std::vector<dtPolyRef> path;
        float target[3] = {0, 0, 0};
        bool cut = false;
        bool ok = false;
    };

    // The pool is shared with the mesh build; the service only sets its threads for the paths.
    explicit PathService(WorkerPool& pool);
    ~PathService();
    PathService(const PathService&) = delete;
    PathService& operator=(const PathService&) = delete;

    // Queries on a new mesh (nullptr: none). Requests already queued stay queued.
    void Attach(const dtNavMesh* mesh, float climb);

    // The main thread's query; nullptr without a mesh.
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const { return filter_; }

    // The mesh point nearest p within the box of half-size extents, and its polygon.
    bool Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& onMesh) const;

    // ---- the queue ----
    // Queues the agent's request under a new ticket, which the agent keeps; a later request
    // with another ticket makes this one void.
    uint32_t Enqueue(NavMeshAgent& agent);
    // Drops every request of the agent (it is going away).
    void Forget(NavMeshAgent& agent);
    void ClearRequests();
    // Requests whose agent still waits for them.
    size_t pending() const;

    // ---- the frame ----
    // Takes this frame's share of the queue, reading where each agent stands in the crowd.
    void TakeRequests(const CrowdStepper& crowd, int threads, int pathsPerFrame, int maxPathWaitFrames);
    // Solves what was taken (on the pool's threads; any thread may call it).
    void SolveTaken(int maxPathPolys);
    // This frame's results, in request order.
    std::span<Solved> solved() { return {solved_.data(), taken_}; }

private:
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    };
    using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;
    struct Request {
        NavMeshAgent* agent;
        uint32_t ticket;
    };
    // A worker's query object and room for the longest path, kept for the next frames.
    struct Searcher {
        QueryPtr query;
        std::vector<dtPolyRef> path;
    };

    std::unique_ptr<Searcher> TakeSearcher();
    void ReturnSearcher(std::unique_ptr<Searcher> s);
    // The next result of this frame, its buffers kept from earlier frames.
    Solved& NextSolved();
    // The agent's present path with its end moved to the new goal, when a small search round the
    // goal meets it; false when a search from the agent is needed.
    bool MoveRouteEnd(dtNavMeshQuery& q, Solved& s) const;
    const dtPolyRef* RouteOf(const Solved& s) const { return followed_.data() + s.routeAt; }

    WorkerPool& pool_;
    const dtNavMesh* mesh_ = nullptr;
    QueryPtr query_;
    dtQueryFilter filter_;
    float climb_ = 0.0f;  // the mesh's step height
    std::mutex searchersMutex_;
    std::vector<std::unique_ptr<Searcher>> idleSearchers_;  // for the path workers

    std::vector<Request> requests_;  // the queue: from head_ on
    size_t head_ = 0;
    size_t queued() const { return requests_.size() - head_; }
    uint32_t nextTicket_ = 1;
    size_t budget_ = 0;  // paths per frame while a backlog lasts
    // The most results a frame has held of late (falling by a share a frame): the result
    // slots a burst left beyond them go back.
    size_t peakTaken_ = 0;

    std::vector<Solved> solved_;  // the first taken_ are this frame's
    // The paths this frame's agents follow now, one after another: one list for all, kept from
    // frame to frame, is soon long enough for any frame's.
    std::vector<dtPolyRef> followed_;
    size_t taken_ = 0;
    std::vector<size_t> searches_;                       // requests that need a search, by goal
    std::vector<std::pair<size_t, size_t>> goalGroups_;  // ranges of `searches_` with one goal polygon
};

}  // namespace ls
