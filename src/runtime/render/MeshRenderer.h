#pragma once
#include <string>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/render/MaterialSlots.h"
#include "runtime/anim/NameField.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Shows a mesh of the mesh library at its object's world transform (localToWorld()).
//
// Renderer: `mesh` is the name of a mesh in the mesh library ("box", "cylinder", "figure", ...).
// `materials` are the mesh's material slots in order (a mesh with more parts than materials
// reuses the last; no material at all means the library's "Default"). `color` multiplies every
// slot's colours (a per-instance tint: zombies' skin, selection highlight). Objects inside an
// inactive hierarchy, or with the renderer disabled, are not drawn. Figures read the walk floats
// of an Animator on the same object or a parent ("Velocity", "Forward", "Side").
class MeshRenderer : public Behaviour {
public:
    // Interned, with the flags beside it: every figure has a renderer, and it fits in 96 bytes.
    AssetName mesh;
    bool castShadows = true;
    bool receiveShadows = true;
    MaterialSlots materials;
    Vec4 color{1.0f};

    // The material of slot i (the last one for slots past the end); null when there is none.
    const Material* MaterialAt(size_t slot) const;
    // Replaces one slot (grows the list as needed); game code swaps clothes colours this way.
    void SetMaterial(size_t slot, const Material* material);
};

}  // namespace ls
