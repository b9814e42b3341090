/*
 * Rasterises figure meshes in software into an atlas of small pictures, and picks the picture that
 * fits a camera direction and a walk swing. Build gathers the paints into one palette, then has
 * DrawCell pose the vertices with Swing and keep the nearest triangle per texel; Put packs the
 * result into level 0 and CellBounds records the covered part. Halve derives each smaller level
 * from the one before. Build and CoveredTexels share one row order (kind, elevation, frame), and
 * FrameFor and CellFor invert the angles and swings Build draws by, so these must change together.
 */
#include "runtime/mesh/FigureImpostor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ls {
namespace {

// 1.6 m over 48 texels gives 1/30 m per texel. DrawCell divides both axes by it, which agrees with
// kCellMetresHigh only while 80 texels stand for 80/30 m.
constexpr float kTexelMetres = FigureImpostor::kCellMetresWide / static_cast<float>(FigureImpostor::kCellWidth);

// Depth is measured along the viewing direction, so the huge start value loses to the first
// triangle that covers the texel.
struct Texel {
    float depth = 1e9f;
    uint8_t palette = 0;
    Vec3 normal{0.0f, 1.0f, 0.0f};
    bool covered = false;
};

// The vertex shader's walk, so a picture shows the stride the full figure has at that swing.
void Swing(const MeshVertex& v, float swing, Vec3& p, Vec3& n) {
    p = v.position;
    n = v.normal;
    const int joint = static_cast<int>(std::lround(v.joint));
    if (joint < 1 || joint > 4) return;
    // Joints 1 and 4 turn one way and 2 and 3 the other, so the two arms oppose each other and so
    // do the two legs.
    const float side = (joint == 1 || joint == 4) ? 1.0f : -1.0f;
    const float angle = swing * (joint <= 2 ? 0.55f : 0.65f) * side;
    const float s = std::sin(angle), c = std::cos(angle);
    // The turn is about the x axis through height pivotY at z = 0, so x never changes. With joint
    // 1 at swing 1, a point 0.64 m under the pivot goes to z = -0.64 * sin(0.55), about -0.33. The
    // normal takes the same turn without the pivot, being a direction.
    const float y = p.y - v.pivotY;
    p = Vec3(p.x, v.pivotY + y * c - p.z * s, y * s + p.z * c);
    n = Vec3(n.x, n.y * c - n.z * s, n.y * s + n.z * c);
}

// Maps -1..1 onto a byte: -1 gives 0, 0 gives 128 and 1 gives 255. The clamp keeps a slightly
// overlong normal from wrapping round.
uint8_t Encode(float unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f)); }

void Put(FigureImpostor::Level& level, int x, int y, const Texel& t) {
    uint8_t* out = &level.rgba[(static_cast<size_t>(y) * static_cast<size_t>(level.width) + static_cast<size_t>(x)) * 4];
    // Alpha 0 is the mark of an empty texel that Halve and CoveredTexels test for.
    if (!t.covered) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = t.palette;
    out[1] = Encode(t.normal.x);
    out[2] = Encode(t.normal.z);
    out[3] = 255;
}

