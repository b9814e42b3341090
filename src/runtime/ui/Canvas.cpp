/*
 * Registers the canvas fields and computes the one factor that scales reference pixels to the
 * current screen.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Canvas) {
    c.Field("referenceResolution", &Canvas::referenceResolution);
    c.Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFactor(int screenWidth, int screenHeight, const Vec2& reference) {
    // Without a positive size on both sides there is no usable ratio, so the scale stays 1 and
    // nothing divides by zero.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    // 1280 x 1024 against 1920 x 1080 gives min(0.667, 0.948) = 0.667.
    return std::min(static_cast<float>(screenWidth) / reference.x, static_cast<float>(screenHeight) / reference.y);
}

float Canvas::scaleFactor() const { return ScaleFactor(scene().screenWidth(), scene().screenHeight(), referenceResolution); }

}  // namespace ls
