#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

class WorkerPool;

// Turns walkable and solid triangles into the tiles of a Detour mesh with Recast. Each tile is
// built on its own, in its own coordinates, from what reaches it (with a border), so tiles may
// be built on any thread in any order, and a tile that looks from its corner exactly like one
// already built takes that one's polygons; the tiles come back sorted by position.
class NavMeshBuilder {
public:
    struct Config {
        // Voxels of the mesh build: cell edge and height, in world units.
        float cellSize = 0.2f;
        float cellHeight = 0.2f;
        // The agents the mesh is made for: kept this far from walls, this tall, stepping this high.
        float agentRadius = 0.4f;
        float agentHeight = 1.8f;
        float agentMaxClimb = 0.4f;
        float agentMaxSlope = 45.0f;
        // Voxels per tile edge: 20 units, two chunks of a generated city, so that tiles repeat
        // as the chunks do (smaller tiles would repeat more often, but the borders they carry
        // cost more than the repeats save in a city of varied chunks).
        int tileSize = 100;
        // Tiles whose inputs, seen from the tile's corner, are identical (border included) are
        // built once and the polygons placed at each of them.
        bool reuseIdenticalTiles = true;
        // Told the fraction of the build done (0..1) from the calling thread as the tiles come
        // in, for a loading screen; the tiles are the same with or without it.
        std::function<void(float)> progress;
    };
    struct Tile {
        int x = 0, z = 0;
        unsigned char* data = nullptr;  // Detour tile data (dtAlloc'ed); whoever adds it owns it
        int size = 0;
        int polys = 0;
    };
    struct Result {
        Vec3 origin{0.0f};
        float tileWorldSize = 0.0f;
        int tilesX = 0, tilesZ = 0;
        int maxPolysPerTile = 0;
        std::vector<Tile> tiles;  // only tiles with polygons, by z then x
        int tilesBuilt = 0;       // Recast runs: tiles with inputs less the reused ones
    };

    NavMeshBuilder() = default;
    ~NavMeshBuilder();
    NavMeshBuilder(const NavMeshBuilder&) = delete;
    NavMeshBuilder& operator=(const NavMeshBuilder&) = delete;

    // A triangle that agents may walk on (if not too steep), or one of a solid obstacle.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable);
    // A solid box given by its corners (bottom face then top face); agents may walk on its top
    // when `walkable` (and the top is not too steep). Boxes are solid, not six faces: faces
    // alone would leave a tall building hollow, with room to walk inside.
    void AddBox(const Vec3 corners[8], bool walkable);
    size_t triangleCount() const { return areas_.size(); }
    size_t boxCount() const { return boxes_.size(); }

    // Builds every tile; false with a reason when there is nothing to build or Recast fails.
    bool Build(const Config& config, WorkerPool& pool, Result& out, std::string& error);
    // Frees tile data nobody took.
    static void FreeTiles(Result& r);

private:
    // A box as its corners and as the planes of its faces (normal x, y, z and offset; inside
    // where n.p + d <= 0), with its bounds.
    struct Box {
        Vec3 corners[8];
        float planes[6][4];
        float bmin[3], bmax[3];
        bool walkable = false;
        bool solid = false;    // has a volume (planes are valid)
        bool upright = false;  // its top faces straight up
    };
    static Box MakeBox(const Vec3 corners[8], bool walkable);

    std::vector<float> verts_;          // 9 floats per triangle
    std::vector<unsigned char> areas_;  // one per triangle
    std::vector<Box> boxes_;
};

}  // namespace ls
