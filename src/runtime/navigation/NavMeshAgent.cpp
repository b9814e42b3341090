/*
 * Registers the agent's tunable fields and forwards its life cycle and movement requests to the
 * scene's NavigationSystem. Enabling adds the agent there; disabling or destroying it removes it
 * through the stored system_ pointer. No path or motion is computed here.
 */
#include "runtime/navigation/NavMeshAgent.h"

#include "runtime/navigation/NavigationSystem.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(NavMeshAgent) {
    c.Field("speed", &NavMeshAgent::speed_);
    c.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    c.Field("acceleration", &NavMeshAgent::acceleration);
    c.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    c.Field("radius", &NavMeshAgent::radius);
    c.Field("height", &NavMeshAgent::height);
    c.Field("autoRotate", &NavMeshAgent::autoRotate);
    c.Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
}

EnumNameList<ObstacleAvoidanceType> EnumNames(ObstacleAvoidanceType) {
    // Names stand in enumerator order, 0 to 4, so a new enumerator needs its name here and a
    // larger count below.
    static const char* const kNames[] = {"NoObstacleAvoidance", "LowQualityObstacleAvoidance", "MedQualityObstacleAvoidance",
                                         "GoodQualityObstacleAvoidance", "HighQualityObstacleAvoidance"};
    return {kNames, 5};
}

// Copies settings only: system_, crowdIndex_, ticket_ and the route keep their defaults, so a copy
// doesn't pass for the original's crowd member.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Behaviour(other),
      speed_(other.speed_),
      angularSpeed(other.angularSpeed),
      acceleration(other.acceleration),
      stoppingDistance(other.stoppingDistance),
      radius(other.radius),
      height(other.height),
      autoRotate(other.autoRotate),
      obstacleAvoidanceType(other.obstacleAvoidanceType) {}

NavMeshAgent::~NavMeshAgent() {
    // Still null in an agent that never joined a system.
    if (system_) system_->RemoveAgent(*this);
}

void NavMeshAgent::OnEnable() { NavigationSystem::Of(scene()).AddAgent(*this); }

void NavMeshAgent::OnDisable() {
    if (system_) system_->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(const Vec3& p) { return NavigationSystem::Of(scene()).RequestDestination(*this, p); }

void NavMeshAgent::Warp(const Vec3& p) { NavigationSystem::Of(scene()).WarpAgent(*this, p); }

}  // namespace ls
