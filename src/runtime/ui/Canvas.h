#pragma once
#include <cstdint>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// The root of a widget tree. Layout is done in reference pixels of a 1920 x 1080 canvas that is
// scaled to the screen by one factor, min(screenW / 1920, screenH / 1080): the whole reference
// canvas always fits, and on a screen of another aspect the canvas grows in the other direction,
// so widgets anchored to a corner stay in that corner and centred ones stay centred.
//
// Renderer: canvases draw after the world, in ascending sortingOrder (ties: creation order);
// inside one canvas widgets draw in tree order, parents before children, later siblings on top
// (UiSystem::CollectDrawList gives exactly that order, the same one its hit tests use).
class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1920.0f, 1080.0f};
    int32_t sortingOrder = 0;

    // Screen pixels per reference pixel.
    float scaleFactor() const;
    static float ScaleFactor(int screenWidth, int screenHeight, const Vec2& reference);
};

}  // namespace ls
