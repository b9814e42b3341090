#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Something visible on a widget: a Panel, an Image or a Text. Only graphics with raycastTarget
// catch the pointer. Abstract: level data names the concrete kinds.
//
// Renderer: multiply `color` by the tint of a Selectable that targets this graphic
// (Selectable::TintFor(*this)); skip graphics whose behaviour is disabled.
class Graphic : public Behaviour {
public:
    Vec4 color{1.0f};
    bool raycastTarget = true;

    ~Graphic() override = 0;
};

}  // namespace ls
