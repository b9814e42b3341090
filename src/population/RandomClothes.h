#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/scene/AssetRef.h"

namespace ls {

class MeshRenderer;
class Scene;

// Civilians and zombies each draw a shirt from one pool and trousers from the other (in that
// order, from the scene's random generator) and put them on their figure's two colour slots.
// The error line when a pool is empty or the figure is missing names the behaviour's class and
// its object; it is only put together then, as every new figure passes here.
void PutOnRandomClothes(Scene& scene, std::string_view who, const std::string& objectName,
                        const std::vector<AssetRef<Material>>& shirts, const std::vector<AssetRef<Material>>& trousers,
                        MeshRenderer* figure);

}  // namespace ls
