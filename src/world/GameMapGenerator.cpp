#include "world/GameMapGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/engine/BuildProgress.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

// The navigation system is being written alongside; until its header is there the city is
// assembled without a walkable mesh.
#if __has_include("runtime/navigation/NavigationSystem.h")
#include "runtime/navigation/NavigationSystem.h"
#define LS_WORLD_HAS_NAVIGATION 1
#else
#define LS_WORLD_HAS_NAVIGATION 0
#endif

namespace ls {

namespace {

// Road-neighbour sides of a cell, as bits.
constexpr int32_t kMinusX = 1;
constexpr int32_t kPlusX = 2;
constexpr int32_t kPlusY = 4;
constexpr int32_t kMinusY = 8;

int32_t Cell(float v) { return static_cast<int32_t>(std::lround(v)); }

Quat Yaw(float degrees) { return math::Euler(0.0f, degrees, 0.0f); }

}  // namespace

void GameMapGenerator::Awake() {
    gameController = scene().FindFirst<GameController>();
    LoadGeneratorSettings();
    GenerateMap();
}

int32_t GameMapGenerator::Draw(int32_t minInclusive, int32_t maxExclusive) {
    return draws.Int(scene().random(), minInclusive, maxExclusive);
}

float GameMapGenerator::DrawReal(float minInclusive, float maxInclusive) {
    return draws.Real(scene().random(), minInclusive, maxInclusive);
}

void GameMapGenerator::LoadGeneratorSettings() {
    if (debugMode) return;
    const SettingsStore* store = scene().store();
    if (!store) return;
    // Values are taken as stored, except where they cannot be built: a map needs an inner cell
    // inside its border, and past the limits a city takes minutes and gigabytes to build. Those
    // are clamped for this match, with a warning; the store keeps what it has.
    constexpr int32_t kAny = std::numeric_limits<int32_t>::max();
    auto take = [&](const char* key, int32_t& field, int32_t low, int32_t high) {
        if (!store->HasKey(key)) return;
        const int32_t stored = store->GetInt(key);
        field = std::clamp(stored, low, high);
        if (field != stored)
            scene().log().Warning(std::string(key) + " " + std::to_string(stored) + " cannot be built; this match uses " +
                                  std::to_string(field) + " (" +
                                  (low == -kAny - 1 ? "at most " + std::to_string(high)
                                                    : "from " + std::to_string(low) + " to " + std::to_string(high)) + ")");
    };
    take("gen_MapSizeWidth", map.width, kMinMapSize, kMaxMapSize);
    take("gen_MapSizeHeight", map.height, kMinMapSize, kMaxMapSize);
    take("gen_MapRoadIterations", mapRoadIterations, -kAny - 1, kMaxRoadWalks);
    take("gen_CurentChunkSet", currentChunkSet, -kAny - 1, kAny);
    take("gen_HumansValue", humansValue, -kAny - 1, kMaxHumans);
    take("gen_ZombiesValue", zombiesValue, -kAny - 1, kAny);
    take("gen_ZombiesSpawnerCount", zombieSpawnersMax, -kAny - 1, kMaxSpawners);
}

Vec3 GameMapGenerator::CellCentre(int32_t x, int32_t y) const {
    // C++ integer division truncates towards zero, as the layout wants.
    return {chunkSize * static_cast<float>(x - map.width / 2), 0.0f, chunkSize * static_cast<float>(y - map.height / 2)};
}

// ------------------------------------------------------------------ road growth

void GameMapGenerator::GenerateMapProcedural() {
    for (auto& column : map.chunkType) std::fill(column.begin(), column.end(), 0);
    for (int32_t i = 0; i < mapRoadIterations; ++i) {
        const int32_t side = Draw(0, 4) % mapRoadIterations;
        Vec2 start{0.0f};
        Vec2 dir{0.0f};
        switch (side) {
            case 0:
                start = {static_cast<float>(Draw(1, map.width - 2)), static_cast<float>(map.height - 1)};
                dir = {0.0f, -1.0f};
                break;
            case 1:
                start = {static_cast<float>(map.width - 1), static_cast<float>(Draw(1, map.height - 2))};
                dir = {-1.0f, 0.0f};
                break;
            case 2:
                start = {static_cast<float>(Draw(1, map.width - 2)), 0.0f};
                dir = {0.0f, 1.0f};
                break;
            default:
                start = {0.0f, static_cast<float>(Draw(1, map.height - 2))};
                dir = {1.0f, 0.0f};
                break;
        }
        Walk walk;
        walk.curPos = start;
        walk.curDir = dir;
        walk.nextPos = start + dir;
        Step(walk);
    }
}

void GameMapGenerator::Step(Walk& walk) {
    for (;;) {
        map.chunkType[Cell(walk.curPos.x)][Cell(walk.curPos.y)] = 1;
        ++map.roadChunkCount;

        // Drawn on every pass, whether or not a turn may happen, so the sequence of draws does
        // not depend on the walk's state.
        const int32_t r = Draw(0, 100);
        if (walk.step >= 3 && r < 20 && walk.curRoadLength >= 2) {
            walk.curDir = ChangeDirection(walk.curDir);
            walk.curRoadLength = 0;
        }

        if (!map.Inside(Cell(walk.nextPos.x), Cell(walk.nextPos.y))) return;
        // Reaching the border ends a walk. Without this, a turn drawn on the last inner cell
        // would carry the walk onto the border and along it, into the corners.
        if (walk.step > 0 && map.IsBorder(Cell(walk.curPos.x), Cell(walk.curPos.y))) return;
        if (RoadDetect(walk.curPos)) return;

        // The new direction applies from the next cell on: a turn drawn here bends the road one
        // cell further along.
        walk.curPos = walk.nextPos;
        walk.nextPos = walk.nextPos + walk.curDir;
        ++walk.step;
        ++walk.curRoadLength;
    }
}

Vec2 GameMapGenerator::ChangeDirection(const Vec2& dir) {
    const bool left = Draw(0, 100) < 50;
    const int32_t dx = Cell(dir.x), dy = Cell(dir.y);
    if (dx == 0 && dy == 1) return left ? Vec2(-1, 0) : Vec2(1, 0);
    if (dx == -1 && dy == 0) return left ? Vec2(0, -1) : Vec2(0, 1);
    if (dx == 0 && dy == -1) return left ? Vec2(1, 0) : Vec2(-1, 0);
    if (dx == 1 && dy == 0) return left ? Vec2(0, 1) : Vec2(0, -1);
    return Vec2(0.0f);
}

bool GameMapGenerator::RoadDetect(const Vec2& pos) const {
    const int32_t x = Cell(pos.x), y = Cell(pos.y);
    const int32_t nx[4] = {x + 1, x - 1, x, x};
    const int32_t ny[4] = {y, y, y + 1, y - 1};
    int count = 0;
    for (int i = 0; i < 4; ++i)
        if (map.Inside(nx[i], ny[i]) && map.chunkType[nx[i]][ny[i]] == 1) ++count;
    return count > 1;
}

// ------------------------------------------------------------------ assembly

void GameMapGenerator::GenerateMap() {
    const int32_t w = map.width, h = map.height;
    map.chunkType.assign(static_cast<size_t>(std::max(w, 0)), std::vector<int32_t>(static_cast<size_t>(std::max(h, 0)), 0));
    map.chunkIsPlaced.assign(static_cast<size_t>(std::max(w, 0)), std::vector<bool>(static_cast<size_t>(std::max(h, 0)), false));

    GenerateMapProcedural();
    // The loading screen's shares of the build, as they take their time in a 100 x 100 city:
    // roads, the chunks column by column (an eighth), then the walkable mesh (most of it); what
    // the level does after the city stands is the last few percent.
    BuildProgress& progress = BuildProgress::Of(scene());
    progress.Report(0.01f);

    map.humansPerChunk = map.roadChunkCount != 0 ? humansValue / map.roadChunkCount : 0;
    if (map.humansPerChunk <= 0) map.humansPerChunk = 1;

    if (!debugMode) {
        if (GameController* gc = gameController.get()) gc->HumanSaveGoal = 2 * (h + w) - 8;
        else scene().log().Error("GameMapGenerator: the level has no GameController to take the saving goal");
    }

    if (currentChunkSet < 0 || currentChunkSet >= static_cast<int32_t>(chunkSets.size())) {
        scene().log().Error("GameMapGenerator: currentChunkSet " + std::to_string(currentChunkSet) + " is not one of the " +
                            std::to_string(chunkSets.size()) + " chunk sets; no chunk is created");
        return;
    }
    const ChunkSet& set = chunkSets[static_cast<size_t>(currentChunkSet)];

    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) {
            if (map.IsBorder(x, y)) {
                CreateChunk(chunkBorder, Vec2(x, y), Vec3(0.0f));
            } else if (map.chunkType[x][y] == 0) {
                CreateBlock(set, x, y);
            } else {
                CreateRoad(set, x, y);
                CreateHumans(x, y);
                if (map.IsInnerRing(x, y)) CreateZombieSpawner(Vec2(x, y));
            }
        }
        progress.Report(0.01f + 0.11f * static_cast<float>(x + 1) / static_cast<float>(w));
    }

    BuildWalkableSurface();
}

