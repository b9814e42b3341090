#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

// One instance of an instanced mesh draw, as the vertex shader reads it (128 bytes).
struct DrawInstance {
    Mat4 model{1.0f};
    Vec4 colorA{1.0f};    // first colour slot; a = how far the walk lifts the body (metres)
    Vec4 colorB{1.0f};    // second colour slot; a = 1 when it receives shadows
    Vec4 emission{0.0f};  // rgb; a = 1 when the whole surface glows (not only the windows)
    // The limbs' swing this frame as sine and cosine (arms xy, legs zw), worked out once per
    // figure: a software renderer would otherwise pay the sines at every vertex.
    Vec4 walk{0.0f, 1.0f, 0.0f, 1.0f};
};

// One far figure drawn as a camera-facing picture (80 bytes). Its atlas cell is picked once
// per figure here, not at each corner by a software renderer's vertex shader.
struct ImpostorInstance {
    Vec4 place{0.0f};     // feet xyz; w = heading: the turn about y from the world's +z to the figure's
    Vec4 colorA{1.0f};    // first colour slot; a = scale
    Vec4 colorB{1.0f};    // second colour slot; a = the atlas row (kind, elevation and the stride's frame)
    Vec4 emission{0.0f};  // rgb glow over the whole figure; a = the atlas column (the side seen)
    Vec4 cell{0.0f, 0.0f, 1.0f, 1.0f};  // the part of the cell the quad covers (FigureImpostor::Bounds)
};

// One quad: sprites, decals, particles and line strips (64 bytes).
struct QuadInstance {
    Vec4 centre{0.0f};  // xyz, w = picture (QuadPicture)
    Vec4 axisU{0.0f};   // half width; w = the picture's parameter (0 for its usual look)
    Vec4 axisV{0.0f};   // half height
    Vec4 color{1.0f};
};

// The pictures the quad shader draws.
enum class QuadPicture : int { Solid = 0, SoftDot = 1, Ring = 2, Cross = 3, Blood = 4, Landing = 5, Streak = 6, Flash = 7,
                               Circle = 8, Scorch = 9, Danger = 10, Sector = 11, Mine = 12, Tracer = 13, Fire = 14, Puff = 15 };

}  // namespace ls
