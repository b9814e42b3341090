// The far figures' pictures: every figure kind drawn whole in every cell of the atlas (not
// clipped, not empty, still there at the smallest level), facing and striding as the figure
// does, in the colours the renderer tints per figure.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "runtime/gfx/ImpostorBatch.h"
#include "runtime/mesh/FigureImpostor.h"
#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/MeshLibrary.h"

namespace ls {
namespace {

using Atlas = FigureImpostor;

FigureImpostor ShippedAtlas() {
    static const MeshLibrary library;
    std::vector<FigureImpostor::Kind> kinds;
    for (const std::string& name : ImpostorBatch::KindMeshes()) kinds.push_back({name, library.Find(name)});
    return FigureImpostor::Build(kinds);
}

const uint8_t* TexelAt(const FigureImpostor::Level& level, int x, int y) {
    return &level.rgba[(static_cast<size_t>(y) * static_cast<size_t>(level.width) + static_cast<size_t>(x)) * 4];
}

// The covered texels' box in one cell of a level, in the cell's own texels.
struct Extent {
    int covered = 0, x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    double meanX = 0.0;
};
Extent CellExtent(const FigureImpostor::Level& level, int kind, int view, int frame, int elevation = 1) {
    const int w = level.width / Atlas::kViews;
    const int h = level.height / (static_cast<int>(ImpostorBatch::KindMeshes().size()) * Atlas::kRowsPerKind);
    const int row = kind * Atlas::kRowsPerKind + elevation * Atlas::kFrames + frame;
    Extent e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (TexelAt(level, view * w + x, row * h + y)[3]) {
                ++e.covered;
                e.meanX += x;
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            }
    if (e.covered) e.meanX /= e.covered;
    return e;
}

TEST(FigureImpostor, EveryKindIsDrawnWholeInEveryCellAndAtEveryLevel) {
    const FigureImpostor atlas = ShippedAtlas();
    const auto& kinds = ImpostorBatch::KindMeshes();
    ASSERT_EQ(atlas.kinds(), static_cast<int>(kinds.size()));
    ASSERT_EQ(atlas.levels().size(), static_cast<size_t>(Atlas::kLevels));
    for (size_t l = 1; l < atlas.levels().size(); ++l) {
        EXPECT_EQ(atlas.levels()[l].width * 2, atlas.levels()[l - 1].width);
        EXPECT_EQ(atlas.levels()[l].height * 2, atlas.levels()[l - 1].height);
    }
    const double texelsPerMetre = Atlas::kCellWidth / Atlas::kCellMetresWide;
    for (size_t k = 0; k < kinds.size(); ++k) {
        EXPECT_EQ(atlas.RowOf(kinds[k]), static_cast<int>(k));
        for (int e = 0; e < Atlas::kElevations; ++e) {
            // A figure 1.7 m tall or more (a zombie stoops) seen from above at an angle a spans at
            // least 1.7 * cos a.
            const double down = (Atlas::kFirstElevationDegrees + e * Atlas::kElevationStepDegrees) * math::kDeg2Rad;
            const double minTall = 1.7 * std::cos(down) * texelsPerMetre;
            for (int view = 0; view < Atlas::kViews; ++view) {
                for (int frame = 0; frame < Atlas::kFrames; ++frame) {
                    SCOPED_TRACE(kinds[k] + " elevation " + std::to_string(e) + " view " + std::to_string(view) + " frame " +
                                 std::to_string(frame));
                    const Extent top = CellExtent(atlas.levels()[0], static_cast<int>(k), view, frame, e);
                    EXPECT_EQ(top.covered, atlas.CoveredTexels(static_cast<int>(k), e, view, frame));
                    EXPECT_GT(top.y1 - top.y0 + 1, minTall);
                    // Nothing reaches the cell's edge: no reaching arm, brim or rifle is cut off.
                    EXPECT_GT(top.x0, 0);
                    EXPECT_LT(top.x1, Atlas::kCellWidth - 1);
                    EXPECT_GT(top.y0, 0);
                    EXPECT_LT(top.y1, Atlas::kCellHeight - 1);
                    // The farthest figures still show as a figure, not as nothing.
                    EXPECT_GE(CellExtent(atlas.levels().back(), static_cast<int>(k), view, frame, e).covered, 4);
                }
            }
        }
    }
    // Seen more steeply from above, a standing figure's picture is shorter.
    const Extent low = CellExtent(atlas.levels()[0], 0, 0, 2, 0), high = CellExtent(atlas.levels()[0], 0, 0, 2, Atlas::kElevations - 1);
    EXPECT_GT(low.y1 - low.y0, high.y1 - high.y0 + 10);
    EXPECT_EQ(atlas.RowOf("figure_soldier_legs"), -1);
    EXPECT_EQ(atlas.RowOf("figure_soldier"), -1);
}

TEST(FigureImpostor, PicturesShowWhereTheFigureFacesAndHowFarItStrides) {
    const FigureImpostor atlas = ShippedAtlas();
    const FigureImpostor::Level& top = atlas.levels()[0];
    const int zombie = atlas.RowOf("figure_zombie");
    ASSERT_GE(zombie, 0);
    // Seen from its side the zombie's arms reach out one way: the picture leans to that side, and
    // to the other from the other side.
    const int left = Atlas::kViews / 4, right = 3 * Atlas::kViews / 4;
    const double middle = (Atlas::kCellWidth - 1) / 2.0;
    const Extent fromLeft = CellExtent(top, zombie, left, 2), fromRight = CellExtent(top, zombie, right, 2);
    EXPECT_GT(std::abs(fromLeft.meanX - middle), 2.0);
    EXPECT_LT((fromLeft.meanX - middle) * (fromRight.meanX - middle), 0.0) << "both sides lean the same way";
    // From behind a figure is as wide as from the front, and wider than from the side.
    const int person = atlas.RowOf("figure");
    const Extent front = CellExtent(top, person, 0, 2), back = CellExtent(top, person, Atlas::kViews / 2, 2);
    const Extent side = CellExtent(top, person, left, 2);
    EXPECT_EQ(front.x1 - front.x0, back.x1 - back.x0);
    EXPECT_GT(front.x1 - front.x0, side.x1 - side.x0 + 3);
    // In mid-stride (either way) the side view differs from the standing one; standing is frame 2.
    auto differs = [&](int a, int b) {
        int n = 0;
        const int row0 = person * Atlas::kRowsPerKind + Atlas::kFrames;  // the middle elevation
        for (int y = 0; y < Atlas::kCellHeight; ++y)
            for (int x = 0; x < Atlas::kCellWidth; ++x)
                n += TexelAt(top, left * Atlas::kCellWidth + x, (row0 + a) * Atlas::kCellHeight + y)[3] !=
                     TexelAt(top, left * Atlas::kCellWidth + x, (row0 + b) * Atlas::kCellHeight + y)[3];
        return n;
    };
    EXPECT_GT(differs(0, 2), 40);
    EXPECT_GT(differs(4, 2), 40);
    EXPECT_GT(differs(0, 4), 40);
    struct Stride {
        float swing;
        int frame;
    };
    for (const Stride s : {Stride{-1.0f, 0}, {-0.6f, 1}, {-0.2f, 2}, {0.0f, 2}, {0.3f, 3}, {1.0f, 4}, {7.0f, 4}, {-7.0f, 0}})
        EXPECT_EQ(FigureImpostor::FrameFor(s.swing), s.frame) << s.swing;
}

TEST(FigureImpostor, TexelsNamePaintsThatTheRendererTintsPerFigure) {
    const FigureImpostor atlas = ShippedAtlas();
    const auto& palette = atlas.palette();
    ASSERT_LE(palette.size(), static_cast<size_t>(Atlas::kMaxPalette));
    std::set<ColorSlot> slots;
    for (const auto& p : palette) slots.insert(p.slot);
    EXPECT_EQ(slots, (std::set<ColorSlot>{ColorSlot::Primary, ColorSlot::Secondary, ColorSlot::Fixed}));
    // Seen from behind (view 0 looks along the figure's own +z), a civilian shows shirt,
    // trousers and skin; every texel names a paint and a normal turned towards the camera.
    const int person = atlas.RowOf("figure");
    std::set<ColorSlot> seen;
    const FigureImpostor::Level& top = atlas.levels()[0];
    for (int y = 0; y < Atlas::kCellHeight; ++y)
        for (int x = 0; x < Atlas::kCellWidth; ++x) {
            const uint8_t* t = TexelAt(top, x, (person * Atlas::kRowsPerKind + Atlas::kFrames + 2) * Atlas::kCellHeight + y);
            if (!t[3]) continue;
            ASSERT_LT(t[0], palette.size());
            seen.insert(palette[t[0]].slot);
            const float nx = t[1] / 127.5f - 1.0f, nz = t[2] / 127.5f - 1.0f;
            EXPECT_LE(nx * nx + nz * nz, 1.02f);
            EXPECT_LT(nz, 0.05f) << "a face turned away from the camera behind";
        }
    EXPECT_EQ(seen, slots);
}

TEST(FigureImpostor, AFigureIsShownTheCellDrawnFromWhereTheCameraSeesIt) {
    // The renderer picks the cell from the camera's line to the figure: the line each cell was
    // drawn along, turned with the figure, gives back that cell, however the figure stands.
    for (const float heading : {0.0f, 1.3f, -2.5f, 3.1f}) {
        for (int e = 0; e < Atlas::kElevations; ++e) {
            const float down = (Atlas::kFirstElevationDegrees + Atlas::kElevationStepDegrees * static_cast<float>(e)) * math::kDeg2Rad;
            for (int view = 0; view < Atlas::kViews; ++view) {
                const float seen = heading + 2.0f * math::kPi * static_cast<float>(view) / static_cast<float>(Atlas::kViews) + 0.1f;
                const Vec3 toward(std::sin(seen) * std::cos(down), -std::sin(down), std::cos(seen) * std::cos(down));
                int gotView = -1, gotElevation = -1;
                FigureImpostor::CellFor(toward, heading, gotView, gotElevation);
                EXPECT_EQ(gotView, view) << "heading " << heading << " elevation " << e;
                EXPECT_EQ(gotElevation, e) << "heading " << heading << " view " << view;
            }
        }
    }
    // Beyond the pictures' heights the nearest one stands in.
    int view = -1, elevation = -1;
    FigureImpostor::CellFor(Vec3(0.0f, -1.0f, 0.0f), 0.0f, view, elevation);
    EXPECT_EQ(elevation, Atlas::kElevations - 1);
    FigureImpostor::CellFor(glm::normalize(Vec3(0.0f, -0.1f, 1.0f)), 0.0f, view, elevation);
    EXPECT_EQ(elevation, 0);
    EXPECT_EQ(view, 0);
}

TEST(FigureImpostor, AFarFiguresQuadHoldsAllItsCellShowsAtEveryLevelAndLittleMore) {
    const FigureImpostor atlas = ShippedAtlas();
    const auto& kinds = ImpostorBatch::KindMeshes();
    double area = 0.0;
    int cells = 0;
    for (size_t k = 0; k < kinds.size(); ++k)
        for (int e = 0; e < Atlas::kElevations; ++e)
            for (int view = 0; view < Atlas::kViews; ++view)
                for (int frame = 0; frame < Atlas::kFrames; ++frame) {
                    const int row = static_cast<int>(k) * Atlas::kRowsPerKind + e * Atlas::kFrames + frame;
                    const Vec4 b = atlas.Bounds(row, view);
                    for (const FigureImpostor::Level& level : atlas.levels()) {
                        const Extent x = CellExtent(level, static_cast<int>(k), view, frame, e);
                        const float w = static_cast<float>(level.width / Atlas::kViews);
                        const float h = static_cast<float>(level.height / (static_cast<int>(kinds.size()) * Atlas::kRowsPerKind));
                        ASSERT_GT(x.covered, 0);
                        EXPECT_GE(x.x0, b.x * w - 1e-3f) << kinds[k] << " row " << row << " view " << view << " level width " << w;
                        EXPECT_LE(x.x1 + 1, b.z * w + 1e-3f) << kinds[k] << " row " << row << " view " << view << " level width " << w;
                        EXPECT_GE(x.y0, b.y * h - 1e-3f) << kinds[k] << " row " << row << " view " << view << " level width " << w;
                        EXPECT_LE(x.y1 + 1, b.w * h + 1e-3f) << kinds[k] << " row " << row << " view " << view << " level width " << w;
                    }
                    area += static_cast<double>((b.z - b.x) * (b.w - b.y));
                    ++cells;
                }
    // The quads cover well under the whole cells, which are sized for the widest stride and the
    // tallest view.
    EXPECT_LT(area / cells, 0.6);
}

}  // namespace
}  // namespace ls
