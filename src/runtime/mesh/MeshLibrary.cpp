/*
 * Builds a fixed set of named meshes in the constructor and then only reads them. The map owns
 * each mesh through a unique_ptr, and Find and RegisterAssets hand out plain pointers into it. Add
 * is private and called by the constructor alone, so those pointers stay good until the library is
 * destroyed.
 */
#include "runtime/mesh/MeshLibrary.h"

#include "runtime/mesh/CityMeshes.h"
#include "runtime/mesh/FigureCoarse.h"
#include "runtime/mesh/FigureMesh.h"
#include "runtime/mesh/FigureParts.h"
#include "runtime/mesh/Primitives.h"
#include "runtime/mesh/VehicleMesh.h"
#include "runtime/scene/AssetRegistry.h"

namespace ls {

MeshLibrary::MeshLibrary() {
    Add("box", Primitives::Box());
    Add("cylinder", Primitives::Cylinder());
    Add("cone", Primitives::Cone());
    Add("sphere", Primitives::Sphere());
    Add("capsule", Primitives::Capsule());
    Add("plane", Primitives::Plane());
    Add("quad", Primitives::Quad());

    // Blocks for a 10 m chunk with its pavement: footprints up to 7 m leave the kerb free.
    Add("building_low", CityMeshes::Building(7.0f, 7.0f, 6.0f, 1));
    Add("building_mid", CityMeshes::Building(7.0f, 7.0f, 12.0f, 2));
    Add("building_tall", CityMeshes::Building(7.0f, 7.0f, 21.0f, 3));
    Add("building_tower", CityMeshes::Building(5.0f, 5.0f, 30.0f, 4));
    Add("building_wide", CityMeshes::Building(7.0f, 3.5f, 9.0f, 5));
    Add("house", CityMeshes::Building(5.0f, 5.0f, 3.0f, 6));

    Add("road_straight", CityMeshes::RoadStraight());
    Add("road_corner", CityMeshes::RoadCorner());
    Add("road_t", CityMeshes::RoadT());
    Add("road_cross", CityMeshes::RoadCross());
    Add("road_end", CityMeshes::RoadEnd());
    Add("pavement", CityMeshes::Pavement());
    Add("tree", CityMeshes::Tree());
    Add("lamp", CityMeshes::Lamp());

    Add("figure", FigureMesh::Build(FigureMesh::Kind::Person));
    Add("figure_soldier", FigureMesh::Build(FigureMesh::Kind::Soldier));
    Add("figure_hazard", FigureMesh::Build(FigureMesh::Kind::Hazard));
    // The two halves are cut from identical soldier builds, so put together they have the same
    // triangles as figure_soldier.
    Add("figure_soldier_legs", FigureParts::Lower(FigureMesh::Build(FigureMesh::Kind::Soldier)));
    Add("figure_soldier_upper", FigureParts::Upper(FigureMesh::Build(FigureMesh::Kind::Soldier)));
    Add("vehicle_hull", VehicleMesh::Hull());
    Add("vehicle_wheel", VehicleMesh::Wheel());
    // Figures told apart by their outline at the far view.
    Add("figure_zombie", FigureMesh::Build(FigureMesh::Kind::Zombie));
    Add("figure_sniper", FigureMesh::Build(FigureMesh::Kind::Sniper));
    // Far variants: the renderer swaps "<name>_coarse" in for "<name>" beyond the quality
    // level's figure detail distance.
    Add("figure_coarse", FigureCoarse::Build(FigureMesh::Build(FigureMesh::Kind::Person)));
    // The key has to be the full figure's name plus the suffix, and the source the same Kind, or
    // the far view would show another outline.
    Add("figure_zombie_coarse", FigureCoarse::Build(FigureMesh::Build(FigureMesh::Kind::Zombie)));
    Add("figure_sniper_coarse", FigureCoarse::Build(FigureMesh::Build(FigureMesh::Kind::Sniper)));
}

// Adding a name twice replaces the first mesh and frees it, so names in the constructor must
// differ.
void MeshLibrary::Add(const std::string& name, Mesh mesh) { meshes_[name] = std::make_unique<Mesh>(std::move(mesh)); }

// Looks the name up without inserting it, and the caller must not delete the result.
const Mesh* MeshLibrary::Find(const std::string& name) const {
    auto it = meshes_.find(name);
    return it == meshes_.end() ? nullptr : it->second.get();
}

// The map keeps its keys sorted, so the names come out in alphabetical order, not in the order
// they were added.
std::vector<std::string> MeshLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, mesh] : meshes_) out.push_back(name);
    return out;
}

void MeshLibrary::RegisterAssets(AssetRegistry& assets) const {
    // Passes the address only; ownership stays with the library, which has to outlive whoever uses
    // the pointer.
    for (const auto& [name, mesh] : meshes_) assets.Add<Mesh>(name, mesh.get());
}

}  // namespace ls
