#pragma once
#include <vector>

#include "population/SeesObjects.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/render/LineDisplay.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;
class UnitController;

// A sniper: never walks, covers a sector in front of it that grows with the height it stands
// at, picks a random zombie among those its sector reported, shows an aiming line for the last
// two thirds of the fixed interval and then kills with every shot. A look-at marker turns it;
// while turning it neither aims nor fires.
class UnitSniper : public Behaviour, public SeesObjects {
public:
    ObjectRef look_at_transform;
    float look_turn_speed = 0.0f;
    ObjectRef target;
    std::vector<ObjectRef> targets;
    ObjectRef rotateTransform;
    ObjectRef RayStartPosition;
    ObjectRef trigger;
    ObjectRef sector;
    Ref<Animator> animator;
    TemplateRef BloodPrefab;
    Ref<LineDisplay> lineRenderer;
    float shoot_speed = 0.0f;
    float shoot_speed_static = 0.0f;
    std::vector<AssetRef<AudioClip>> _audio_shoot;
    Ref<UnitController> unitController;
    Ref<GameController> gameController;

    // The sensing volume and the sector picture sit this high, whatever the sniper stands on.
    static constexpr float kSectorHeight = 0.5f;
    // Their horizontal scale is the sniper's height plus this; the vertical scale stays fixed.
    static constexpr float kSectorBase = 20.0f;
    static constexpr float kSectorThickness = 0.5f;
    // Facing a point means being turned towards it by less than this (degrees).
    static constexpr float kFacingAngle = 5.0f;

    void Start() override;
    void Update() override;

    void SeeNewObject(GameObject* obj) override;
    void LoseObject(GameObject* obj);
    void ClearTargetsList() { targets.clear(); }
    bool SniperDirectionRight(const Vec3& point) const;
    void SetLookAtTransform(GameObject* t) { look_at_transform = t; }
    void SetNewTarget();
    void Shooting();
    void DestroyObject();

private:
    // The target, unless it is gone or already on its way out this frame: a second shot at a
    // zombie that someone else killed this frame would count it twice.
    GameObject* LiveTarget() const;
    void PlaceSensing();
    void Turn(const GameObject& lookAt);
    void Fire(GameObject& t);
    void ShowSector(bool shown);
    void ShowLine(bool shown);
    void Error(const std::string& what);
};

}  // namespace ls
