#include "runtime/navigation/PathService.h"

#include <DetourCommon.h>

#include <algorithm>

#include "runtime/navigation/CrowdStepper.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/physics/WorkerPool.h"

namespace ls {

namespace {

// Nodes of each path search; enough for a path across the largest city.
constexpr int kSearchNodes = 16384;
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

// A result's lists serve one path after another, of every length: grown, they double (from a
// room that fits most paths), so the longest path a slot ever held is not paid for again and again.
constexpr size_t kFirstRoom = 64;
// The result slots kept past those of late, and the share of the peak that falls each frame
// (a burst's room goes back within a few seconds).
constexpr size_t kKeptRoom = 64;
constexpr size_t kPeakFall = 64;
void Room(std::vector<dtPolyRef>& v, size_t n) {
    if (v.capacity() < n) v.reserve(std::max({n, 2 * v.capacity(), kFirstRoom}));
}

}  // namespace

PathService::PathService(WorkerPool& pool) : pool_(pool) {
    filter_.setIncludeFlags(0xffff);
    filter_.setExcludeFlags(0);
}

PathService::~PathService() = default;

void PathService::Attach(const dtNavMesh* mesh, float climb) {
    query_.reset();
    idleSearchers_.clear();
    mesh_ = mesh;
    climb_ = climb;
    if (!mesh) return;
    query_.reset(dtAllocNavMeshQuery());
    query_->init(mesh, 2048);
}

std::unique_ptr<PathService::Searcher> PathService::TakeSearcher() {
    {
        std::lock_guard<std::mutex> lock(searchersMutex_);
        if (!idleSearchers_.empty()) {
            std::unique_ptr<Searcher> s = std::move(idleSearchers_.back());
            idleSearchers_.pop_back();
            return s;
        }
    }
    auto s = std::make_unique<Searcher>();
    s->query.reset(dtAllocNavMeshQuery());
    s->query->init(mesh_, kSearchNodes);
    return s;
}

void PathService::ReturnSearcher(std::unique_ptr<Searcher> s) {
    std::lock_guard<std::mutex> lock(searchersMutex_);
    idleSearchers_.push_back(std::move(s));
}

PathService::Solved& PathService::NextSolved() {
    if (taken_ == solved_.size()) solved_.emplace_back();
    Solved& s = solved_[taken_++];
    s.agent = nullptr;
    s.start = 0;
    dtVset(s.startPos, 0, 0, 0);
    s.routeAt = s.routeCount = 0;
    dtVset(s.routeEnd, 0, 0, 0);
    s.endMoved = 0.0f;
    s.goalRef = 0;
    dtVset(s.goalPos, 0, 0, 0);
    s.path.clear();
    dtVset(s.target, 0, 0, 0);
    s.cut = false;
    s.ok = false;
    return s;
}

bool PathService::Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& onMesh) const {
    if (!query_) return false;
    const float pos[3] = {p.x, p.y, p.z};
    float nearest[3];
    ref = 0;
    // Units and their goals stand on the mesh: a small box finds their polygon among a few
    // instead of the dozens a wide one overlaps. Every polygon outside the box is farther
    // than its reach less a step's height (Detour ranks a polygon under the point by the
    // height above it less the climb), so a point found within that is the nearest of all.
    const float reach = kNearReach - climb_;
    if (extents.x >= kNearReach && extents.y >= kNearReach && extents.z >= kNearReach && reach > 0.0f) {
        const float near[3] = {kNearReach, kNearReach, kNearReach};
        if (dtStatusSucceed(query_->findNearestPoly(pos, near, &filter_, &ref, nearest)) && ref &&
            dtVdistSqr(pos, nearest) <= reach * reach) {
            onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
            return true;
        }
        ref = 0;
    }
    const float ext[3] = {extents.x, extents.y, extents.z};
    if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter_, &ref, nearest)) || !ref) return false;
    onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

// ---------------------------------------------------------------- the queue

uint32_t PathService::Enqueue(NavMeshAgent& agent) {
    // 0 is no ticket. A request waits a few frames, so numbers that come round again after four
    // billion requests never meet.
    if (nextTicket_ == 0) nextTicket_ = 1;
    const uint32_t ticket = nextTicket_++;
    requests_.push_back({&agent, ticket});
    ++agent.queued_;
    return ticket;
}

void PathService::Forget(NavMeshAgent& agent) {
    // Most agents go with nothing queued: no need to look through a long queue for them.
    if (agent.queued_ == 0) return;
    agent.queued_ = 0;
    const auto first = requests_.begin() + static_cast<std::ptrdiff_t>(head_);
    requests_.erase(std::remove_if(first, requests_.end(), [&](const Request& r) { return r.agent == &agent; }), requests_.end());
}

