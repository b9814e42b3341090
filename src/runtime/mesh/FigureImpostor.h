#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/mesh/Mesh.h"

namespace ls {

// The pictures a distant figure is drawn with: every figure kind seen from kElevations heights
// (the tactical camera sees the top of its view at about 30 degrees, the bottom at 80), from
// kViews directions round it and at kFrames steps of its walk, drawn by our own rasteriser into
// one atlas. A far figure is then one camera-facing quad that shows the
// cell for its facing and stride: two triangles where the coarse figure needs a hundred.
//
// A texel does not hold a finished colour, since every figure wears its own: red is an index
// into `palette` (which colour slot, times which paint), green and blue the surface's normal in
// the figure's own frame (x and z; y is the rest, the camera never sees an underside), alpha
// whether the figure covers it. The renderer tints and lights it as it does the full figure.
// The smaller levels are made by keeping, for each 2x2 block, what most of its texels show, so
// the colours never blend into a colour no figure wears.
class FigureImpostor {
public:
    static constexpr int kViews = 16;
    static constexpr int kFrames = 5;       // the walk's swing at -1, -0.5, 0, 0.5 and 1
    static constexpr int kElevations = 3;   // looking down at 35, 55 and 75 degrees
    static constexpr float kFirstElevationDegrees = 35.0f;
    static constexpr float kElevationStepDegrees = 20.0f;
    static constexpr int kCellWidth = 48;   // texels, 30 to the metre
    static constexpr int kCellHeight = 80;
    static constexpr int kLevels = 4;       // the cells stay whole down to 6 x 10 texels
    // The patch of the picture plane a cell covers, in metres, and where the feet sit in it.
    static constexpr float kCellMetresWide = 1.6f;
    // Room for the head seen from low down and for a striding foot seen from high up.
    static constexpr float kCellMetresHigh = 80.0f / 30.0f;
    static constexpr float kFeetBelowCentre = 0.65f;  // the feet lie this far under the cell's middle
    // Rows of cells a kind takes: its elevations times its frames (elevation major).
    static constexpr int kRowsPerKind = kElevations * kFrames;
    static constexpr int kMaxPalette = 16;

    struct Kind {
        std::string mesh;  // the library's name of the full figure
        const Mesh* figure = nullptr;
    };
    struct Level {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    struct PaletteEntry {
        Vec3 color{1.0f};
        ColorSlot slot = ColorSlot::Fixed;
    };

    // Draws the cells of every kind (rows in the given order); kinds without a mesh stay empty.
    static FigureImpostor Build(const std::vector<Kind>& kinds);

    // The kind drawn with `mesh` (its rows start at kind * kRowsPerKind), or -1.
    int RowOf(const std::string& mesh) const;
    int kinds() const { return static_cast<int>(names_.size()); }
    const std::vector<Level>& levels() const { return levels_; }
    const std::vector<PaletteEntry>& palette() const { return palette_; }
    // Which frame shows a walk whose limbs swing by `swing` (-1..1; 0 standing).
    static int FrameFor(float swing);
    // The cell that shows a figure turned by `heading` (radians about y, from the world's +z to
    // the figure's forward) to a camera that sees it along `toward` (unit, from the camera to
    // the figure): the side it is seen from and the nearest of the pictures' heights.
    static void CellFor(const Vec3& toward, float heading, int& view, int& elevation);
    // The part of a cell its figure covers at every level (left, bottom, right, top as fractions
    // of the cell; nothing for an empty cell), so that a far figure's quad need not cover the
    // cell's empty rest. `row` counts kind * kRowsPerKind + elevation * kFrames + frame.
    const Vec4& Bounds(int row, int view) const { return bounds_[static_cast<size_t>(row * kViews + view)]; }
    // Texels of level 0 that the cell covers.
    int CoveredTexels(int kind, int elevation, int view, int frame) const;
    // Lets go of the texels (once they are on the GPU); the palette and kinds stay.
    void DropTexels() { levels_.clear(); levels_.shrink_to_fit(); }

private:
    std::vector<std::string> names_;
    std::vector<Level> levels_;
    std::vector<PaletteEntry> palette_;
    std::vector<Vec4> bounds_;  // by row, then view
};

}  // namespace ls