int32_t GameMapGenerator::RoadNeighbours(int32_t x, int32_t y) const {
    int32_t sides = 0;
    if (map.chunkType[x - 1][y] == 1) sides |= kMinusX;
    if (map.chunkType[x + 1][y] == 1) sides |= kPlusX;
    if (map.chunkType[x][y + 1] == 1) sides |= kPlusY;
    if (map.chunkType[x][y - 1] == 1) sides |= kMinusY;
    return sides;
}

void GameMapGenerator::CreateBlock(const ChunkSet& set, int32_t x, int32_t y) {
    const std::vector<TemplateRef>& list = set.chunkObjects;
    if (list.empty()) {
        scene().log().Error("GameMapGenerator: chunk set " + std::to_string(currentChunkSet) + " has no chunkObjects");
        return;
    }
    const TemplateRef& obj = list[static_cast<size_t>(Draw(0, static_cast<int32_t>(list.size())))];
    // The block's front faces a road: the only one, +x or -y of two opposite ones, either of a
    // corner, the one opposite the missing side of three, any with none or all four.
    int32_t yaw = 0;
    switch (RoadNeighbours(x, y)) {
        case 0:
        case kMinusX | kPlusX | kPlusY | kMinusY: yaw = 90 * Draw(0, 4); break;
        case kPlusY: yaw = 0; break;
        case kPlusX: yaw = 90; break;
        case kMinusY: yaw = 180; break;
        case kMinusX: yaw = 270; break;
        case kMinusX | kPlusX: yaw = 90; break;
        case kPlusY | kMinusY: yaw = 180; break;
        case kPlusY | kPlusX: yaw = 90 * Draw(0, 2); break;
        case kPlusX | kMinusY: yaw = 90 * Draw(1, 3); break;
        case kMinusX | kMinusY: yaw = 90 * Draw(2, 4); break;
        case kMinusX | kPlusY: yaw = 90 * Draw(3, 5); break;
        case kMinusX | kPlusX | kPlusY: yaw = 0; break;
        case kPlusX | kPlusY | kMinusY: yaw = 90; break;
        case kMinusX | kPlusX | kMinusY: yaw = 180; break;
        case kMinusX | kPlusY | kMinusY: yaw = 270; break;
        default: break;
    }
    CreateChunk(obj, Vec2(x, y), Vec3(0.0f, static_cast<float>(yaw), 0.0f));
}

