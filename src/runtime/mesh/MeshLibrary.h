#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/mesh/Mesh.h"

namespace ls {

class AssetRegistry;

// Every mesh the level data may name, built once by our own code: the basic shapes, buildings,
// road pieces, trees, lamps and the jointed figures. The renderer uploads each one once and
// draws it instanced; level data refers to them by name through the asset registry.
class MeshLibrary {
public:
    MeshLibrary();

    // Null for a name the library does not have.
    const Mesh* Find(const std::string& name) const;
    std::vector<std::string> Names() const;
    // Lends every mesh to the registry under its name, for AssetRef<Mesh> fields.
    void RegisterAssets(AssetRegistry& assets) const;

private:
    void Add(const std::string& name, Mesh mesh);
    std::map<std::string, std::unique_ptr<Mesh>> meshes_;
};

}  // namespace ls
