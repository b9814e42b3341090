#pragma once
#include <cstdint>
#include <vector>

#include "population/SeesObjects.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;
class UnitController;

// The evacuation helicopter. Fifteen seconds after it is placed it sets its zone where it stands:
// civilians within reach are called to it and zombies within reach turn towards it. It then takes
// on board every civilian its sensing volume reports, and leaves when full, when a zombie comes
// near or when the player orders it away; only then do its passengers count as saved. Fifteen
// seconds later it is gone. The cargo variant drops a crate instead and leaves at once.
// The behaviour never moves its object: the flight is the template's animation ("FlyOut").
class UnitHelicopter : public Behaviour, public SeesObjects {
public:
    static constexpr int32_t kApproaching = 0;
    static constexpr int32_t kLanded = 1;
    static constexpr int32_t kLeaving = 2;
    // Game seconds from creation to the zone, and from the departure to the removal.
    static constexpr float kZoneDelay = 15.0f;
    static constexpr float kRemovalDelay = 15.0f;
    // Volume change per second of the rotor sound while flying in and while flying out.
    static constexpr float kFadeInRate = 0.03f;
    static constexpr float kFadeOutRate = 0.015f;

    int32_t HeliCargoHumans = 0;
    int32_t HeliCargoHumansMax = 0;
    float HeliEvacDistanse = 0.0f;
    bool evacuation = false;
    Ref<AudioSource> audioSource;
    std::vector<AssetRef<AudioClip>> audioStart;
    AssetRef<AudioClip> audioAddHuman;
    std::vector<AssetRef<AudioClip>> audioZombies;
    std::vector<AssetRef<AudioClip>> audioBeginEvacuation;
    bool cargo_heli = false;
    TemplateRef Cargo_prefab;
    Ref<Animator> animator;
    Ref<ParticleEffect> SphereRadius;
    ObjectRef LandSign;
    ObjectRef LandSignDanger;
    float audioVolume = 0.0f;
    int32_t heliState = kApproaching;
    Ref<UnitController> unitController;
    Ref<GameController> gameController;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetEvacZone();
    void SeeNewObject(GameObject* obj) override;
    void EndEvac();
    void DestroyHelicopter();

private:
    // One clip of a list by a random index; nothing for an empty list (a template fault, logged).
    void PlayOneOf(const std::vector<AssetRef<AudioClip>>& clips, const char* field);
    void Error(const std::string& what) const;
};

}  // namespace ls
