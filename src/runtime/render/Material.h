#pragma once
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/AssetRef.h"

namespace ls {

// A surface look, named in data/materials.json and referred to by name from level data
// (MeshRenderer.materials). Plain data: the MaterialLibrary owns every instance.
//
// Renderer: flat-shaded diffuse `color`; figure meshes paint their second colour slot (clothes)
// with `color2`; `emissionColor * emissionStrength` is added unlit (lit windows, lamps).
struct Material {
    std::string name;
    Vec4 color{1.0f};
    Vec4 color2{1.0f};
    Vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    float emissionStrength = 0.0f;
};

template <>
struct AssetKindName<Material> {
    static constexpr const char* kName = "a material";
};

}  // namespace ls
