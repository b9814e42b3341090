#pragma once
#include <cstdint>
#include <vector>

#include "population/SeesObjects.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;

// One member of a hazard squad: hunts the nearest zombie or civilian its sensing volume reports,
// chases it with a small offset, stands and fires once within two thirds of its range and backs
// away from anything nearer than its fall-back distance, firing all the while. Civilians it kills
// count against the player. Nothing commands it and no live list holds it.
class UnitHazard : public Behaviour, public SeesObjects {
public:
    int32_t UnitGroup = 0;
    ObjectRef target;
    Vec3 tagretPositionShift{0.0f};
    std::vector<Ref<UnitHazard>> hazards;
    float shoot_speed = 0.0f;
    float shoot_speed_static = 0.0f;
    float shoot_range = 25.0f;
    Ref<ParticleEffect> particle;
    TemplateRef BloodPrefab;
    float fallBackDistance = 10.0f;
    int32_t accuracy = 0;
    std::vector<AssetRef<AudioClip>> _audio_shoot;
    ObjectRef rotateTransform;
    Vec3 LocalMove{0.0f};
    Vec3 WorldMove{0.0f};
    float forwardAmount = 0.0f;
    float turnAmount = 0.0f;
    Ref<Animator> animator;
    Ref<GameController> gameController;
    Ref<NavMeshAgent> agent;

    // Each component of a new target's offset lies within this of zero.
    static constexpr float kShift = 2.0f;
    // How far a unit backs off: this many times its distance to the target.
    static constexpr float kFallBackFactor = 3.0f;
    // The aim turns by this share of the way per second.
    static constexpr float kAimRate = 4.0f;
    // A destination is asked for again once it has moved this share of the way to it (and at
    // least the minimum): the same walk as asking every frame, without a path search per frame.
    static constexpr float kDriftShare = 0.1f;
    static constexpr float kDriftMin = 0.05f;

    void Start() override;
    void Update() override;

    void SeeNewObject(GameObject* obj) override;
    void SetTarget(GameObject* obj);
    void Shooting();
    void DestroyObject();

private:
    // The target, unless it is gone or already on its way out this frame (killed by someone
    // else, or eaten): shooting it again would count it twice.
    GameObject* LiveTarget() const;
    void Animate(const Vec3& v);
    void Aim(const Vec3& at);
    void Head(const Vec3& destination);
    void Fire(GameObject& t);
    void Error(const std::string& what);

    Vec3 lastAsked_{0.0f};
    bool asked_ = false;
};

}  // namespace ls
