#pragma once
#include <deque>
#include <string>

#include "runtime/render/Material.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class DataFolder;
class Scene;

// Owns the game's materials and lends them to level data through scene.assets().
// It lives as a scene system so that the materials outlive every component that points at them.
//
// data/materials.json:
//   {"materials": {"Brick": {"color": "#a0503c", "color2": [1,1,1], "emissionColor": "#ffd080",
//                            "emissionStrength": 0.8}, ...}}
// Every key of a material is optional (white, no emission). A material named "Default" (white)
// always exists, so a renderer never has to invent one.
class MaterialLibrary : public SceneSystem {
public:
    // The scene's library, added on first use.
    static MaterialLibrary& Of(Scene& scene);

    // Reads materials from JSON text; `fileName` names the file in errors. Throws DataError
    // ("<file>: <json pointer>: expected ...") and then registers nothing from that text.
    void LoadText(Scene& scene, const std::string& fileName, const std::string& text);
    // Reads a file of the data folder, e.g. "materials.json".
    void LoadFile(Scene& scene, const DataFolder& folder, const std::string& relativePath);

    const Material* Find(const std::string& name) const;
    size_t size() const { return materials_.size(); }

private:
    Material& Put(Scene& scene, const std::string& name);
    std::deque<Material> materials_;  // a deque keeps the lent pointers valid as it grows
};

}  // namespace ls
