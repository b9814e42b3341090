#pragma once
#include <cstdint>
#include <vector>

#include "population/SeesObjects.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/MathUtil.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;
class UnitController;

// A soldier: holds its ground until the soldiers' waypoint sends it somewhere, aims its upper
// body at the nearest zombie its senses report and fires at a randomised cadence while that
// zombie is within range. It may ride in the armoured vehicle, hidden, and keeps firing from it.
class UnitPolice : public Behaviour, public SeesObjects {
public:
    int32_t UnitGroup = 0;
    Ref<NavMeshAgent> agent;
    ObjectRef target;
    ObjectRef destination;
    Vec3 destinationPosition{0.0f};
    TemplateRef BloodPrefab;
    Ref<ParticleEffect> particle;
    float shoot_speed = 0.0f;
    float shoot_speed_static = 0.0f;
    float shoot_range = 15.0f;
    int32_t accuracy = 0;
    std::vector<AssetRef<AudioClip>> _audio_shoot;
    ObjectRef rotateTransform;
    Vec3 LocalMove{0.0f};
    Vec3 WorldMove{0.0f};
    float forwardAmount = 0.0f;
    float turnAmount = 0.0f;
    Ref<Animator> animator;
    Ref<GameController> gameController;
    Ref<UnitController> unitController;
    bool in_vehicle = false;
    ObjectRef vehicle;

    // Destinations are spread over a square this far either side of the waypoint, and a soldier
    // getting out lands this far either side of the vehicle.
    static constexpr float kSpread = 2.0f;
    static constexpr float kArrived = 1.0f;

    void Start() override;
    void Update() override;

    void SeeNewObject(GameObject* obj) override;
    void SetDestination(GameObject* dest);
    void GetOutOfVehicle();
    void GetInVehicle(GameObject* vehicleObject);
    void Shooting();
    void SetTarget(GameObject* obj) { target = obj; }
    void DestroyObject();

    // The target unless it is gone or already killed this frame by someone else.
    GameObject* LiveTarget() const;

private:
    void Animate();
    void Aim();
    void Move();
    void Ride();
    void Head(const Vec3& point);

    // The agent is given a point only when it differs from the last one: holding ground and
    // walking to a fixed point then cost no path search per frame.
    Vec3 lastAsked_{0.0f};
    bool asked_ = false;
};

}  // namespace ls
