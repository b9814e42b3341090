#pragma once
#include <cstdint>
#include <vector>

#include "population/SeesObjects.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/MathUtil.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;
class UnitController;
class UnitPolice;

// The armoured vehicle: drives to the vehicle waypoint and stops there, runs over every zombie
// its senses report until it has taken `max_zombies_hit` of them and is wrecked, and carries the
// soldiers that come near it (they keep firing from inside and get out at a soldiers' waypoint or
// when it is wrecked).
class UnitVehicle : public Behaviour, public SeesObjects {
public:
    ObjectRef target;
    ObjectRef destination;
    Ref<Animator> animator;
    Ref<NavMeshAgent> agent;
    Ref<GameController> gameController;
    Ref<UnitController> unitController;
    float turnAmount = 0.0f;
    TemplateRef deadReplacement;
    TemplateRef BloodPrefab;
    std::vector<Ref<UnitPolice>> soldiers;
    int32_t max_zombies_hit = 0;
    int32_t zombies_hit = 0;
    std::vector<AssetRef<AudioClip>> soundOverride;
    std::vector<AssetRef<AudioClip>> soundGetIn;
    std::vector<AssetRef<AudioClip>> soundGetOut;

    // Closer than this to its waypoint the vehicle stands.
    static constexpr float kStopDistance = 2.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SeeNewObject(GameObject* obj) override;
    void LoseObject(GameObject* obj);
    void SoldierGetInVehicle(UnitPolice* soldier);
    void SoldierGetOutOfVehicle(UnitPolice* soldier);
    void PlaySoundGetIn();
    void PlaySoundGetOut();
    void SetDestination(GameObject* dest) { destination = dest; }
    void DestroyObject();

private:
    void Drive();
    void Animate();
    void Play(const std::vector<AssetRef<AudioClip>>& clips);
    void LeaveLiveList();

    Vec3 lastAsked_{0.0f};
    bool asked_ = false;
};

}  // namespace ls