void PathService::ClearRequests() {
    for (size_t i = head_; i < requests_.size(); ++i) requests_[i].agent->queued_ = 0;
    requests_.clear();
    head_ = 0;
}

size_t PathService::pending() const {
    size_t n = 0;
    for (size_t i = head_; i < requests_.size(); ++i)
        if (requests_[i].agent->ticket_ == requests_[i].ticket) ++n;
    return n;
}

// ---------------------------------------------------------------- the frame

void PathService::TakeRequests(const CrowdStepper& crowd, int threads, int pathsPerFrame, int maxPathWaitFrames) {
    taken_ = 0;
    followed_.clear();
    // A long queue (thousands of new destinations at once) is worked off within
    // maxPathWaitFrames whatever its length: the budget grows with the queue and stays up
    // until the queue is empty, so the last of a burst waits no longer than the first.
    const size_t frames = static_cast<size_t>(std::max(1, maxPathWaitFrames));
    budget_ = std::max({budget_, static_cast<size_t>(std::max(1, pathsPerFrame)), (queued() + frames - 1) / frames});
    const size_t budget = budget_;
    while (head_ < requests_.size() && taken_ < budget) {
        const Request r = requests_[head_++];
        NavMeshAgent* a = r.agent;
        --a->queued_;
        if (a->ticket_ != r.ticket) continue;
        if (a->crowdIndex_ < 0) {
            // Left the mesh while it waited: there is no path to give it.
            a->ticket_ = 0;
            a->pathPending_ = false;
            a->hasPath_ = false;
            continue;
        }
        const dtPathCorridor& corridor = crowd.CorridorOf(*a);
        const Vec3 at = crowd.PositionOf(*a);
        Solved& s = NextSolved();
        s.agent = a;
        s.start = corridor.getFirstPoly();
        s.startPos[0] = at.x;
        s.startPos[1] = at.y;
        s.startPos[2] = at.z;
        // The destination is the mesh point found when it was asked for, in this polygon.
        s.goalRef = a->destinationRef_;
        s.goalPos[0] = a->destination_.x;
        s.goalPos[1] = a->destination_.y;
        s.goalPos[2] = a->destination_.z;
        // The path followed now, whole, when it is the one last handed in and reaches its end.
        if (a->hasPath_ && !a->routeCut_ && crowd.Following(*a) && corridor.getPathCount() > 0 &&
            corridor.getLastPoly() == a->routeJoin_) {
            s.routeAt = followed_.size();
            followed_.insert(followed_.end(), corridor.getPath(), corridor.getPath() + corridor.getPathCount());
            crowd.routes().Read(a->route_, a->routeNext_, a->route_.size, followed_);
            s.routeCount = followed_.size() - s.routeAt;
            s.routeEnd[0] = a->routeEnd_.x;
            s.routeEnd[1] = a->routeEnd_.y;
            s.routeEnd[2] = a->routeEnd_.z;
            s.endMoved = a->endMoved_;
        }
    }
    // The queue is a vector read from head_ on: emptied or closed up here, it keeps its room, and
    // a frame's requests cost no allocation (a deque took and gave back a block every 32).
    if (head_ == requests_.size()) {
        requests_.clear();
        head_ = 0;
        budget_ = 0;
    } else if (head_ > requests_.size() / 2) {
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    // Every agent of a level asking at once leaves a result slot (with its path) per path of
    // the burst's frames behind: held for good, that was tens of bytes an agent. Once the
    // frames ask for far fewer, the slots beyond what they have held of late go back: only past
    // sixteen times that, down to four times it, so the frames' own ups and downs take nothing
    // from the heap. (The queue keeps its room: a smaller one would be taken anew.)
    peakTaken_ = std::max(taken_, peakTaken_ - peakTaken_ / kPeakFall);
    if (solved_.size() > 16 * peakTaken_ + kKeptRoom) solved_.resize(4 * peakTaken_ + kKeptRoom);
    pool_.SetThreadCount(threads);
}

bool PathService::MoveRouteEnd(dtNavMeshQuery& q, Solved& s) const {
    if (s.routeCount == 0) return false;
    const dtPolyRef* route = RouteOf(s);
    const dtPolyRef last = route[s.routeCount - 1];
    if (last != s.goalRef) {
        const float step = dtVdist(s.routeEnd, s.goalPos);
        if (step > kEndMoveReach || s.endMoved + step > kEndMoveShare * dtVdist(s.startPos, s.goalPos)) return false;
        // A search from the new goal out to a little past the old end; the route is cut at its
        // first polygon the search reached (the goal may have come back along it, or to a street
        // the route passes) and goes on from there by the search's way to the goal.
        dtPolyRef found[kEndMovePolys];
        int n = 0;
        if (dtStatusFailed(q.findPolysAroundCircle(s.goalRef, s.goalPos, step + kEndMoveMargin, &filter_, found, nullptr,
                                                   nullptr, &n, kEndMovePolys)))
            return false;
        size_t cutAt = 0;
        while (cutAt < s.routeCount && !q.isInClosedList(route[cutAt])) ++cutAt;
        if (cutAt == s.routeCount) return false;
        dtPolyRef way[kEndMovePolys];
        int wayCount = 0;
        if (dtStatusFailed(q.getPathFromDijkstraSearch(route[cutAt], way, &wayCount, kEndMovePolys)) || wayCount <= 0 ||
            way[wayCount - 1] != route[cutAt])
            return false;
        Room(s.path, cutAt + static_cast<size_t>(wayCount));
        s.path.assign(route, route + cutAt);
        for (int i = wayCount - 1; i >= 0; --i) s.path.push_back(way[i]);
        s.endMoved += step;
    } else {
        // Still in the end polygon: the corridor is the same whatever the point in it.
        Room(s.path, s.routeCount);
        s.path.assign(route, route + s.routeCount);
    }
    dtVcopy(s.target, s.goalPos);
    s.cut = false;
    s.ok = true;
    return true;
}

void PathService::SolveTaken(int maxPathPolys) {
    const int maxPolys = std::max(CrowdStepper::kSlicePolys * 2, maxPathPolys);
    // A goal near the end of the path already followed moves that end.
    pool_.ParallelFor(taken_, 16, [this](size_t begin, size_t end) {
        std::unique_ptr<Searcher> searcher = TakeSearcher();
        for (size_t i = begin; i < end; ++i) {
            Solved& s = solved_[i];
            if (!s.start) s.goalRef = 0;
            if (!s.goalRef) continue;
            if (!MoveRouteEnd(*searcher->query, s)) s.endMoved = 0.0f;
        }
        ReturnSearcher(std::move(searcher));
    });

    // The others are searched, grouped by goal polygon: a horde sent after one victim mostly
    // stands on the path of its member farthest away, so that one is searched first and the
    // rest of its path serves every member it passes.
    searches_.clear();
    for (size_t i = 0; i < taken_; ++i)
        if (solved_[i].goalRef && !solved_[i].ok) searches_.push_back(i);
    auto away = [&](size_t i) { return dtVdist2DSqr(solved_[i].startPos, solved_[i].goalPos); };
    std::sort(searches_.begin(), searches_.end(), [&](size_t a, size_t b) {
        const Solved& x = solved_[a];
        const Solved& y = solved_[b];
        if (x.goalRef != y.goalRef) return x.goalRef < y.goalRef;
        const float dx = away(a), dy = away(b);
        if (dx != dy) return dx > dy;
        return a < b;
    });
    goalGroups_.clear();
    for (size_t i = 0; i < searches_.size();) {
        size_t j = i + 1;
        while (j < searches_.size() && solved_[searches_[j]].goalRef == solved_[searches_[i]].goalRef) ++j;
        goalGroups_.emplace_back(i, j);
        i = j;
    }
    pool_.ParallelFor(goalGroups_.size(), 1, [this, maxPolys](size_t begin, size_t end) {
        std::unique_ptr<Searcher> searcher = TakeSearcher();
        dtNavMeshQuery* q = searcher->query.get();
        std::vector<dtPolyRef>& path = searcher->path;
        path.resize(static_cast<size_t>(maxPolys));
        for (size_t g = begin; g < end; ++g) {
            const auto [first, last] = goalGroups_[g];
            for (size_t k = first; k < last; ++k) {
                Solved& s = solved_[searches_[k]];
                // On the path of one searched before: the rest of that path from here.
                for (size_t e = first; e < k && s.path.empty(); ++e) {
                    const Solved& o = solved_[searches_[e]];
                    if (!o.ok) continue;
                    const auto at = std::find(o.path.begin(), o.path.end(), s.start);
                    if (at == o.path.end()) continue;
                    Room(s.path, static_cast<size_t>(o.path.end() - at));
                    s.path.assign(at, o.path.end());
                    s.cut = o.cut;
                }
                if (s.path.empty()) {
                    int n = 0;
                    q->findPath(s.start, s.goalRef, s.startPos, s.goalPos, &filter_, path.data(), &n, maxPolys);
                    if (n <= 0) continue;
                    Room(s.path, static_cast<size_t>(n));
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
        ReturnSearcher(std::move(searcher));
    });
}

}  // namespace ls
