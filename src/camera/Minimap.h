#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

class GameMapGenerator;
class ShapeList;

// A map of the generated city in a corner of the screen: streets, blocks, water and roofs as the
// city was built, dots for civilians, zombies and the player's units, and the outline of what
// the main camera sees. A tap or drag on it moves the view there.
//
// Kept cheap for any crowd: the dots are binned on a fixed grid (`DotGrid` a side), so what is
// drawn is bounded by the grid, not by the number of agents, and they are redrawn only every
// `RefreshInterval` seconds of real time. The city is sampled once, when it has been built. It
// draws through a ShapeList on its own widget object.
class Minimap : public Behaviour {
public:
    // The object whose x and z a tap moves (the camera rig, with its CameraMapBounds).
    ObjectRef rig;
    Ref<Camera> cam;
    float RefreshInterval = 0.25f;
    int32_t DotGrid = 96;
    Vec4 CivilianColor{0.90f, 0.94f, 1.00f, 1.0f};
    Vec4 ZombieColor{0.90f, 0.20f, 0.14f, 1.0f};
    Vec4 UnitColor{1.00f, 0.82f, 0.20f, 1.0f};
    Vec4 ViewColor{1.00f, 1.00f, 1.00f, 0.9f};
    // What the last refresh showed.
    int32_t Civilians = 0;
    int32_t Zombies = 0;
    int32_t Units = 0;

    void Start() override;
    void Update() override;

    // The ground point (x, z) under a screen pixel of the widget.
    Vec2 GroundAt(const Vec2& screenPx) const;
    // Moves the rig so that the middle of the view lands on `ground` (x, z), inside its bounds.
    void MoveViewTo(const Vec2& ground);
    // Rebuilds the dots now (they are otherwise redrawn every RefreshInterval).
    void Refresh();

    // The square of ground the map shows: lower corner (x, z) and side.
    const Vec2& shownMin() const { return shownMin_; }
    float shownSide() const { return shownSide_; }

private:
    bool BuildBackground();
    void HandlePointer();
    void DrawView();
    Vec2 ToMap(const Vec3& world) const;

    ShapeList* shapes_ = nullptr;
    bool built_ = false;
    bool noMap_ = false;
    float sinceRefresh_ = 0.0f;
    bool dragging_ = false;
    Vec2 shownMin_{0.0f};
    float shownSide_ = 1.0f;
    size_t backgroundRects_ = 0;
    std::vector<uint8_t> bins_;
};

}  // namespace ls
