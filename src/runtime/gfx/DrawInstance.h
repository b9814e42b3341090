#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

// One instance of an instanced mesh draw, as the vertex shader reads it (128 bytes).
struct DrawInstance {
    Mat4 model{1.0f};
    Vec4 colorA{1.0f};    // first colour slot
    Vec4 colorB{1.0f};    // second colour slot
    Vec4 emission{0.0f};  // rgb; a = 1 when the whole surface glows (not only the windows)
    Vec4 walk{0.0f};      // x = phase (radians), y = stride amount 0..1
};

// One quad: sprites, decals, particles and line strips (64 bytes).
struct QuadInstance {
    Vec4 centre{0.0f};  // xyz, w = picture (QuadPicture)
    Vec4 axisU{0.0f};   // half width
    Vec4 axisV{0.0f};   // half height
    Vec4 color{1.0f};
};

// The pictures the quad shader draws.
enum class QuadPicture : int { Solid = 0, SoftDot = 1, Ring = 2, Cross = 3, Blood = 4, Landing = 5, Streak = 6, Flash = 7,
                               Circle = 8, Scorch = 9, Danger = 10, Sector = 11, Mine = 12, Tracer = 13, Fire = 14, Puff = 15 };

}  // namespace ls
