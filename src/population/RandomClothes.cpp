/*
 * Draws one material from each of two pools and writes the pair to a figure's renderer, or logs an
 * error and leaves the figure's materials as they were.
 */
#include "population/RandomClothes.h"

#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

// Null for an empty pool, with no draw made; otherwise a pointer into the pool itself, good only
// while that vector is unchanged.
const AssetRef<Material>* Pick(Random& random, const std::vector<AssetRef<Material>>& pool) {
    if (pool.empty()) return nullptr;
    return &pool[static_cast<size_t>(random.Range(0, static_cast<int32_t>(pool.size())))];
}

}  // namespace

void PutOnRandomClothes(Scene& scene, std::string_view who, const std::string& objectName,
                        const std::vector<AssetRef<Material>>& shirts, const std::vector<AssetRef<Material>>& trousers,
                        MeshRenderer* figure) {
    // Both draws come before the checks, so a missing figure uses up as many random numbers as a
    // dressed one.
    const AssetRef<Material>* a = Pick(scene.random(), shirts);
    const AssetRef<Material>* b = Pick(scene.random(), trousers);
    const auto error = [&](const char* what) {
        scene.log().Error(std::string(who) + " on \"" + objectName + "\": " + what);
    };
    if (!a || !b) error("mat_random_a and mat_random_b must not be empty");
    else if (figure) {
        // In place: a figure's two slots lie inside its renderer, so nothing is allocated.
        MaterialSlots& slots = figure->materials;
        slots.resize(2);
        slots[0] = *a;
        slots[1] = *b;
    }
    else error("meshRenderer is not set");
}

}  // namespace ls
