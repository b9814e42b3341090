/*
 * Turns names from scene data into things to draw: a sprite name into one of the procedural quad
 * pictures, an icon name into a list of simple convex pieces. Both lookups match the whole name
 * with case and report an unknown one by an empty result, leaving the fallback to the caller. The
 * icons are assembled once from small shape helpers, in a box from -1 to 1 with y up, and are then
 * shared as constant data.
 */
#include "runtime/gfx/SpritePictures.h"

namespace ls {

// Scans a small constant table, so an unknown name costs one pass over it. An empty optional
// differs from Solid, which is what lets the caller tell a wrong name from a plain quad.
std::optional<QuadPicture> SpritePicture(std::string_view sprite) {
    static const struct {
        const char* name;
        QuadPicture picture;
    } kNames[] = {{"", QuadPicture::Solid},          {"solid", QuadPicture::Solid},   {"blood", QuadPicture::Blood},
                  {"cross", QuadPicture::Cross},     {"landing", QuadPicture::Landing}, {"circle", QuadPicture::Circle},
                  {"ring", QuadPicture::Ring},       {"dot", QuadPicture::SoftDot},   {"glow", QuadPicture::Flash},
                  {"streak", QuadPicture::Streak},   {"scorch", QuadPicture::Scorch}, {"danger", QuadPicture::Danger},
                  {"sector", QuadPicture::Sector},   {"mine", QuadPicture::Mine},     {"tracer", QuadPicture::Tracer}};
    for (const auto& n : kNames)
        if (sprite == n.name) return n.picture;
    return std::nullopt;
}

}  // namespace ls

// ---- interface icons (the roster buttons) ----
#include <cmath>
#include <map>
#include <string>

namespace ls {

namespace {

using Kind = IconPiece::Kind;

// Takes the points by value and moves them into the piece. They must form a convex outline in
// order, since nothing here checks or splits them.
IconPiece Poly(std::vector<Vec2> points, float shade = 1.0f) { return {Kind::Polygon, std::move(points), 0.0f, 0.0f, shade}; }
// Corners run anticlockwise from the lower left, provided x0 < x1 and y0 < y1.
IconPiece Box(float x0, float y0, float x1, float y1, float shade = 1.0f) {
    return Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, shade);
}
// The single point is the centre; width stays 0 because a filled circle does not use it.
IconPiece Disc(float x, float y, float r, float shade = 1.0f) { return {Kind::Circle, {{x, y}}, r, 0.0f, shade}; }
// Has no shade parameter: a ring takes the image's full tint.
IconPiece Hoop(float x, float y, float r, float width) { return {Kind::Ring, {{x, y}}, r, width, 1.0f}; }
// The radius slot stays 0; thickness travels in width, in the same -1 to 1 units as the points.
IconPiece Stroke(float x0, float y0, float x1, float y1, float width, float shade = 1.0f) {
    return {Kind::Line, {{x0, y0}, {x1, y1}}, 0.0f, width, shade};
}
// A ring's sector from angle a0 to a1 (degrees, anticlockwise from +x) between two radii, cut
// into quads so that every piece stays convex.
void AddSector(std::vector<IconPiece>& out, float a0, float a1, float inner, float outer) {
    // Eight slices whatever the angle: a 60 degree blade is cut every 7.5 degrees, a half circle
    // every 22.5.
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        const float b0 = (a0 + (a1 - a0) * static_cast<float>(i) / steps) * 3.14159265f / 180.0f;
        // The same expression as b0 with i + 1, so a slice ends exactly where the next begins and
        // no seam opens between them.
        const float b1 = (a0 + (a1 - a0) * static_cast<float>(i + 1) / steps) * 3.14159265f / 180.0f;
        // With inner = 0 the first and last corners both fall on the origin and the quad becomes a
        // triangle, which is how a solid half disc is made.
        out.push_back(Poly({{std::cos(b0) * inner, std::sin(b0) * inner}, {std::cos(b0) * outer, std::sin(b0) * outer},
                            {std::cos(b1) * outer, std::sin(b1) * outer}, {std::cos(b1) * inner, std::sin(b1) * inner}}));
    }
}

