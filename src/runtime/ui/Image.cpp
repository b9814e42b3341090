/*
 * Registers the image's fields and keeps the fill amount used for drawing within 0..1.
 */
#include "runtime/ui/Image.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

EnumNameList<FillMethod> EnumNames(FillMethod) {
    // Keep the order and count equal to the FillMethod enumerators.
    static const char* const kNames[] = {"none", "horizontal", "vertical", "radial360"};
    return {kNames, 4};
}

LS_CLASS(Image) {
    c.Base<Graphic>();
    c.Field("sprite", &Image::sprite);
    c.Field("fillMethod", &Image::fillMethod);
    c.Field("fillOrigin", &Image::fillOrigin);
    c.Field("fillAmount", &Image::fillAmount);
    c.Field("fillClockwise", &Image::fillClockwise);
}

void Image::SetFillAmount(float amount) { fillAmount = math::Clamp01(amount); }

// Clamped again because fillAmount is a public field and can be set without SetFillAmount.
float Image::shownFill() const { return fillMethod == FillMethod::none ? 1.0f : math::Clamp01(fillAmount); }

}  // namespace ls
