#pragma once
#include <cstdint>
#include <string>

#include "command/UnitController.h"
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

struct Unit;

// What the selected kind would look like under the pointer: its footprint (the free-space test
// of the placement), its reach (shooting range, kill radius, evacuation radius, a sniper's sector,
// the vehicle's run-over box, an air strike's spread) and a colour that says whether a tap there
// would place it, remove a placed unit, or be refused. The verdict is the unit controller's own,
// so the preview can never promise a placement that a tap refuses.
class PlacementPreview : public Behaviour {
public:
    // How a kind's reach is drawn.
    enum class Shape : int32_t { None, Circle, Sector, Box };
    struct Reach {
        Shape shape = Shape::None;
        // Circle: the radius. Sector and Box: width (across) and length (along the unit's forward).
        float radius = 0.0f;
        Vec2 size{0.0f};
        // Sector and Box: how far ahead of the unit the area's centre lies.
        float ahead = 0.0f;
        // The area lies at this world height whatever the unit stands on (a sniper's sector
        // covers the streets below its roof); otherwise at the unit's feet.
        bool atFixedHeight = false;
        float height = 0.0f;
    };
    // The reach of an instance of `prefab` standing at height `height` (a sniper's sector grows
    // with it), read from the template's own behaviours: nothing is copied into level data.
    static Reach ReachOf(const TemplateRef& prefab, float height);
    static const char* ShapeName(Shape shape);

    Ref<UnitController> unitController;  // found at Start when the level leaves it empty
    ObjectRef footprint;                 // a ground sprite: the free-space circle
    ObjectRef reach;                     // a ground sprite: the reach circle
    ObjectRef area;                      // a ground sprite: the sector ("sector") or box ("solid")
    Vec4 colorPlace{0.3f, 0.95f, 0.4f, 0.8f};
    Vec4 colorRefused{1.0f, 0.25f, 0.2f, 0.8f};
    Vec4 colorRemove{1.0f, 0.75f, 0.15f, 0.8f};
    float reachAlpha = 0.35f;
    float minFootprint = 0.5f;

    // What the preview shows now (read by tests and written to the dump).
    bool shown = false;
    int32_t UnitID = -1;
    std::string result;
    std::string reachShape;
    float footprintRadius = 0.0f;
    float reachRadius = 0.0f;
    Vec2 areaSize{0.0f};

    void Start() override;
    void Update() override;

private:
    void Hide();
    void Show(const Unit& unit, UnitController::TapResult verdict, const Vec3& at);
    void Paint(const ObjectRef& piece, bool visible, const Vec4& color, const Vec2& size, float ahead, float lift);
};

}  // namespace ls
