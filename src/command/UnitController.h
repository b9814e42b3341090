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

private:
    // False when the frame step ends here (a refusal before placing, or a removal).
    bool HandlePointer();
    void RosterStep();
    void RechargeStep(int32_t unit);
    void ShowCross();
    bool CastPointerRay(LayerMask mask, RaycastHit& hit) const;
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
