#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "command/Unit.h"
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/LayerMask.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameConsole;
class GameController;
class UnitHelicopter;
struct RaycastHit;

// The roster of placeable unit kinds and the player's pointer: selecting a kind on its button,
// placing it with a short tap on the map, removing a placed instance with a tap on it, and the
// two special orders (the helicopter's departure, the detonation of every C4 charge). Also keeps
// the level's live lists of civilians, snipers, soldiers, zombies and armoured vehicles, which
// the units fill and empty themselves.
class UnitController : public Behaviour {
public:
    // Roster positions that the selection rules rely on.
    static constexpr int32_t kHelicopterEntry = 0;
    static constexpr int32_t kC4Entry = 6;
    // A press that moves further than this (screen pixels) is a drag, not a tap.
    static constexpr float kDragThreshold = 10.0f;

    Ref<GameController> gameController;
    Ref<GameConsole> gameConsole;
    int32_t UnitID = -1;
    std::vector<Unit> GameUnits;
    TemplateRef Cross_prefab;
    ObjectRef cursor;
    LayerMask layermaskSelect;
    std::vector<ObjectRef> Humans;
    std::vector<ObjectRef> Snipers;
    std::vector<ObjectRef> Soldiers;
    std::vector<ObjectRef> Zombies;
    std::vector<ObjectRef> Hummers;
    Vec3 touchStartPos{0.0f};
    Vec3 touchEndPos{0.0f};
    bool enablePlacement = false;
    bool enablePlacementUI = false;

    void Awake() override;
    void Update() override;

    void SetUnitButtonState(int32_t unit, bool button_state, bool extra_img_state, float radial_amount,
                            const std::string& text);
    void SetEnablePlacementUI(bool state);
    int32_t GetActiveUnitsCount() const;
    void PlaceUnit(int32_t unit, const RaycastHit& hit);
    void UnitSelect(int32_t ID);
    Routine ExplodeAllC4();

    // What a tap would do, judged by the same tests a release and PlaceUnit make, without doing
    // it: the placement preview colours itself by this, so it can never promise what a tap refuses.
    enum class TapResult {
        Place,              // an instance would be placed
        Remove,             // the placed instance under the pointer would be removed
        Blocked,            // the interface blocks placing
        NoRay,              // the placement ray hits nothing
        RestrictedSurface,  // "LevelBorder", "UI" or "Water" under the pointer
        NoSuchUnit,
        Used,
        NotReady,
        NoSpace,
        RestrictedPlace,
    };
    static const char* TapResultName(TapResult result);
    // PlaceUnit's tests, in its order, for a placement ray's hit.
    TapResult CheckPlacement(int32_t unit, const RaycastHit& hit) const;
    // A release at the pointer's current position with the selected kind; `hit` is the placement
    // ray's result (valid unless NoRay or Blocked).
    TapResult CheckTap(RaycastHit& hit) const;
    // Where a placed instance would stand: the cursor ray's hit at the pointer now. False when
    // that ray hits nothing (the cursor then stays where it was).
    bool CursorPoint(Vec3& point) const;
    // The template a placement of `u` would create now: the second once the match runs (a
    // waypoint or look-at marker), else the first. Null when the roster entry lacks it.
    const TemplateRef* PrefabFor(const Unit& u) const;

private:
    // False when the frame step ends here (a refusal before placing, or a removal).
    bool HandlePointer();
    void RosterStep();
    void RechargeStep(int32_t unit);
    void ShowCross();
    bool CastPointerRay(LayerMask mask, RaycastHit& hit) const;
    // The roster entry and list position of a placed instance that is exactly `target`.
    bool FindPlaced(const GameObject* target, size_t& unit, size_t& index) const;
    size_t TemplateIndex(const Unit& u) const;
    // The helicopter of roster entry 0 while it waits in its zone; null otherwise.
    UnitHelicopter* WaitingHelicopter(const ObjectRef& helicopter) const;
    void Console(const std::string& line);

    void ShowBlocked(int32_t unit) { SetUnitButtonState(unit, false, false, 1.0f, ""); }
    void ShowReady(int32_t unit) { SetUnitButtonState(unit, true, false, 0.0f, ""); }
    void ShowCommand(int32_t unit) { SetUnitButtonState(unit, true, true, 0.0f, ""); }
    void ShowCharging(int32_t unit);
    void ShowCounting(int32_t unit, int32_t remaining) {
        SetUnitButtonState(unit, true, false, 0.0f, std::to_string(remaining));
    }
};

}  // namespace ls
