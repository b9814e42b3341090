#pragma once
#include <vector>

#include "population/SeesObjects.h"
#include "population/SharedSettings.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class UnitController;

// A zombie: walks after one civilian (or vehicle) at a time and turns every civilian it reaches
// into a new zombie with a blood mark where it stood. It counts nothing itself; whoever kills it
// raises the match counters and sends it "DestroyObject".
class UnitZombie : public Behaviour, public SeesObjects {
public:
    // What every zombie of a template has alike, held once for all of them (see SharedSettings).
    struct Settings {
        float ZombieAttackRadius = 0.0f;
        TemplateRef SpawnPrefab;
        TemplateRef BloodPrefab;
        std::vector<AssetRef<AudioClip>> _audio_eat_human;
        std::vector<AssetRef<Material>> mat_random_a;
        std::vector<AssetRef<Material>> mat_random_b;
    };

    ObjectRef target;
    SharedSettings<Settings> settings;
    Ref<Animator> animator;
    Ref<MeshRenderer> meshRenderer;
    Ref<NavMeshAgent> agent;
    Ref<UnitController> unitController;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    void SeeNewObject(GameObject* obj) override;
    void DestroyObject();
    void CreateNewZombie();
    void FindTarget();
    void SetTarget(GameObject* obj) {
        target = obj;
        targetHint_ = obj;
    }
    GameObject* GetTarget() const { return target.get(); }

    // How far the target may move before its path is asked for again: this share of the
    // distance to it, and never less than the minimum.
    static constexpr float kReplanShare = 0.1f;
    static constexpr float kReplanMin = 0.05f;

    // The physics step of a run of zombies in the scene's order: exactly FixedUpdate on each one
    // that is active, enabled and not destroyed, with each one's target and own object asked for
    // a few zombies ahead (a horde's targets lie all over the heap, and each step reads them).
    // The run ends at the first behaviour of another class; returns the entries it took.
    static size_t FixedUpdateRun(Behaviour* const* run, size_t count);

private:
    // The target, unless it is gone or already on its way out this frame.
    GameObject* LiveTarget() const;
    void InfectAt(const Vec3& position);

    void PrefetchStep() const;

    Vec3 lastAsked_{0.0f};
    bool asked_ = false;
    // Where the target was when it was last chosen: only ever handed to the processor as a
    // read to start early, never followed, so a stale one costs nothing.
    const GameObject* targetHint_ = nullptr;
};

}  // namespace ls
