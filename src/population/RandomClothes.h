#pragma once
#include <string>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/scene/AssetRef.h"

namespace ls {

class MeshRenderer;
class Scene;

// Civilians and zombies each draw a shirt from one pool and trousers from the other (in that
// order, from the scene's random generator) and put them on their figure's two colour slots.
// `who` starts the error line when a pool is empty or the figure is missing.
void PutOnRandomClothes(Scene& scene, const std::string& who, const std::vector<AssetRef<Material>>& shirts,
                        const std::vector<AssetRef<Material>>& trousers, MeshRenderer* figure);

}  // namespace ls
