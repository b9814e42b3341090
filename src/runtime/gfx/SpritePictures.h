#pragma once
#include <optional>
#include <string_view>

#include "runtime/gfx/DrawInstance.h"

namespace ls {

// The generated picture a SpriteRenderer's `sprite` names: "blood", "cross", "landing", "circle",
// "ring", "dot", "glow", "streak", "scorch", "danger", "sector", "mine", "tracer"; "" and "solid"
// name the plain tinted quad. Nothing for any other name (the renderer then draws the plain quad
// and says so once).
std::optional<QuadPicture> SpritePicture(std::string_view sprite);

}  // namespace ls

// ---- interface icons (the roster buttons) ----
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

// One piece of an interface icon, in a box from -1 to 1 on both axes (y up). Polygons are
// convex; `shade` darkens the piece against the image's tint (1 = the tint itself).
struct IconPiece {
    enum class Kind { Polygon, Circle, Ring, Line } kind = Kind::Polygon;
    std::vector<Vec2> points;  // polygon corners, a circle's or ring's centre, a line's two ends
    float radius = 0.0f;       // circles and rings
    float width = 0.0f;        // lines and rings
    float shade = 1.0f;
};

// The icon an Image's `sprite` names, drawn by the interface painter: "icon_helicopter",
// "icon_soldier", "icon_sniper", "icon_vehicle", "icon_hazards", "icon_mines", "icon_c4",
// "icon_airstrike", "icon_artillery". Null for any other name.
const std::vector<IconPiece>* InterfaceIcon(std::string_view name);

}  // namespace ls
