#pragma once
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/scene/RecordDescriptor.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Sprites that share one colour, drawn once when their object is created.
struct SpriteGroup {
    Vec4 color{1.0f};
    std::vector<Ref<SpriteRenderer>> sprites;
};

LS_DECLARE_RECORD(SpriteGroup);

}  // namespace ls