// Builds the whole table by value. Within an icon the order of pieces matters where they overlap:
// details such as dark windows, bands and wheel hubs are listed after the larger shape they lie
// on. The transparent comparator std::less<> lets find take a string_view without building a
// std::string.
std::map<std::string, std::vector<IconPiece>, std::less<>> MakeIcons() {
    std::map<std::string, std::vector<IconPiece>, std::less<>> icons;
    // Side view: cabin, tail boom and fin, the rotor over it, skids under it.
    icons["icon_helicopter"] = {
        Disc(-0.2f, -0.05f, 0.42f),
        Poly({{0.1f, 0.05f}, {0.95f, 0.12f}, {0.95f, -0.04f}, {0.1f, -0.25f}}),
        Poly({{0.78f, 0.1f}, {0.92f, 0.45f}, {1.0f, 0.45f}, {0.95f, 0.08f}}),
        Disc(-0.36f, 0.05f, 0.18f, 0.35f),
        Stroke(-0.2f, 0.35f, -0.2f, 0.55f, 0.1f),
        Stroke(-0.95f, 0.58f, 0.6f, 0.58f, 0.09f),
        Stroke(-0.65f, -0.7f, 0.25f, -0.7f, 0.08f),
        Stroke(-0.45f, -0.45f, -0.5f, -0.7f, 0.07f),
        Stroke(0.05f, -0.45f, 0.1f, -0.7f, 0.07f),
    };
    // A standing figure with a rifle across the chest.
    icons["icon_soldier"] = {
        Disc(0.0f, 0.66f, 0.2f),
        Poly({{-0.36f, 0.4f}, {0.36f, 0.4f}, {0.28f, -0.25f}, {-0.28f, -0.25f}}),
        Poly({{-0.28f, -0.25f}, {-0.04f, -0.25f}, {-0.1f, -0.95f}, {-0.3f, -0.95f}}),
        Poly({{0.04f, -0.25f}, {0.28f, -0.25f}, {0.3f, -0.95f}, {0.1f, -0.95f}}),
        Stroke(-0.6f, -0.1f, 0.7f, 0.5f, 0.1f, 0.3f),
        Poly({{-0.25f, 0.78f}, {0.25f, 0.78f}, {0.3f, 0.66f}, {-0.3f, 0.66f}}, 0.55f),
    };
    // A scope's crosshair.
    icons["icon_sniper"] = {
        Hoop(0.0f, 0.0f, 0.72f, 0.13f),
        Stroke(-0.95f, 0.0f, -0.25f, 0.0f, 0.1f),
        Stroke(0.25f, 0.0f, 0.95f, 0.0f, 0.1f),
        Stroke(0.0f, -0.95f, 0.0f, -0.25f, 0.1f),
        Stroke(0.0f, 0.25f, 0.0f, 0.95f, 0.1f),
        Disc(0.0f, 0.0f, 0.09f),
    };
    // Side view of the armoured car: hull, cabin, turret and gun, dark wheels.
    icons["icon_vehicle"] = {
        Poly({{-0.95f, -0.4f}, {0.95f, -0.4f}, {0.95f, 0.08f}, {-0.95f, 0.08f}}),
        Poly({{-0.55f, 0.08f}, {0.5f, 0.08f}, {0.3f, 0.42f}, {-0.42f, 0.42f}}),
        Box(-0.2f, 0.42f, 0.12f, 0.6f),
        Stroke(0.1f, 0.52f, 0.62f, 0.6f, 0.08f),
        Box(0.05f, 0.14f, 0.28f, 0.34f, 0.35f),
        Disc(-0.52f, -0.45f, 0.24f, 0.3f),
        Disc(0.52f, -0.45f, 0.24f, 0.3f),
        Disc(-0.52f, -0.45f, 0.1f),
        Disc(0.52f, -0.45f, 0.1f),
    };
    // The hazard trefoil round a centre dot.
    {
        std::vector<IconPiece> trefoil;
        // Blades centred on 90, 210 and 330 degrees, 60 wide, leave equal gaps of 60: the first
        // covers 60 to 120, the next 180 to 240. The inner radius 0.28 clears the centre dot's
        // 0.17.
        for (float a : {90.0f, 210.0f, 330.0f}) AddSector(trefoil, a - 30.0f, a + 30.0f, 0.28f, 0.92f);
        trefoil.push_back(Disc(0.0f, 0.0f, 0.17f));
        // The braced lists elsewhere cannot hold AddSector's output, so this icon is gathered in a
        // local vector and moved in.
        icons["icon_hazards"] = std::move(trefoil);
    }
    // A dome mine on the ground with its prongs.
    {
        std::vector<IconPiece> mine;
        // Angles 0 to 180 with no inner radius give the solid upper half disc, its flat side on y
        // = 0.
        AddSector(mine, 0.0f, 180.0f, 0.0f, 0.7f);
        mine.push_back(Box(-0.9f, -0.28f, 0.9f, -0.08f));
        // Starts at the dome's top, radius 0.7; the two slanted prongs start at about 0.71 from
        // the origin, so they touch the dome as well.
        mine.push_back(Stroke(0.0f, 0.7f, 0.0f, 0.9f, 0.09f));
        mine.push_back(Stroke(-0.45f, 0.55f, -0.6f, 0.72f, 0.08f));
        mine.push_back(Stroke(0.45f, 0.55f, 0.6f, 0.72f, 0.08f));
        // A dark band, listed after the dome so that it lies over it.
        mine.push_back(Box(-0.35f, 0.05f, 0.35f, 0.17f, 0.35f));
        icons["icon_mines"] = std::move(mine);
    }
    // A charge: a block with bands, a timer and its wire.
    icons["icon_c4"] = {
        Box(-0.85f, -0.55f, 0.85f, 0.35f),
        Box(-0.45f, -0.55f, -0.3f, 0.35f, 0.35f),
        Box(0.3f, -0.55f, 0.45f, 0.35f, 0.35f),
        Box(-0.22f, -0.2f, 0.22f, 0.12f, 0.35f),
        Stroke(0.6f, 0.35f, 0.75f, 0.8f, 0.08f),
        Disc(0.78f, 0.82f, 0.1f),
    };
    // A jet seen from above, nose up.
    icons["icon_airstrike"] = {
        Poly({{0.0f, 0.95f}, {0.12f, 0.6f}, {0.12f, -0.75f}, {-0.12f, -0.75f}, {-0.12f, 0.6f}}),
        Poly({{-0.1f, 0.25f}, {0.1f, 0.25f}, {0.95f, -0.25f}, {0.95f, -0.4f}, {-0.95f, -0.4f}, {-0.95f, -0.25f}}),
        Poly({{-0.1f, -0.55f}, {0.1f, -0.55f}, {0.42f, -0.85f}, {-0.42f, -0.85f}}),
    };
    // Shells standing on end.
    icons["icon_artillery"] = {
        Box(-0.28f, -0.8f, 0.28f, 0.2f),
        Poly({{-0.28f, 0.2f}, {0.28f, 0.2f}, {0.14f, 0.62f}, {0.0f, 0.85f}, {-0.14f, 0.62f}}),
        Box(-0.3f, -0.62f, 0.3f, -0.5f, 0.35f),
        Box(-0.3f, 0.06f, 0.3f, 0.16f, 0.35f),
        Box(-0.78f, -0.8f, -0.44f, -0.15f),
        Poly({{-0.78f, -0.15f}, {-0.44f, -0.15f}, {-0.61f, 0.25f}}),
        Box(0.44f, -0.8f, 0.78f, -0.15f),
        Poly({{0.44f, -0.15f}, {0.78f, -0.15f}, {0.61f, 0.25f}}),
    };
    return icons;
}

}  // namespace

// The table is built on the first call and kept until the program ends. It is not changed
// afterwards, so the returned pointer can be held; the caller does not own it.
const std::vector<IconPiece>* InterfaceIcon(std::string_view name) {
    static const auto icons = MakeIcons();
    const auto it = icons.find(name);
    return it == icons.end() ? nullptr : &it->second;
}

}  // namespace ls