// One cell: the figure at `swing` seen along `toward` (from the camera to the figure), projected
// straight onto the plane spanned by `right` and `up`.
void DrawCell(const Mesh& figure, float swing, const Vec3& toward, const Vec3& right, const Vec3& up,
              const std::vector<uint8_t>& paletteOf, std::vector<Texel>& cell) {
    std::fill(cell.begin(), cell.end(), Texel{});
    // The whole body rises with the stride, by up to 5 cm at a full swing either way.
    const float lift = std::abs(swing) * 0.05f;
    const float w = static_cast<float>(FigureImpostor::kCellWidth), h = static_cast<float>(FigureImpostor::kCellHeight);
    for (size_t i = 0; i + 2 < figure.indices.size(); i += 3) {
        std::array<Vec3, 3> screen;
        Vec3 normal{0.0f};
        for (size_t k = 0; k < 3; ++k) {
            Vec3 p, n;
            Swing(figure.vertices[figure.indices[i + k]], swing, p, n);
            p.y += lift;
            // The last corner's normal stands for the whole triangle, so the shading is flat per
            // face.
            normal = n;
            // Texel units, rows from the bottom as GL's texture rows run.
            screen[k] = Vec3(glm::dot(p, right) / kTexelMetres + w * 0.5f,
                             (glm::dot(p, up) - FigureImpostor::kFeetBelowCentre) / kTexelMetres + h * 0.5f, glm::dot(p, toward));
        }
        // `toward` points away from the camera, so a visible face has a negative product with it.
        if (glm::dot(normal, toward) >= 0.0f) continue;  // faces away from the camera
        const Vec3 &a = screen[0], &b = screen[1], &c = screen[2];
        // Twice the signed area in texels. Dividing the weights below by it cancels the sign, so
        // both windings fill; a triangle seen edge-on is skipped before it can divide by nearly
        // zero.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-8f) continue;
        // Clamping to the cell keeps a limb that sticks out from being written into a neighbouring
        // picture. A triangle wholly outside leaves an empty range.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(FigureImpostor::kCellWidth - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(FigureImpostor::kCellHeight - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        const uint8_t paint = paletteOf[i / 3];
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Coverage is tested at the texel's centre. Weights of exactly zero count as
                // inside, so no gap opens along an edge that two triangles share.
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
                const float depth = wa * a.z + wb * b.z + wc * c.z;
                Texel& t = cell[static_cast<size_t>(y) * FigureImpostor::kCellWidth + static_cast<size_t>(x)];
                // Smaller is nearer to the camera; on equal depth the triangle drawn first stays.
                if (depth >= t.depth) continue;
                t.depth = depth;
                t.palette = paint;
                t.normal = normal;
                t.covered = true;
            }
        }
    }
}

// The next smaller level: a texel is covered when most of its four are, and shows the paint
// most of them show, so thin limbs stay and no colour is a blend.
FigureImpostor::Level Halve(const FigureImpostor::Level& big) {
    FigureImpostor::Level small;
    small.width = big.width / 2;
    small.height = big.height / 2;
    small.rgba.assign(static_cast<size_t>(small.width) * static_cast<size_t>(small.height) * 4, 0);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            std::array<const uint8_t*, 4> in{};
            int covered = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* t =
                    &big.rgba[(static_cast<size_t>(2 * y + k / 2) * static_cast<size_t>(big.width) + static_cast<size_t>(2 * x + k % 2)) * 4];
                if (t[3]) in[static_cast<size_t>(covered++)] = t;
            }
            // Two covered texels out of four are enough; with one or none the output keeps the
            // zeros it was filled with.
            if (covered < 2) continue;
            const uint8_t* best = in[0];
            int bestCount = 0;
            for (int i = 0; i < covered; ++i) {
                int count = 0;
                for (int j = 0; j < covered; ++j) count += in[static_cast<size_t>(j)][0] == in[static_cast<size_t>(i)][0] ? 1 : 0;
                // The strict comparison lets the earliest texel win a tie: paints 3, 5, 5 give 5,
                // while 3, 5 give 3. The winner is copied whole, so its normal belongs to its
                // paint.
                if (count > bestCount) bestCount = count, best = in[static_cast<size_t>(i)];
            }
            uint8_t* out = &small.rgba[(static_cast<size_t>(y) * static_cast<size_t>(small.width) + static_cast<size_t>(x)) * 4];
            std::copy_n(best, 4, out);
        }
    }
    return small;
}

