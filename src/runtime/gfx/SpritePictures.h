#pragma once
#include <optional>
#include <string_view>

#include "runtime/gfx/DrawInstance.h"

namespace ls {

// The generated picture a SpriteRenderer's `sprite` names: "blood", "cross", "landing", "circle",
// "ring", "dot", "glow", "streak", "scorch", "danger", "sector", "mine", "tracer"; "" and "solid"
// name the plain tinted quad. Nothing for any other name (the renderer then draws the plain quad
// and says so once).
std::optional<QuadPicture> SpritePicture(std::string_view sprite);

}  // namespace ls
