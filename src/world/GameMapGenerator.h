#pragma once
#include <cstdint>
#include <vector>

#include "match/GameController.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"
#include "world/ChunkSet.h"
#include "world/Map.h"
#include "world/WorldDraws.h"

namespace ls {

// Builds the level's city before its first frame: reads the menu's generator settings, grows
// the road network by random walks, then creates one chunk per cell (border, road piece or
// block), the civilians on every road cell and the zombie spawners on the inner ring.
class GameMapGenerator : public Behaviour {
public:
    // What a stored setting may ask for (see LoadGeneratorSettings): a map has a border cell on
    // each side and at least one cell inside; the upper limits still build in a few seconds.
    static constexpr int32_t kMinMapSize = 3;
    static constexpr int32_t kMaxMapSize = 200;
    static constexpr int32_t kMaxRoadWalks = 1000;
    static constexpr int32_t kMaxHumans = 20000;
    static constexpr int32_t kMaxSpawners = 1000;
    // One road walk.
    struct Walk {
        Vec2 curPos{0.0f};
        Vec2 nextPos{0.0f};
        int32_t step = 0;
        int32_t curRoadLength = 0;
        Vec2 curDir{0.0f};
    };

    int32_t mapRoadIterations = 0;
    float chunkSize = 0.0f;
    std::vector<ChunkSet> chunkSets;
    int32_t currentChunkSet = 0;
    TemplateRef chunkBorder;
    Map map;
    TemplateRef humanPrefab;
    TemplateRef zombieSpawnerPrefab;
    int32_t humansValue = 0;
    int32_t zombiesValue = 0;
    int32_t zombieSpawnersMax = 10;
    int32_t zombieSpawnersCurrent = 0;
    bool debugMode = false;
    Ref<GameController> gameController;

    // Not level data: tests put a forced sequence of draws here before creation.
    WorldDraws draws;

    void Awake() override;

    void LoadGeneratorSettings();
    void GenerateMap();
    void GenerateMapProcedural();
    void Step(Walk& walk);
    Vec2 ChangeDirection(const Vec2& dir);
    bool RoadDetect(const Vec2& pos) const;
    GameObject* CreateChunk(const TemplateRef& obj, const Vec2& pos, const Vec3& rot);
    GameObject* CreateZombieSpawner(const Vec2& pos);

    // Centre of cell (x, y) in the world; the middle cell (integer division) sits at the origin.
    Vec3 CellCentre(int32_t x, int32_t y) const;

private:
    int32_t Draw(int32_t minInclusive, int32_t maxExclusive);
    float DrawReal(float minInclusive, float maxInclusive);
    int32_t RoadNeighbours(int32_t x, int32_t y) const;
    void CreateBlock(const ChunkSet& set, int32_t x, int32_t y);
    void CreateRoad(const ChunkSet& set, int32_t x, int32_t y);
    void CreateHumans(int32_t x, int32_t y);
    void BuildWalkableSurface();
};

}  // namespace ls