void GameMapGenerator::CreateRoad(const ChunkSet& set, int32_t x, int32_t y) {
    const std::vector<TemplateRef>* list = nullptr;
    const char* listName = "";
    int32_t yaw = 0;
    bool straight = false;
    const int32_t sides = RoadNeighbours(x, y);
    switch (sides) {
        case kMinusX | kPlusX | kPlusY | kMinusY: list = &set.chunkRoadsX, listName = "chunkRoadsX", yaw = 0; break;
        case kPlusX | kPlusY | kMinusY: list = &set.chunkRoadsT, listName = "chunkRoadsT", yaw = 270; break;
        case kMinusX | kPlusX | kMinusY: list = &set.chunkRoadsT, listName = "chunkRoadsT", yaw = 0; break;
        case kMinusX | kPlusY | kMinusY: list = &set.chunkRoadsT, listName = "chunkRoadsT", yaw = 90; break;
        case kMinusX | kPlusX | kPlusY: list = &set.chunkRoadsT, listName = "chunkRoadsT", yaw = 180; break;
        case kMinusX | kPlusY: list = &set.chunkRoadsL, listName = "chunkRoadsL", yaw = 180; break;
        case kPlusX | kPlusY: list = &set.chunkRoadsL, listName = "chunkRoadsL", yaw = 270; break;
        case kPlusX | kMinusY: list = &set.chunkRoadsL, listName = "chunkRoadsL", yaw = 0; break;
        case kMinusX | kMinusY: list = &set.chunkRoadsL, listName = "chunkRoadsL", yaw = 90; break;
        case kMinusX | kPlusX: list = &set.chunkRoadsI, listName = "chunkRoadsI", straight = true; break;
        case kPlusY | kMinusY: list = &set.chunkRoadsI, listName = "chunkRoadsI", straight = true; break;
        default: return;  // a dead end: the road growth never leaves one
    }
    if (list->empty()) {
        scene().log().Error(std::string("GameMapGenerator: chunk set ") + std::to_string(currentChunkSet) + " has no " + listName);
        return;
    }
    const TemplateRef& obj = (*list)[static_cast<size_t>(Draw(0, static_cast<int32_t>(list->size())))];
    if (straight) yaw = (sides == (kMinusX | kPlusX) ? 0 : 90) + 180 * Draw(0, 3);
    CreateChunk(obj, Vec2(x, y), Vec3(0.0f, static_cast<float>(yaw), 0.0f));
}

