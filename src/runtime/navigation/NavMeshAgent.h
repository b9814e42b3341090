#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/navigation/RouteStore.h"
#include "runtime/render/NamedEnum.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

class NavigationSystem;

// How hard an agent works to steer round the others. "NoObstacleAvoidance" leaves only the
// crowd's pushing apart (a shambling horde needs no more); each step up tries more velocities.
enum class ObstacleAvoidanceType : int32_t {
    NoObstacleAvoidance,
    LowQualityObstacleAvoidance,
    MedQualityObstacleAvoidance,
    GoodQualityObstacleAvoidance,
    HighQualityObstacleAvoidance
};
EnumNameList<ObstacleAvoidanceType> EnumNames(ObstacleAvoidanceType);
template <>
struct FieldTraits<ObstacleAvoidanceType> : NamedEnumTraits<ObstacleAvoidanceType> {};

// Moves its object over the walkable mesh as one of the scene's crowd. The navigation system
// steers and moves every agent once per frame, after the frame's routines, by the scaled frame
// time: time scale 0 means no motion. A disabled agent, or one on an inactive object, leaves the
// crowd: it neither moves nor steers, and rejoins where its object stands when enabled again,
// still heading for its destination.
class NavMeshAgent : public Behaviour {
public:
    // Level data: "speed" (units per second) is read into speed_, as speed() is the accessor.
    float speed_ = 3.5f;
    float angularSpeed = 360.0f; // degrees per second, for autoRotate
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.4f;
    float height = 1.8f;
    bool autoRotate = true;      // turn the object's yaw towards its motion
    // The medium setting is the one tuned for crowds passing in the 2-unit gaps between buildings.
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::MedQualityObstacleAvoidance;

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    void OnEnable() override;
    void OnDisable() override;

    // Heads for p, or for the nearest point of the walkable mesh when p is off it or cannot be
    // reached. False only when there is no mesh anywhere near p.
    bool SetDestination(const Vec3& p);
    Vec3 destination() const { return destination_; }
    void SetSpeed(float s) { speed_ = s; }
    float speed() const { return speed_; }
    // Stopped agents keep their path but stand still.
    bool isStopped() const { return stopped_; }
    void SetStopped(bool stopped) { stopped_ = stopped; }
    // Achieved velocity, world axes, units per second.
    Vec3 velocity() const { return velocity_; }
    // The velocity path following asks for, before avoidance and acceleration.
    Vec3 desiredVelocity() const { return desiredVelocity_; }
    // Along the path, from the agent to the end of its path; infinity while the path is being
    // computed, 0 without a destination.
    float remainingDistance() const { return remainingDistance_; }
    bool hasPath() const { return hasPath_; }
    // True from SetDestination until the path is handed to the crowd.
    bool pathPending() const { return pathPending_; }
    // Puts the agent (and its object) on the mesh at the point nearest p, forgetting its path.
    void Warp(const Vec3& p);

private:
    friend class NavigationSystem;
    friend class PathService;
    friend class CrowdStepper;
    // Laid out widest first, so the component holds no padding (the crowd has thousands).
    NavigationSystem* system_ = nullptr;
    double requestedAt_ = 0.0;    // game time of the pending request
    Vec3 destination_{0.0f};
    uint32_t destinationRef_ = 0; // the mesh polygon destination_ lies in
    Vec3 velocity_{0.0f};
    Vec3 desiredVelocity_{0.0f};
    Vec3 placed_{0.0f};           // where the system last put the object
    float remainingDistance_ = 0.0f;
    int crowdIndex_ = -1;
    uint32_t ticket_ = 0;         // matches the pending path request, 0 when none
    int queued_ = 0;              // requests of this agent in the queue, void ones included
    uint32_t listIndex_ = 0;      // its place in the system's list of agents
    // The crowd is given a path a short stretch at a time (the corners of a long corridor walk
    // every polygon to its end); the polygons still to come wait in the crowd's route store, to be
    // joined on at routeJoin_.
    RouteStore::Span route_;
    uint32_t routeNext_ = 0;
    uint32_t routeJoin_ = 0;
    Vec3 routeEnd_{0.0f};         // where the route ends
    float endMoved_ = 0.0f;       // how far the route's end was moved since it was last searched
    float appliedSpeed_ = -1.0f;  // parameters last given to the crowd
    float appliedAcceleration_ = -1.0f;
    float appliedRadius_ = -1.0f;
    float appliedHeight_ = -1.0f;
    bool stopped_ = false;        // the game's code sets it (SetStopped): a byte of its own
    uint8_t appliedAvoidance_ = static_cast<uint8_t>(ObstacleAvoidanceType::MedQualityObstacleAvoidance);
    // Written only by the navigation system, by one thread at a time for any one agent: bits of
    // one byte, which keeps the component to 208 bytes.
    bool appliedStopped_ : 1 = false;
    bool hasDestination_ : 1 = false;
    bool hasPath_ : 1 = false;
    bool pathPending_ : 1 = false;
    bool placedValid_ : 1 = false;
    bool moreToGo_ : 1 = false;   // the path handed in was cut short; the rest follows later
    bool routeCut_ : 1 = false;   // the route stops short of the destination (a very long path)
};

}  // namespace ls
