#pragma once
#include "runtime/mesh/Mesh.h"

namespace ls {

// A far figure: one box per swinging limb, one for the body and one for the head, each the
// bounds of that part of the full figure and painted as most of its surface is. From a few
// dozen metres a figure is a dozen pixels tall and looks the same, at half the vertices (the
// software renderer's vertex work is what a crowd costs). Bottoms are left out: the tactical
// camera never looks up at a sole, and so are faces pressed against another box. Limbs keep
// their joints, so the far crowd still walks.
class FigureCoarse {
public:
    static Mesh Build(const Mesh& figure);
};

}  // namespace ls