void GameMapGenerator::CreateHumans(int32_t x, int32_t y) {
    const Vec3 centre = CellCentre(x, y);
    const float spread = chunkSize / 4.0f;
    for (int32_t i = 0; i < map.humansPerChunk; ++i) {
        const float dx = DrawReal(-spread, spread);
        const float dz = DrawReal(-spread, spread);
        const int32_t yaw = Draw(0, 360);
        scene().Instantiate(humanPrefab, Vec3(centre.x + dx, 0.0f, centre.z + dz), Yaw(static_cast<float>(yaw)));
    }
}

GameObject* GameMapGenerator::CreateChunk(const TemplateRef& obj, const Vec2& pos, const Vec3& rot) {
    const int32_t x = Cell(pos.x), y = Cell(pos.y);
    if (!map.Inside(x, y) || map.chunkIsPlaced[x][y]) return nullptr;
    GameObject* chunk = scene().Instantiate(obj, CellCentre(x, y), math::Euler(rot));
    map.chunkIsPlaced[x][y] = true;
    return chunk;
}

GameObject* GameMapGenerator::CreateZombieSpawner(const Vec2& pos) {
    if (zombieSpawnersCurrent >= zombieSpawnersMax) return nullptr;
    const int32_t x = Cell(pos.x), y = Cell(pos.y);
    // A third of a cell towards the nearest edge; later rules win at the ring's corners.
    const float third = chunkSize / 3.0f;
    Vec3 offset(0.0f);
    if (x == 1) offset = {-third, 0.0f, 0.0f};
    if (y == 1) offset = {0.0f, 0.0f, -third};
    if (x == map.width - 2) offset = {third, 0.0f, 0.0f};
    if (y == map.height - 2) offset = {0.0f, 0.0f, third};
    GameObject* spawner = scene().Instantiate(zombieSpawnerPrefab, CellCentre(x, y) + offset, Yaw(90.0f));
    ++zombieSpawnersCurrent;
    return spawner;
}

void GameMapGenerator::BuildWalkableSurface() {
    // The walkable mesh is built from the surfaces the chunks declare, once they all stand:
    // one build for the whole city instead of one per chunk.
#if LS_WORLD_HAS_NAVIGATION
    NavigationSystem& navigation = NavigationSystem::Of(scene());
    BuildProgress& progress = BuildProgress::Of(scene());
    if (progress.building()) navigation.settings().mesh.progress = [&progress](float f) { progress.Report(0.12f + 0.86f * f); };
    navigation.BuildNavMesh();
    navigation.settings().mesh.progress = nullptr;
#endif
}

LS_CLASS(GameMapGenerator) {
    c.Field("mapRoadIterations", &GameMapGenerator::mapRoadIterations);
    c.Field("chunkSize", &GameMapGenerator::chunkSize);
    c.Field("chunkSets", &GameMapGenerator::chunkSets);
    c.Field("currentChunkSet", &GameMapGenerator::currentChunkSet);
    c.Field("chunkBorder", &GameMapGenerator::chunkBorder);
    c.Field("map", &GameMapGenerator::map);
    c.Field("humanPrefab", &GameMapGenerator::humanPrefab);
    c.Field("zombieSpawnerPrefab", &GameMapGenerator::zombieSpawnerPrefab);
    c.Field("humansValue", &GameMapGenerator::humansValue);
    c.Field("zombiesValue", &GameMapGenerator::zombiesValue);
    c.Field("zombieSpawnersMax", &GameMapGenerator::zombieSpawnersMax);
    c.Field("zombieSpawnersCurrent", &GameMapGenerator::zombieSpawnersCurrent);
    c.Field("debugMode", &GameMapGenerator::debugMode);
    c.Field("gameController", &GameMapGenerator::gameController);
    c.Method<&GameMapGenerator::LoadGeneratorSettings>("LoadGeneratorSettings");
    c.Method<&GameMapGenerator::GenerateMap>("GenerateMap");
    c.Method<&GameMapGenerator::GenerateMapProcedural>("GenerateMapProcedural");
}

}  // namespace ls
