/*
 * Turns pointer presses into placing and removing units, and keeps the roster buttons in step with
 * the match. UnitSelect stores the chosen kind in UnitID; Update handles the pointer first and the
 * roster second, so a Unit_ready flag cleared by a placement is seen by RosterStep in the same
 * frame. CheckPlacement holds the tests that PlaceUnit shares with CheckTap, the query that
 * changes nothing. Unit_object_list, Unit_ready and Unit_is_used join the two halves: placing
 * changes the first two, and RosterStep turns them into limits, countdowns and button states.
 */
#include "command/UnitController.h"

#include <algorithm>

#include "match/GameConsole.h"
#include "match/GameController.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "support/UnitHelicopter.h"

namespace ls {

LS_CLASS(UnitController) {
    c.Field("gameController", &UnitController::gameController);
    c.Field("gameConsole", &UnitController::gameConsole);
    c.Field("UnitID", &UnitController::UnitID);
    c.Field("GameUnits", &UnitController::GameUnits);
    c.Field("Cross_prefab", &UnitController::Cross_prefab);
    c.Field("cursor", &UnitController::cursor);
    c.Field("layermaskSelect", &UnitController::layermaskSelect);
    c.Field("Humans", &UnitController::Humans);
    c.Field("Snipers", &UnitController::Snipers);
    c.Field("Soldiers", &UnitController::Soldiers);
    c.Field("Zombies", &UnitController::Zombies);
    c.Field("Hummers", &UnitController::Hummers);
    c.Field("touchStartPos", &UnitController::touchStartPos);
    c.Field("touchEndPos", &UnitController::touchEndPos);
    c.Field("enablePlacement", &UnitController::enablePlacement);
    c.Field("enablePlacementUI", &UnitController::enablePlacementUI);
    c.Method<&UnitController::SetEnablePlacementUI>("SetEnablePlacementUI");
    c.Method<&UnitController::UnitSelect>("UnitSelect");
}

namespace {

// One forward pass by index that drops entries whose objects are gone. The index moves on after
// a removal too, so an entry right after a removed one waits for the next frame's pass.
void Purge(std::vector<ObjectRef>& list) {
    // For [gone, gone, live] the pass removes the first entry and steps past the second, so
    // readers of a list still test get() for null.
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// These tags refuse a tap for every kind, whatever its own Unit_restricted_tags say.
bool IsRestrictedSurface(const GameObject& o) {
    return o.CompareTag("LevelBorder") || o.CompareTag("UI") || o.CompareTag("Water");
}

GameObject* HitObject(const RaycastHit& hit) { return hit.gameObject; }

}  // namespace

void UnitController::Awake() {
    // No kind is selected at the start, whatever was loaded; CheckPlacement answers NoSuchUnit for
    // -1 until UnitSelect runs.
    UnitID = -1;
    for (Unit& u : GameUnits)
        if (Image* select = u.Unit_select.get()) select->SetEnabled(false);
    gameController = GetComponent<GameController>();
    SettingsStore* store = scene().store();
    for (size_t i = 0; i < GameUnits.size(); ++i) {
        Unit& u = GameUnits[i];
        // The full time must be copied before the countdown is touched: a loaded 30 makes
        // Unit_time_reset 30, and only then may a kind that is ready on start have its countdown
        // zeroed below.
        u.Unit_time_reset = u.Unit_time_reset_current;
        const std::string key = "unit_UnitEnable" + std::to_string(i);
        // A stored choice overrides the level's flag, and a missing key leaves that flag alone.
        // The key carries the roster position, so reordering GameUnits would attach stored choices
        // to other kinds.
        if (store && store->HasKey(key)) u.Unit_enabled = store->GetInt(key) != 0;
        if (Button* button = u.Unit_button.get()) button->gameObject().SetActive(u.Unit_enabled);
        if (u.Unit_ready_on_start) {
            u.Unit_time_reset_current = 0.0f;
            u.Unit_ready = true;
        }
    }
}

void UnitController::Update() {
    Purge(Humans);
    Purge(Snipers);
    Purge(Soldiers);
    Purge(Zombies);
    // A release that is refused early or removes a unit ends the frame here, so no button changes
    // and no countdown advances until the next one.
    if (!HandlePointer()) return;
    RosterStep();
}

// ---- pointer, placement and removal ----

bool UnitController::CastPointerRay(LayerMask mask, RaycastHit& hit) const {
    Camera* camera = Camera::Main(scene());
    if (!camera) return false;
    const Ray ray = camera->ScreenPointToRay(scene().input().mousePosition());
    return PhysicsWorld::Of(scene()).Raycast(ray, PhysicsWorld::kNoLimit, mask, hit);
}

bool UnitController::HandlePointer() {
    const Input& input = scene().input();
    const Vec2 pointer = input.mousePosition();

    // The cursor moves before a release is handled because PlaceUnit puts the instance at the
    // cursor, not at the selection ray's hit.
    RaycastHit cursorHit;
    if (CastPointerRay(LayerMask::DefaultRaycast(), cursorHit))
        if (GameObject* c = cursor.get()) c->SetPosition(cursorHit.point);

    if (input.GetMouseButtonDown()) {
        touchStartPos = Vec3(pointer, 0.0f);
        touchEndPos = touchStartPos;
        // Each press starts as a possible tap again; without this, one drag would refuse all later
        // taps.
        enablePlacement = true;
        Console("TouchDown");
    }
    // Exactly 10 pixels still counts as a tap: from (100, 100) to (106, 108) the distance is 10
    // and placement stays enabled, while (107, 108) is about 10.6 away and makes it a drag.
    if (input.GetMouseButton()) {
        touchEndPos = Vec3(pointer, 0.0f);
        // Once a drag, always a drag: coming back to the start does not make it a tap again.
        if (glm::distance(Vec2(touchStartPos), pointer) > kDragThreshold) enablePlacement = false;
        Console("TouchHold");
    }
    if (!input.GetMouseButtonUp()) return true;

    Console("TouchUp");
    if (!enablePlacement) {
        Console("error - enablePlacement = false");
        return false;
    }
    if (!enablePlacementUI) {
        Console("error - enablePlacementUI = false");
        return false;
    }
    RaycastHit hit;
    // Unlike the refusals around it, a miss returns true, so the roster step still runs this
    // frame.
    if (!CastPointerRay(layermaskSelect, hit)) {
        Console("error - camera ray error");
        return true;
    }
    GameObject* target = HitObject(hit);
    size_t unit = 0, index = 0;
    // Removal comes before the placement rules, so a tap on a placed instance takes it away even
    // when the selected kind is used or not ready.
    if (FindPlaced(target, unit, index)) {
        Unit& u = GameUnits[unit];
        // Dropping the entry frees its place under Unit_max_value, which RosterStep notices on its
        // next run.
        u.Unit_object_list.erase(u.Unit_object_list.begin() + static_cast<std::ptrdiff_t>(index));
        Console("remove unit " + u.Unit_name);
        scene().Destroy(target);
        return false;
    }
    if (target && IsRestrictedSurface(*target)) {
        Console("error - restricted tag " + target->tag());
        return false;
    }
    PlaceUnit(UnitID, hit);
    return true;
}

bool UnitController::FindPlaced(const GameObject* target, size_t& unit, size_t& index) const {
    if (!target) return false;
    // Only a placed instance itself counts: a hit on one of its children removes nothing.
    for (size_t i = 0; i < GameUnits.size(); ++i) {
        const std::vector<ObjectRef>& list = GameUnits[i].Unit_object_list;
        for (size_t j = 0; j < list.size(); ++j) {
            if (list[j] == target) {
                unit = i, index = j;
                return true;
            }
        }
    }
    return false;
}

UnitController::TapResult UnitController::CheckPlacement(int32_t unit, const RaycastHit& hit) const {
    if (unit < 0 || static_cast<size_t>(unit) >= GameUnits.size()) return TapResult::NoSuchUnit;
    const Unit& u = GameUnits[static_cast<size_t>(unit)];
    if (u.Unit_is_used) return TapResult::Used;
    if (!u.Unit_ready) return TapResult::NotReady;
    std::vector<Collider*> nearby;
    // The free space is measured around the selection ray's hit, and one query serves all the tags
    // below.
    PhysicsWorld::Of(scene()).OverlapSphere(hit.point, u.Unit_need_space_radius, LayerMask::Everything(), nearby);
    const GameObject* target = HitObject(hit);
    // Nearness is tested before the direct hit, so a struck object whose collider also lies in the
    // sphere answers NoSpace, not RestrictedPlace. An empty tag list refuses nothing.
    for (const std::string& tag : u.Unit_restricted_tags) {
        // Border colliders stand all along the map's edge; they may only refuse a direct hit.
        if (tag != "LevelBorder") {
            const bool crowded = std::any_of(nearby.begin(), nearby.end(), [&](const Collider* c) {
                return c && c->gameObject().CompareTag(tag);
            });
            if (crowded) return TapResult::NoSpace;
        }
        if (target && target->CompareTag(tag)) return TapResult::RestrictedPlace;
    }
    return TapResult::Place;
}

// Follows the release branch of HandlePointer in the same order but leaves out the drag test. A
// change of order there has to be made here too, or the preview would disagree with the tap.
UnitController::TapResult UnitController::CheckTap(RaycastHit& hit) const {
    if (!enablePlacementUI) return TapResult::Blocked;
    if (!CastPointerRay(layermaskSelect, hit)) return TapResult::NoRay;
    const GameObject* target = HitObject(hit);
    size_t unit = 0, index = 0;
    if (FindPlaced(target, unit, index)) return TapResult::Remove;
    if (target && IsRestrictedSurface(*target)) return TapResult::RestrictedSurface;
    return CheckPlacement(UnitID, hit);
}

bool UnitController::CursorPoint(Vec3& point) const {
    RaycastHit hit;
    // Uses the same mask as the ray that moves the cursor, so the point agrees with where
    // PlaceUnit puts an instance while a cursor exists.
    if (!CastPointerRay(LayerMask::DefaultRaycast(), hit)) return false;
    point = hit.point;
    return true;
}

size_t UnitController::TemplateIndex(const Unit& u) const {
    const bool started = gameController && gameController->GameStarted;
    // A kind with a single template keeps index 0 after the start; with two or more it switches to
    // 1. A missing gameController counts as not started.
    return (u.Unit_prefab.size() >= 2 && started) ? 1 : 0;
}

const TemplateRef* UnitController::PrefabFor(const Unit& u) const {
    const size_t which = TemplateIndex(u);
    // An empty Unit_prefab fails the size test (0 < 0) and an empty reference fails the second;
    // both give null, which PlaceUnit logs.
    return which < u.Unit_prefab.size() && u.Unit_prefab[which] ? &u.Unit_prefab[which] : nullptr;
}

const char* UnitController::TapResultName(TapResult result) {
    switch (result) {
        case TapResult::Place: return "Place";
        case TapResult::Remove: return "Remove";
        case TapResult::Blocked: return "Blocked";
        case TapResult::NoRay: return "NoRay";
        case TapResult::RestrictedSurface: return "RestrictedSurface";
        case TapResult::NoSuchUnit: return "NoSuchUnit";
        case TapResult::Used: return "Used";
        case TapResult::NotReady: return "NotReady";
        case TapResult::NoSpace: return "NoSpace";
        case TapResult::RestrictedPlace: return "RestrictedPlace";
    }
    return "";
}

void UnitController::PlaceUnit(int32_t unit, const RaycastHit& hit) {
    // Of the refusals only NoSpace also shows the cross. Place is the one answer from
    // CheckPlacement that reaches the default case.
    switch (CheckPlacement(unit, hit)) {
        case TapResult::NoSuchUnit: Console("error - no such unit id"); return;
        case TapResult::Used: Console("error - unit is used"); return;
        case TapResult::NotReady: Console("error - unit is not ready"); return;
        case TapResult::NoSpace:
            ShowCross();
            Console("error - no space for unit");
            return;
        case TapResult::RestrictedPlace: Console("error - unit restricted place"); return;
        default: break;
    }
    Unit& u = GameUnits[static_cast<size_t>(unit)];
    const TemplateRef* chosen = PrefabFor(u);
    const size_t which = TemplateIndex(u);
    if (!chosen) {
        scene().log().Error("UnitController: roster entry \"" + u.Unit_name + "\" has no template " +
                            std::to_string(which) + " in Unit_prefab");
        return;
    }
    const TemplateRef& prefab = *chosen;
    const GameObject* c = cursor.get();
    const Vec3 at = c ? c->position() : hit.point;
    GameObject* instance = scene().Instantiate(prefab, at, prefab.ptr->root()->rotation());
    // Only instances of the first template enter the list that the limits count and FindPlaced
    // searches. A marker made from the second can neither be tapped away nor use up a place.
    if (which == 0 && instance) u.Unit_object_list.push_back(instance->ref());
    // Lets the countdown run for kinds handled by RechargeStep. Soldier, Hummer and Snipers get
    // the flag back from RosterStep before the match, so only their limit holds them.
    u.Unit_ready = false;
    Console("placed unit " + u.Unit_name);
}

void UnitController::ShowCross() {
    if (!Cross_prefab) return;
    const GameObject* c = cursor.get();
    const Vec3 at = (c ? c->position() : Vec3(0.0f)) + Vec3(0.0f, 0.5f, 0.0f);
    scene().Instantiate(Cross_prefab, at, Cross_prefab.ptr->root()->rotation());
}

void UnitController::UnitSelect(int32_t ID) {
    // Stored even when it names no entry, so later taps are refused as NoSuchUnit instead of
    // placing the previous kind.
    UnitID = ID;
    for (Unit& u : GameUnits)
        if (Image* select = u.Unit_select.get()) select->SetEnabled(false);
    if (ID < 0 || static_cast<size_t>(ID) >= GameUnits.size()) {
        scene().log().Error("UnitController: UnitSelect(" + std::to_string(ID) + ") names no roster entry");
        return;
    }
    Unit& u = GameUnits[static_cast<size_t>(ID)];
    if (Image* select = u.Unit_select.get()) select->SetEnabled(true);
    Console("unit selected " + u.Unit_name);

    const bool started = gameController && gameController->GameStarted;
    // The two orders below go by roster position while RosterStep goes by Unit_name, so the level
    // data has to keep "C4" at index 6 and "Helicopter" at index 0.
    if (ID == kC4Entry && started && !u.Unit_object_list.empty() && !u.Unit_is_used) {
        StartRoutine(ExplodeAllC4());
        // Nothing clears it again: the charges go off once per level.
        u.Unit_is_used = true;
    }
    if (ID == kHelicopterEntry && !u.Unit_object_list.empty()) {
        if (UnitHelicopter* heli = WaitingHelicopter(u.Unit_object_list.front())) heli->EndEvac();
    }
}

Routine UnitController::ExplodeAllC4() {
    static const NameId kExplode = Names::Intern("Explode");
    for (;;) {
        // The wait comes before each charge, so three charges get their message after about 0.5,
        // 1.0 and 1.5 seconds.
        co_await WaitForSeconds{0.5f};
        if (GameUnits.size() <= static_cast<size_t>(kC4Entry)) co_return;
        // Looked up afresh after every wait, because RosterStep and removal taps can shorten the
        // list while the routine sleeps.
        std::vector<ObjectRef>& charges = GameUnits[static_cast<size_t>(kC4Entry)].Unit_object_list;
        if (charges.empty()) co_return;
        // A charge already gone (blown up by a neighbour) is simply skipped.
        if (GameObject* charge = charges.front().get()) scene().SendMessage(charge, kExplode);
        // Erased whether or not a message was sent; this is what moves the loop on and lets it
        // end.
        charges.erase(charges.begin());
        if (charges.empty()) co_return;
    }
}

UnitHelicopter* UnitController::WaitingHelicopter(const ObjectRef& helicopter) const {
    GameObject* h = helicopter.get();
    UnitHelicopter* heli = h ? h->GetComponent<UnitHelicopter>() : nullptr;
    return heli && heli->evacuation ? heli : nullptr;
}

// ---- roster ----

void UnitController::SetUnitButtonState(int32_t unit, bool button_state, bool extra_img_state, float radial_amount,
                                        const std::string& text) {
    if (unit < 0 || static_cast<size_t>(unit) >= GameUnits.size()) return;
    Unit& u = GameUnits[static_cast<size_t>(unit)];
    if (Button* button = u.Unit_button.get()) button->SetInteractable(button_state);
    if (GameObject* extra = u.Unit_img_extra.get()) extra->SetActive(extra_img_state);
    if (Image* radial = u.Unit_radial.get()) radial->SetFillAmount(radial_amount);
    if (Text* label = u.Unit_text_extra.get()) label->SetText(text);
}

void UnitController::SetEnablePlacementUI(bool state) { enablePlacementUI = state; }

int32_t UnitController::GetActiveUnitsCount() const {
    return static_cast<int32_t>(
        std::count_if(GameUnits.begin(), GameUnits.end(), [](const Unit& u) { return u.Unit_enabled; }));
}

void UnitController::ShowCharging(int32_t unit) {
    const Unit& u = GameUnits[static_cast<size_t>(unit)];
    // A zero full time would divide by zero; such a kind simply shows a full wait.
    const float fill = u.Unit_time_reset > 0.0f ? u.Unit_time_reset_current / u.Unit_time_reset : 1.0f;
    SetUnitButtonState(unit, false, false, std::clamp(fill, 0.0f, 1.0f), "");
}

void UnitController::RechargeStep(int32_t unit) {
    Unit& u = GameUnits[static_cast<size_t>(unit)];
    // A ready kind does not count down; the wait begins once PlaceUnit clears the flag.
    if (u.Unit_ready) return;
    if (u.Unit_time_reset_current > 0.0f) {
        // The pass that crosses zero still shows charging: 0.1 left and a 0.25 second frame give
        // -0.15, and the kind turns ready on the following pass.
        u.Unit_time_reset_current -= time().deltaTime;
        ShowCharging(unit);
        return;
    }
    // Lifts the mark that RosterStep sets while a helicopter is out.
    u.Unit_is_used = false;
    ShowReady(unit);
    u.Unit_ready = true;
    // Refilled now, so that the next placement waits the full time.
    u.Unit_time_reset_current = u.Unit_time_reset;
}

void UnitController::RosterStep() {
    const bool started = gameController && gameController->GameStarted;
    for (size_t index = 0; index < GameUnits.size(); ++index) {
        Unit& u = GameUnits[index];
        // A disabled kind is skipped whole: its list is not purged and its countdown stands still.
        if (!u.Unit_enabled) continue;
        const int32_t i = static_cast<int32_t>(index);
        Purge(u.Unit_object_list);
        const std::string& name = u.Unit_name;
        const int32_t placed = static_cast<int32_t>(u.Unit_object_list.size());

        if (name == "Helicopter") {
            if (!started) {
                ShowBlocked(i);
            } else if (!u.Unit_object_list.empty()) {
                // While a helicopter is in the list its recharge stands still; RechargeStep gets
                // its turn once the list is empty.
                u.Unit_is_used = true;
                if (WaitingHelicopter(u.Unit_object_list.front())) ShowCommand(i);
                else ShowBlocked(i);
            } else {
                RechargeStep(i);
            }
        } else if (name == "Soldier" || name == "Hummer" || name == "Snipers") {
            if (!started) {
                // Before the match there is no recharge, and Unit_is_used carries the limit. With
                // a maximum of 2, the second placement marks the kind used, and removing one
                // clears the mark.
                u.Unit_ready = true;
                if (placed < u.Unit_max_value) {
                    ShowReady(i);
                    u.Unit_is_used = false;
                } else {
                    ShowBlocked(i);
                    u.Unit_is_used = true;
                }
            } else {
                // Once the match runs, the living units decide, not the placed instances. Renewing
                // Unit_ready each frame lets one order follow another without a wait.
                const std::vector<ObjectRef>& live = name == "Soldier" ? Soldiers : name == "Hummer" ? Hummers : Snipers;
                if (!live.empty()) {
                    ShowCommand(i);
                    u.Unit_ready = true;
                    u.Unit_is_used = false;
                } else {
                    ShowBlocked(i);
                }
            }
        } else if (name == "Artillery" || name == "AirStrike") {
            if (!started) ShowBlocked(i);
            else RechargeStep(i);
        } else if (name == "Hazards") {
            if (!started || u.Unit_is_used) {
                ShowBlocked(i);
            } else {
                // One use per level: the frame that sees the squad placed still shows Ready.
                if (!u.Unit_object_list.empty()) u.Unit_is_used = true;
                if (u.Unit_ready) {
                    ShowReady(i);
                } else if (u.Unit_time_reset_current > 0.0f) {
                    u.Unit_time_reset_current -= time().deltaTime;
                    ShowCharging(i);
                } else {
                    // The button changes on the next pass, through the ready branch above. The
                    // countdown is not refilled, as the kind has one use.
                    u.Unit_ready = true;
                }
            }
        } else if (name == "Mines" || (name == "C4" && !started)) {
            // A maximum of 5 with 2 placed shows "3". At zero Unit_ready is no longer renewed, so
            // the false left by PlaceUnit refuses further taps.
            const int32_t remaining = u.Unit_max_value - placed;
            if (!started && remaining > 0) {
                ShowCounting(i, remaining);
                u.Unit_ready = true;
            } else {
                ShowBlocked(i);
            }
        } else if (name == "C4") {
            // Reached only after the start, since the branch above takes C4 before it; the button
            // stays usable while the list holds charges.
            if (!u.Unit_object_list.empty()) ShowCommand(i);
            else ShowBlocked(i);
        }
    }
}

void UnitController::Console(const std::string& line) {
    if (GameConsole* console = gameConsole.get()) console->AddMessage(line);
}

}  // namespace ls
