#pragma once
#include <vector>

#include "population/SeesObjects.h"
#include "population/SharedSettings.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/MathUtil.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

class UnitController;

// A civilian: stands still until a zombie comes near, then runs straight away from it while it
// stays within the panic distance. Once the helicopter calls it, it walks to the landing zone
// and waits there, whatever zombies it sees, until it is flown out or killed.
class UnitHuman : public Behaviour, public SeesObjects {
public:
    // What every civilian of a template has alike, held once for all of them (see SharedSettings).
    struct Settings {
        float PanicZombieDistanse = 0.0f;
        std::vector<AssetRef<Material>> mat_random_a;
        std::vector<AssetRef<Material>> mat_random_b;
    };

    ObjectRef target;
    SharedSettings<Settings> settings;
    bool SeeEvacZone = false;
    Vec3 EvacZone{0.0f};
    ObjectRef rotateTransform;
    Ref<Animator> animator;
    Ref<MeshRenderer> meshRenderer;
    Ref<NavMeshAgent> agent;
    Ref<UnitController> unitController;

    void Start() override;
    void Update() override;

    void SeeNewObject(GameObject* obj) override;
    // Called by the helicopter: the point is scattered a little so the crowd does not pile up.
    void SetEvacZone(const Vec3& position);
    void DestroyObject();
    void SetNewEnemy(GameObject* obj) { target = obj; }

    // How far beyond the civilian, in multiples of the zombie's offset, it runs to.
    static constexpr float kFleeFactor = 5.0f;
    static constexpr float kEvacScatter = 2.0f;
    // How far a wanted point may drift before it is asked for again: this share of the way to it,
    // and at least the minimum.
    static constexpr float kDriftShare = 0.1f;
    static constexpr float kDriftMin = 0.25f;

private:
    void Animate();
    void Steer();
    void Head(const Vec3& destination, float drift);

    Vec3 lastAsked_{0.0f};
    bool asked_ = false;
};

}  // namespace ls
