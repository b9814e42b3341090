/*
 * Registers the renderer's fields and gives access to its material slots, both for drawing and for
 * game code that changes them.
 */
#include "runtime/render/MeshRenderer.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(MeshRenderer) {
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("materials", &MeshRenderer::materials);
    c.Field("castShadows", &MeshRenderer::castShadows);
    c.Field("receiveShadows", &MeshRenderer::receiveShadows);
    c.Field("color", &MeshRenderer::color);
}

const Material* MeshRenderer::MaterialAt(size_t slot) const {
    if (materials.empty()) return nullptr;
    // With two materials, slot 5 gives the one at index 1. The empty check above keeps size() - 1
    // from wrapping.
    return materials[slot < materials.size() ? slot : materials.size() - 1].get();
}

// Slots skipped while growing stay empty; a null material empties the slot and its name.
void MeshRenderer::SetMaterial(size_t slot, const Material* material) {
    if (slot >= materials.size()) materials.resize(slot + 1);
    materials[slot].ptr = material;
    materials[slot].name = material ? material->name : std::string();
}

}  // namespace ls