// A cell's covered texels [x0, x1) x [y0, y1) as fractions of the cell, widened to whole texels of
// the smallest level: a smaller level's texel may show what only part of it covers above.
Vec4 CellBounds(int x0, int y0, int x1, int y1) {
    if (x0 >= x1 || y0 >= y1) return Vec4(0.0f);
    // One texel of the smallest level spans 8 texels of level 0. Covered columns 13 to 34 (x1 =
    // 34) thus widen to 8 and 40, or 8/48 and 40/48 of the cell.
    constexpr int kBlock = 1 << (FigureImpostor::kLevels - 1);
    static_assert(FigureImpostor::kCellWidth % kBlock == 0 && FigureImpostor::kCellHeight % kBlock == 0,
                  "cells are whole texels at every level");
    const auto down = [](int v) { return v / kBlock * kBlock; };
    const auto up = [](int v) { return (v + kBlock - 1) / kBlock * kBlock; };
    const float w = static_cast<float>(FigureImpostor::kCellWidth), h = static_cast<float>(FigureImpostor::kCellHeight);
    return Vec4(static_cast<float>(down(x0)) / w, static_cast<float>(down(y0)) / h, static_cast<float>(up(x1)) / w,
                static_cast<float>(up(y1)) / h);
}

}  // namespace

FigureImpostor FigureImpostor::Build(const std::vector<Kind>& kinds) {
    FigureImpostor atlas;
    Level top;
    top.width = kViews * kCellWidth;
    top.height = static_cast<int>(kinds.size()) * kRowsPerKind * kCellHeight;
    top.rgba.assign(static_cast<size_t>(top.width) * static_cast<size_t>(std::max(top.height, 0)) * 4, 0);
    std::vector<Texel> cell(static_cast<size_t>(kCellWidth) * kCellHeight);
    atlas.bounds_.assign(kinds.size() * kRowsPerKind * kViews, Vec4(0.0f));
    for (size_t k = 0; k < kinds.size(); ++k) {
        // Added before the null check, so that a kind's index in names_ still matches its rows
        // when it has no figure.
        atlas.names_.push_back(kinds[k].mesh);
        if (!kinds[k].figure) continue;
        const Mesh& figure = *kinds[k].figure;
        // Each triangle's paint as a palette index, shared by all kinds.
        std::vector<uint8_t> paletteOf;
        // One entry per triangle, taken from its first corner; DrawCell looks it up as i / 3, so
        // both loops must step through the indices alike.
        for (size_t i = 0; i + 2 < figure.indices.size(); i += 3) {
            const MeshVertex& v = figure.vertices[figure.indices[i]];
            const auto slot = static_cast<ColorSlot>(std::lround(v.slot));
            size_t index = 0;
            while (index < atlas.palette_.size() && !(atlas.palette_[index].slot == slot && atlas.palette_[index].color == v.color)) ++index;
            if (index == atlas.palette_.size()) {
                // More paints than the shader's table holds: the last one stands in.
                if (atlas.palette_.size() < kMaxPalette) atlas.palette_.push_back({v.color, slot});
                else index = kMaxPalette - 1;
            }
            paletteOf.push_back(static_cast<uint8_t>(index));
        }
        for (int e = 0; e < kElevations; ++e) {
            const float elevation = (kFirstElevationDegrees + kElevationStepDegrees * static_cast<float>(e)) * math::kDeg2Rad;
            for (int view = 0; view < kViews; ++view) {
                const float heading = 2.0f * math::kPi * static_cast<float>(view) / static_cast<float>(kViews);
                // View 0 looks along +z, the figure's forward, and so shows its back. The
                // elevation must stay below 90 degrees, where the cross product for `right` would
                // vanish.
                const Vec3 toward(std::sin(heading) * std::cos(elevation), -std::sin(elevation), std::cos(heading) * std::cos(elevation));
                const Vec3 right = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), toward));
                const Vec3 up = glm::normalize(glm::cross(toward, right));
                for (int frame = 0; frame < kFrames; ++frame) {
                    // Five frames give swings of -1, -0.5, 0, 0.5 and 1.
                    const float swing = static_cast<float>(frame) * 2.0f / static_cast<float>(kFrames - 1) - 1.0f;
                    DrawCell(figure, swing, toward, right, up, paletteOf, cell);
                    // Kind 1 at elevation 2, frame 3 lands in row 15 + 10 + 3 = 28.
                    const int row = static_cast<int>(k) * kRowsPerKind + e * kFrames + frame;
                    // The range starts inside out and its upper ends are exclusive, so a cell with
                    // nothing covered reaches CellBounds with x0 >= x1 and gets zero bounds.
                    int x0 = kCellWidth, x1 = 0, y0 = kCellHeight, y1 = 0;
                    for (int y = 0; y < kCellHeight; ++y)
                        for (int x = 0; x < kCellWidth; ++x) {
                            const Texel& t = cell[static_cast<size_t>(y) * kCellWidth + static_cast<size_t>(x)];
                            Put(top, view * kCellWidth + x, row * kCellHeight + y, t);
                            if (t.covered) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                        }
                    atlas.bounds_[static_cast<size_t>(row * kViews + view)] = CellBounds(x0, y0, x1, y1);
                }
            }
        }
    }
    atlas.levels_.push_back(std::move(top));
    for (int l = 1; l < kLevels; ++l) atlas.levels_.push_back(Halve(atlas.levels_.back()));
    return atlas;
}

