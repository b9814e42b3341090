/*
 * Each frame asks the unit controller which roster entry is selected and what a tap at the pointer
 * would do, then either hides the three ground sprites or moves this object to the cursor point
 * and paints them. The reach comes from the components on the template the unit would be made
 * from, so a range changed there shows here with no further edit. Show and Hide write the public
 * state fields together with the sprites, and the two must stay in step.
 */
#include "command/PlacementPreview.h"

#include <algorithm>
#include <cmath>

#include "combat/UnitHazard.h"
#include "combat/UnitPolice.h"
#include "combat/UnitSniper.h"
#include "combat/UnitVehicle.h"
#include "command/Unit.h"
#include "match/GameController.h"
#include "population/Spawner.h"
#include "population/UnitTrigger.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/RaycastHit.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"
#include "support/AirSupportUnit.h"
#include "support/Explosion.h"
#include "support/UnitC4.h"
#include "support/UnitHelicopter.h"
#include "support/UnitMine.h"

namespace ls {

LS_CLASS(PlacementPreview) {
    c.Field("unitController", &PlacementPreview::unitController);
    c.Field("footprint", &PlacementPreview::footprint);
    c.Field("reach", &PlacementPreview::reach);
    c.Field("area", &PlacementPreview::area);
    c.Field("colorPlace", &PlacementPreview::colorPlace);
    c.Field("colorRefused", &PlacementPreview::colorRefused);
    c.Field("colorRemove", &PlacementPreview::colorRemove);
    c.Field("reachAlpha", &PlacementPreview::reachAlpha);
    c.Field("minFootprint", &PlacementPreview::minFootprint);
    c.Field("shown", &PlacementPreview::shown);
    c.Field("UnitID", &PlacementPreview::UnitID);
    c.Field("result", &PlacementPreview::result);
    c.Field("reachShape", &PlacementPreview::reachShape);
    c.Field("footprintRadius", &PlacementPreview::footprintRadius);
    c.Field("reachRadius", &PlacementPreview::reachRadius);
    c.Field("areaSize", &PlacementPreview::areaSize);
}

namespace {

// Just above the ground, the footprint over the reach over the area, so they never flicker.
constexpr float kLiftFootprint = 0.06f;
constexpr float kLiftReach = 0.05f;
constexpr float kLiftArea = 0.04f;

// Gives 0 for an empty template or one without an Explosion; an air strike's square then covers
// the bare spread.
float KillRadius(const TemplateRef& explosion) {
    const GameObject* root = explosion ? explosion.ptr->root() : nullptr;
    const Explosion* e = root ? root->GetComponent<Explosion>() : nullptr;
    // The larger of the random radii: anything inside it may die.
    return e ? std::max(e->KillRadiusMin, e->KillRadiusMax) : 0.0f;
}

// The ground extent of a box collider on `o` after its object's own rotation and `scale`:
// x across, y along forward, z the centre's offset ahead.
Vec3 GroundExtent(const GameObject& o, const BoxCollider& box, const Vec3& scale) {
    // Each edge is rotated on its own and the absolute parts are summed, which gives the
    // axis-aligned bounds of the turned box: 4 across and 2 along, turned 90 degrees about y,
    // comes out as 2 across and 4 along. Rotation and position are local, so the result is in the
    // space of the object's parent.
    const Quat r = o.localRotation();
    const Vec3 ex = math::Rotate(r, Vec3(box.size.x * scale.x, 0, 0));
    const Vec3 ey = math::Rotate(r, Vec3(0, box.size.y * scale.y, 0));
    const Vec3 ez = math::Rotate(r, Vec3(0, 0, box.size.z * scale.z));
    const Vec3 c = math::Rotate(r, box.center * scale) + o.localPosition();
    return Vec3(std::fabs(ex.x) + std::fabs(ey.x) + std::fabs(ez.x), std::fabs(ex.z) + std::fabs(ey.z) + std::fabs(ez.z), c.z);
}

// The box collider of the unit's sensing volume (a child carrying a UnitTrigger), if it is a box.
const BoxCollider* SensingBox(const GameObject& root, const GameObject*& owner) {
    // Looks at direct children only and passes over a UnitTrigger that has no box. `owner` is
    // written only when a box is found, so read it only after a non-null return.
    for (const GameObject* child : root.children()) {
        if (!child->GetComponent<UnitTrigger>()) continue;
        if (const BoxCollider* box = child->GetComponent<BoxCollider>()) {
            owner = child;
            return box;
        }
    }
    return nullptr;
}

}  // namespace

// Tests the template's components in a fixed order and stops at the first match, so a template
// with several of them is described by the earliest test alone. With no match the shape stays None
// and no reach is drawn.
PlacementPreview::Reach PlacementPreview::ReachOf(const TemplateRef& prefab, float height) {
    Reach r;
    const GameObject* root = prefab ? prefab.ptr->root() : nullptr;
    if (!root) return r;
    // `size` is the full width of the sprite, hence the diameter: a range of 10 gives a 20 by 20
    // sprite.
    auto circle = [&](float radius) {
        r.shape = Shape::Circle;
        r.radius = radius;
        r.size = Vec2(2.0f * radius);
        return r;
    };
    if (const auto* p = root->GetComponent<UnitPolice>()) return circle(p->shoot_range);
    if (const auto* h = root->GetComponent<UnitHazard>()) return circle(h->shoot_range);
    if (const auto* heli = root->GetComponent<UnitHelicopter>()) return circle(heli->HeliEvacDistanse);
    if (const auto* mine = root->GetComponent<UnitMine>()) return circle(KillRadius(mine->ExplosionPrefab));
    if (const auto* c4 = root->GetComponent<UnitC4>()) return circle(KillRadius(c4->ExplosionPrefab));
    // A drop point: its members' reach, around the point they are let out at.
    if (const auto* spawner = root->GetComponent<Spawner>()) return ReachOf(spawner->SpawnerPrefab, height);
    if (const auto* air = root->GetComponent<AirSupportUnit>()) {
        // Shells land anywhere in the square of the spread and kill around where they land.
        const float half = air->spawnRadius + KillRadius(air->explosionPrefab);
        // A spread of 8 with a kill radius of 3 makes `half` 11 and the square 22 by 22.
        r.shape = Shape::Box;
        r.size = Vec2(2.0f * half);
        r.radius = half;
        return r;
    }
    if (const auto* sniper = root->GetComponent<UnitSniper>()) {
        const GameObject* trigger = sniper->trigger.get();
        const BoxCollider* box = trigger ? trigger->GetComponent<BoxCollider>() : nullptr;
        if (!box) return r;
        // The sniper scales its sensing volume by the height it stands at (UnitSniper::PlaceSensing).
        const float across = height + UnitSniper::kSectorBase;
        // Only x and y grow with the height; z keeps a fixed thickness. The trigger's own
        // localScale is left out because this scale takes its place.
        const Vec3 e = GroundExtent(*trigger, *box, Vec3(across, across, UnitSniper::kSectorThickness));
        r.shape = Shape::Sector;
        r.size = Vec2(e.x, e.y);
        r.radius = e.y;
        r.ahead = e.z;
        r.atFixedHeight = true;
        r.height = UnitSniper::kSectorHeight;
        return r;
    }
    if (root->GetComponent<UnitVehicle>()) {
        const GameObject* owner = nullptr;
        const BoxCollider* box = SensingBox(*root, owner);
        if (!box) return r;
        // The vehicle's box does not depend on `height`, so the child's stored scale is used as it
        // is.
        const Vec3 e = GroundExtent(*owner, *box, owner->localScale());
        r.shape = Shape::Box;
        r.size = Vec2(e.x, e.y);
        // Half the length here, while a sector's radius is its whole length; allow for this when
        // comparing radii across shapes.
        r.radius = 0.5f * e.y;
        r.ahead = e.z;
        return r;
    }
    return r;
}

const char* PlacementPreview::ShapeName(Shape shape) {
    switch (shape) {
        case Shape::None: return "";
        case Shape::Circle: return "circle";
        case Shape::Sector: return "sector";
        case Shape::Box: return "box";
    }
    return "";
}

// Hiding at once keeps the pieces from staying as the level stored them until the first Update.
void PlacementPreview::Start() {
    if (!unitController) unitController = scene().FindFirst<UnitController>(true);
    Hide();
}

// The checks run from selection to interface to world, and each failure hides and returns. Show is
// therefore reached only with an enabled entry, a pointer off the interface and a valid cursor
// point.
void PlacementPreview::Update() {
    const UnitController* units = unitController.get();
    const int32_t id = units ? units->UnitID : -1;
    if (!units || id < 0 || static_cast<size_t>(id) >= units->GameUnits.size() ||
        !units->GameUnits[static_cast<size_t>(id)].Unit_enabled) {
        Hide();
        return;
    }
    // Over the roster bar or a panel a tap belongs to the interface, and the preview would sit
    // on whatever lies behind the button.
    if (UiSystem::Of(scene()).IsPointerOverUI()) {
        Hide();
        return;
    }
    RaycastHit hit;
    const UnitController::TapResult verdict = units->CheckTap(hit);
    Vec3 at;
    // CursorPoint is asked only when the verdict is not Blocked, and `at` is used only if it
    // returned true.
    if (verdict == UnitController::TapResult::Blocked || !units->CursorPoint(at)) {
        Hide();
        return;
    }
    UnitID = id;
    Show(units->GameUnits[static_cast<size_t>(id)], verdict, at);
}

// Clears the state fields along with the sprites, so a reader never sees the last unit's values
// while nothing is drawn. It can run every frame: pieces that are already inactive are left alone.
void PlacementPreview::Hide() {
    shown = false;
    UnitID = -1;
    result.clear();
    reachShape.clear();
    footprintRadius = reachRadius = 0.0f;
    areaSize = Vec2(0.0f);
    for (const ObjectRef* piece : {&footprint, &reach, &area})
        if (GameObject* o = piece->get(); o && o->activeSelf()) o->SetActive(false);
}

void PlacementPreview::Show(const Unit& unit, UnitController::TapResult verdict, const Vec3& at) {
    // Dereferenced without a test: Update has already found the controller set before it calls
    // Show.
    const UnitController& units = *unitController.get();
    shown = true;
    result = UnitController::TapResultName(verdict);
    // Refused is the starting colour, so a verdict other than Place or Remove is painted as
    // refused.
    Vec4 color = colorRefused;
    if (verdict == UnitController::TapResult::Place) color = colorPlace;
    if (verdict == UnitController::TapResult::Remove) color = colorRemove;

    // Placed units appear at the cursor, turned as their template is.
    const TemplateRef* prefab = units.PrefabFor(unit);
    const GameObject* root = prefab && *prefab ? prefab->ptr->root() : nullptr;
    gameObject().SetPosition(at);
    // Paint sets local offsets, so for pieces parented to this object `ahead` runs along the
    // template's own forward.
    gameObject().SetRotation(root ? root->rotation() : math::Identity());

    footprintRadius = unit.Unit_need_space_radius;
    // The minimum applies to the drawing only: a needed radius of 0.2 with a minimum of 0.5 draws
    // a circle 1.0 wide, while `footprintRadius` still reports 0.2.
    const float drawn = std::max(footprintRadius, minFootprint);
    Paint(footprint, true, color, Vec2(2.0f * drawn), 0.0f, kLiftFootprint);

    const Reach r = prefab ? ReachOf(*prefab, at.y) : Reach{};
    reachShape = ShapeName(r.shape);
    reachRadius = r.radius;
    areaSize = r.shape == Shape::Sector || r.shape == Shape::Box ? r.size : Vec2(0.0f);
    const Vec4 faint(color.x, color.y, color.z, color.w * reachAlpha);
    Paint(reach, r.shape == Shape::Circle, faint, r.size, 0.0f, kLiftReach);
    // One object serves both area shapes, so its sprite is picked anew on each call. For None and
    // Circle the choice does not matter, because Paint then hides the piece.
    if (GameObject* a = area.get())
        if (auto* sprite = a->GetComponent<SpriteRenderer>()) sprite->sprite = r.shape == Shape::Sector ? "sector" : "solid";
    Paint(area, r.shape == Shape::Sector || r.shape == Shape::Box, faint, r.size, r.ahead, kLiftArea);
    // Has to follow Paint, which sets the local position: this step keeps the resulting world x
    // and z and replaces only the height.
    if (GameObject* a = area.get(); a && r.atFixedHeight) {
        // Drawn where it covers: from a roof, the streets seen lie far below the sniper's feet.
        const Vec3 p = a->position();
        a->SetPosition(Vec3(p.x, r.height + kLiftArea, p.z));
    }
}

void PlacementPreview::Paint(const ObjectRef& piece, bool visible, const Vec4& color, const Vec2& size, float ahead,
                             float lift) {
    GameObject* o = piece.get();
    if (!o) return;
    if (o->activeSelf() != visible) o->SetActive(visible);
    // A hidden piece keeps its old place, colour and size; they are set again when it is next
    // shown.
    if (!visible) return;
    o->SetLocalPosition(Vec3(0.0f, lift, ahead));
    if (auto* sprite = o->GetComponent<SpriteRenderer>()) {
        sprite->SetColor(color);
        sprite->size = size;
    }
}

}  // namespace ls