// Returns the kind's index, not an atlas row; if a name was given twice, the first wins.
int FigureImpostor::RowOf(const std::string& mesh) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == mesh) return static_cast<int>(i);
    return -1;
}

int FigureImpostor::FrameFor(float swing) {
    // Two frames per unit of swing: 0.3 gives 1.3 * 2 = 2.6, rounded to frame 3, which was drawn
    // at 0.5.
    const float step = static_cast<float>(kFrames - 1) * 0.5f;
    return std::clamp(static_cast<int>(std::lround((std::clamp(swing, -1.0f, 1.0f) + 1.0f) * step)), 0, kFrames - 1);
}

void FigureImpostor::CellFor(const Vec3& toward, float heading, int& view, int& elevation) {
    // As the cells were drawn: view v looks along the heading 2 pi v / kViews in the figure's frame.
    const float seen = std::atan2(toward.x, toward.z) - heading;
    // Views lie 22.5 degrees apart. Seen from -30 degrees, the nearest is -1, and the double
    // modulo on the next line turns that into 15, since % keeps the sign in C++.
    const int nearest = static_cast<int>(std::floor(seen / (2.0f * math::kPi / static_cast<float>(kViews)) + 0.5f));
    view = ((nearest % kViews) + kViews) % kViews;
    const float down = std::asin(std::clamp(-toward.y, -1.0f, 1.0f)) * math::kRad2Deg;
    // The pictures change over at 45 and 65 degrees: 50 degrees down gives 0.75 + 0.5, floored to
    // elevation 1. Steeper or flatter views take the last or first one.
    elevation = std::clamp(static_cast<int>(std::floor((down - kFirstElevationDegrees) / kElevationStepDegrees + 0.5f)), 0, kElevations - 1);
}

// Indices out of range give 0, and so does every cell once DropTexels has emptied the levels.
int FigureImpostor::CoveredTexels(int kind, int elevation, int view, int frame) const {
    if (levels_.empty() || kind < 0 || kind >= kinds() || elevation < 0 || elevation >= kElevations || view < 0 || view >= kViews ||
        frame < 0 || frame >= kFrames)
        return 0;
    const Level& top = levels_[0];
    const int row = kind * kRowsPerKind + elevation * kFrames + frame;
    int covered = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            covered += top.rgba[(static_cast<size_t>(row * kCellHeight + y) * static_cast<size_t>(top.width) +
                                 static_cast<size_t>(view * kCellWidth + x)) * 4 + 3] != 0;
    return covered;
}

}  // namespace ls
