// The world's level data as it ships: the generator, the three chunk sets, the border, the
// lighting presets and the sound bed, read by the real loader from the data folder.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "WorldTestKit.h"
#include "match/GameController.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/engine/StateDump.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Light.h"
#include "runtime/render/MaterialLibrary.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "world/GameAudioController.h"
#include "world/GameMapGenerator.h"
#include "world/GameMapOther.h"

namespace ls::test {
namespace {

constexpr const char* kWorldObjects = "levels/world-objects.json";

// Sides as the road-neighbour set names them.
enum Side { kMinusX = 1, kPlusX = 2, kPlusY = 4, kMinusY = 8 };

// The sides a library road mesh leaves open at yaw 0: the meshes run along z.
int MeshSides(const std::string& mesh) {
    if (mesh == "road_straight") return kPlusY | kMinusY;
    if (mesh == "road_corner") return kPlusY | kPlusX;
    if (mesh == "road_t") return kPlusY | kPlusX | kMinusX;
    if (mesh == "road_cross") return kPlusY | kPlusX | kMinusX | kMinusY;
    return -1;
}

// The sides after a turn by `yaw` degrees (positive turns +z, grid +y, towards +x).
int Turned(int sides, float yaw) {
    int quarter = static_cast<int>(std::lround(yaw / 90.0f)) % 4;
    if (quarter < 0) quarter += 4;
    static const int kClockwise[4] = {kPlusY, kPlusX, kMinusY, kMinusX};
    int out = 0;
    for (int i = 0; i < 4; ++i)
        if (sides & kClockwise[i]) out |= kClockwise[(i + quarter) % 4];
    return out;
}

float WorldYaw(const GameObject& o) {
    const Vec3 f = o.rotation() * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z) * 180.0f / math::kPi;
}

// The world objects loaded into a level that has a match controller, with the menu's choices
// in the store.
struct ShippedWorld {
    TempStore temp{"world-data.db"};
    Scene scene;
    DataLoader loader{scene, DataFolder(LS_SOURCE_DATA_DIR)};
    std::vector<std::string> errors;
    GameController* controller = nullptr;
    GameMapGenerator* gen = nullptr;

    ShippedWorld(const std::map<std::string, int32_t>& settings, uint64_t seed) {
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        scene.random().Seed(seed);
        for (const auto& [key, value] : settings) temp.store->SetInt(key, value);
        scene.SetStore(temp.store.get());
        scene.AddSystem(std::make_unique<AudioSystem>(scene));
        MaterialLibrary::Of(scene);  // the level's templates name materials, as in the game
        loader.LoadLevelList();
        {
            Scene::Construction scope(scene);
            controller = scene.CreateObject("GameController")->AddComponent<GameController>();
        }
        loader.LoadLevelFile(kWorldObjects);
        gen = scene.FindFirst<GameMapGenerator>();
    }

    // The chunk on each cell, by the position it was created at.
    std::map<std::pair<int, int>, GameObject*> Chunks() const {
        std::map<std::pair<int, int>, GameObject*> out;
        for (GameObject* o : scene.AllObjects()) {
            if (o->parent() || o->layer() != 8) continue;  // chunks are top-level Ground objects
            const int x = static_cast<int>(std::lround(o->position().x / gen->chunkSize)) + gen->map.width / 2;
            const int y = static_cast<int>(std::lround(o->position().z / gen->chunkSize)) + gen->map.height / 2;
            EXPECT_EQ(out.count({x, y}), 0u) << "two chunks on " << x << "," << y;
            out[{x, y}] = o;
        }
        return out;
    }
};

int RoadNeighbours(const Map& m, int x, int y) {
    int s = 0;
    if (m.chunkType[x - 1][y] == 1) s |= kMinusX;
    if (m.chunkType[x + 1][y] == 1) s |= kPlusX;
    if (m.chunkType[x][y + 1] == 1) s |= kPlusY;
    if (m.chunkType[x][y - 1] == 1) s |= kMinusY;
    return s;
}

// Every chunk set builds a whole city from the shipped templates: one chunk per cell, the border
// tagged, every road piece open exactly towards its road neighbours, blocks facing the way the
// generator turned them, roofs and water tagged on their layers, civilians and spawners placed.
TEST(WorldData, EveryChunkSetAssemblesAConsistentCity) {
    const std::vector<std::vector<std::string>> blockNames = {
        {"CityBlockTower", "CityBlockOffices", "CityBlockFlats", "CityBlockShops", "CityBlockLow", "CityPark"},
        {"WoodForest", "WoodGrove", "WoodCabin", "WoodPond"},
        {"FarmWheat", "FarmPlough", "FarmYard", "FarmRiver"}};
    for (int set = 0; set < 3; ++set) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("chunk set " + std::to_string(set) + ", seed " + std::to_string(seed));
            ShippedWorld w({{"gen_CurentChunkSet", set}, {"gen_MapSizeWidth", 16}, {"gen_MapSizeHeight", 14},
                            {"gen_MapRoadIterations", 6}, {"gen_HumansValue", 100}},
                           seed);
            ASSERT_NE(w.gen, nullptr);
            EXPECT_TRUE(w.errors.empty()) << w.errors.front();
            const Map& m = w.gen->map;
            ASSERT_EQ(m.width, 16);
            ASSERT_EQ(m.height, 14);
            EXPECT_EQ(w.controller->HumanSaveGoal, 2 * (16 + 14) - 8);

            auto chunks = w.Chunks();
            ASSERT_EQ(chunks.size(), 16u * 14u);
            std::set<std::string> blocksSeen;
            int roadCells = 0;
            for (int x = 0; x < m.width; ++x) {
                for (int y = 0; y < m.height; ++y) {
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                    GameObject* c = chunks[{x, y}];
                    ASSERT_NE(c, nullptr);
                    EXPECT_TRUE(m.chunkIsPlaced[x][y]);
                    if (m.IsBorder(x, y)) {
                        EXPECT_EQ(c->name(), "Border");
                        EXPECT_TRUE(c->CompareTag("LevelBorder"));
                        continue;
                    }
                    if (m.chunkType[x][y] == 1) {
                        ++roadCells;
                        const GameObject* surface = c->Find("Surface");
                        ASSERT_NE(surface, nullptr) << c->name();
                        const auto* r = surface->GetComponent<MeshRenderer>();
                        ASSERT_NE(r, nullptr);
                        const int open = MeshSides(r->mesh);
                        ASSERT_GE(open, 0) << r->mesh;
                        EXPECT_EQ(Turned(open, WorldYaw(*surface)), RoadNeighbours(m, x, y)) << c->name();
                    } else {
                        blocksSeen.insert(c->name());
                        EXPECT_NE(std::find(blockNames[set].begin(), blockNames[set].end(), c->name()), blockNames[set].end())
                            << c->name();
                    }
                }
            }
            if (seed == 1) {
                EXPECT_GE(blocksSeen.size(), 3u);
            }

            // Roofs and water: tagged, on their layers, with something to hit.
            for (GameObject* roof : w.scene.FindWithTag("RoofTop")) {
                EXPECT_EQ(roof->layer(), 12);
                EXPECT_NE(roof->GetComponent<Collider>(), nullptr);
            }
            for (GameObject* water : w.scene.FindWithTag("Water")) {
                EXPECT_EQ(water->layer(), 4);
                EXPECT_NE(water->GetComponent<Collider>(), nullptr);
            }
            const size_t civilians = w.scene.FindWithTag("Human").size();
            EXPECT_EQ(civilians, static_cast<size_t>(roadCells * m.humansPerChunk));
            EXPECT_LE(w.gen->zombieSpawnersCurrent, 10);
        }
    }
}

// What a ray from the camera finds where the player taps: the ground of a road, the roof of a
// building (a sniper's place), water, the border, each with the tag that the placement rules read.
TEST(WorldData, RaysFromAboveMeetTheSurfacesThePlacementRulesRead) {
    struct Case {
        int set;
        const char* chunk;
        const char* child;  // where to aim, or null for the chunk's centre
        const char* tag;
        int layer;
    };
    const Case cases[] = {
        {0, "CityRoadI", nullptr, "Untagged", 8},
        {0, "CityBlockOffices", "Offices/Roof", "RoofTop", 12},
        {0, "CityBlockTower", "Tower/Roof", "RoofTop", 12},
        {1, "WoodPond", "Pond", "Water", 4},
        {2, "FarmRiver", "River", "Water", 4},
        {2, "FarmYard", "Barn/Roof", "RoofTop", 12},
        {0, "Border", nullptr, "LevelBorder", 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chunk);
        // Enough cells that every block appears somewhere.
        ShippedWorld w({{"gen_CurentChunkSet", k.set}, {"gen_MapSizeWidth", 30}, {"gen_MapSizeHeight", 30},
                        {"gen_MapRoadIterations", 10}},
                       7);
        GameObject* target = nullptr;
        for (GameObject* o : w.scene.AllObjects())
            if (!o->parent() && o->name() == k.chunk) target = o;
        ASSERT_NE(target, nullptr);
        if (k.child) target = target->Find(k.child);
        ASSERT_NE(target, nullptr);
        PhysicsWorld& physics = PhysicsWorld::Of(w.scene);
        physics.SyncTransforms();
        RaycastHit hit;
        const Vec3 at = target->position();
        ASSERT_TRUE(physics.Raycast(Ray{Vec3(at.x + 0.3f, 100.0f, at.z + 0.3f), Vec3(0, -1, 0)}, hit));
        ASSERT_NE(hit.gameObject, nullptr);
        EXPECT_TRUE(hit.gameObject->CompareTag(k.tag)) << hit.gameObject->name() << " " << hit.gameObject->tag();
        EXPECT_EQ(hit.gameObject->layer(), k.layer) << hit.gameObject->name();
    }
}

// The walkable mesh, built once the city stands: streets, pavements, parks and roofs carry it;
// building footprints, water and the border do not; every civilian and spawner starts on it.
TEST(WorldData, WalkableMeshCoversStreetsAndRoofsButNotBuildingsWaterOrBorder) {
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE("chunk set " + std::to_string(set));
        ShippedWorld w({{"gen_CurentChunkSet", set}, {"gen_MapSizeWidth", 24}, {"gen_MapSizeHeight", 24},
                        {"gen_MapRoadIterations", 8}, {"gen_HumansValue", 300}},
                       11);
        NavigationSystem& nav = NavigationSystem::Of(w.scene);
        ASSERT_TRUE(nav.hasNavMesh());
        Vec3 on;
        for (GameObject* human : w.scene.FindWithTag("Human"))
            EXPECT_TRUE(nav.SamplePosition(human->position(), 0.5f, on)) << human->position().x << "," << human->position().z;
        for (GameObject* o : w.scene.AllObjects()) {
            if (o->parent()) continue;
            const Vec3 at = o->position();
            if (o->name() == "ZombieSpawner") {
                EXPECT_TRUE(nav.SamplePosition(at, 0.5f, on)) << "spawner";
            }
            if (o->CompareTag("LevelBorder")) {
                EXPECT_FALSE(nav.SamplePosition(at, 1.0f, on)) << "border";
            }
        }
        int roofs = 0, footprints = 0, waters = 0;
        for (GameObject* roof : w.scene.FindWithTag("RoofTop")) {
            const Vec3 top = roof->position() + Vec3(0, 0.1f, 0);
            ASSERT_TRUE(nav.SamplePosition(top + Vec3(0, 0.3f, 0), 0.6f, on)) << roof->parent()->name();
            EXPECT_NEAR(on.y, top.y, 0.25f);
            ++roofs;
            // At the foot of the same building, inside its walls, there is no ground to walk on.
            const Vec3 foot = roof->parent()->position();
            EXPECT_FALSE(nav.SamplePosition(foot, 1.0f, on)) << roof->parent()->name();
            ++footprints;
        }
        for (GameObject* water : w.scene.FindWithTag("Water")) {
            EXPECT_FALSE(nav.SamplePosition(water->position(), 1.0f, on)) << water->name();
            ++waters;
        }
        EXPECT_GT(roofs + waters, 0);
        EXPECT_EQ(footprints, roofs);
    }
}

// Four presets that a player tells apart: the two day ones bright, the two night ones dark; the
// rain object and the sound bed wired up; the ambient loop follows location and time.
TEST(WorldData, LightingPresetsRainAndSoundBedAreWired) {
    auto luminance = [](const Vec4& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; };
    struct Case {
        int set;
        int time;
        int weather;
        int fog;
        const char* ambient;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "ambient_city_day"},    {0, 3, 1, 20, "ambient_city_night"},
        {1, 1, 2, 5, "ambient_nature_day"},  {2, 2, 0, 1, "ambient_nature_night"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ambient);
        ShippedWorld w({{"gen_CurentChunkSet", k.set}, {"gen_OtherTime", k.time}, {"gen_OtherWeather", k.weather},
                        {"gen_OtherFog", k.fog}, {"gen_MapSizeWidth", 8}, {"gen_MapSizeHeight", 8}},
                       3);
        EXPECT_TRUE(w.errors.empty()) << w.errors.front();
        const auto* other = w.scene.FindFirst<GameMapOther>(true);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->sceneLightTypes.size(), 4u);
        for (int day = 0; day < 2; ++day)
            for (int night = 2; night < 4; ++night) {
                const SceneLightType& d = other->sceneLightTypes[day];
                const SceneLightType& n = other->sceneLightTypes[night];
                EXPECT_GT(luminance(d.ambientColor), 1.5f * luminance(n.ambientColor)) << day << " vs " << night;
            }
        EXPECT_GT(luminance(other->sceneLightTypes[1].lightColor), 2.0f * luminance(other->sceneLightTypes[3].lightColor));

        const Light* sun = other->sunLight.get();
        ASSERT_NE(sun, nullptr);
        EXPECT_EQ(sun->color, other->sceneLightTypes[k.time].lightColor);
        // The sun shines downwards in every preset.
        EXPECT_LT(sun->direction().y, -0.2f);
        const GameObject* rain = other->objectRain.get();
        ASSERT_NE(rain, nullptr);
        EXPECT_EQ(rain->activeSelf(), k.weather != 0);
        EXPECT_EQ(RenderSettings::Of(w.scene).fog, k.fog >= 1);

        const auto* audio = w.scene.FindFirst<GameAudioController>(true);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->gameController.get(), w.controller);
        ASSERT_NE(audio->soundsAmbient.get(), nullptr);
        ASSERT_NE(audio->soundsAmbient->clip.get(), nullptr);
        EXPECT_EQ(audio->soundsAmbient->clip->name(), k.ambient);
        EXPECT_TRUE(audio->soundsAmbient->loop);
        ASSERT_NE(audio->musicAmbient.get(), nullptr);
        ASSERT_NE(audio->musicAmbientEnd.get(), nullptr);
        EXPECT_NE(audio->musicAmbient.get(), audio->musicAmbientEnd.get());
        // The final music is heard only if its source starts as the cross-fade enables it.
        EXPECT_TRUE(audio->musicAmbientEnd->playOnAwake);
        EXPECT_TRUE(audio->musicAmbientEnd->loop);
    }
}

// The state dump carries the map model: both grids indexed [x][y], the road count, the civilians
// per road cell and the spawners made, the same values the generator holds.
TEST(WorldData, StateDumpShowsTheMapRecord) {
    ShippedWorld w({{"gen_MapSizeWidth", 9}, {"gen_MapSizeHeight", 7}, {"gen_MapRoadIterations", 3}}, 5);
    const OrderedJson dump = StateDump::Build(w.scene);
    const OrderedJson* generator = nullptr;
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"])
            if (c["class"] == "GameMapGenerator") generator = &c;
    ASSERT_NE(generator, nullptr);
    const OrderedJson& m = (*generator)["map"];
    const Map& map = w.gen->map;
    EXPECT_EQ(m["width"], 9);
    EXPECT_EQ(m["height"], 7);
    ASSERT_EQ(m["chunkType"].size(), 9u);
    ASSERT_EQ(m["chunkIsPlaced"].size(), 9u);
    for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(m["chunkType"][x].size(), 7u);
        for (int y = 0; y < 7; ++y) {
            EXPECT_EQ(m["chunkType"][x][y], map.chunkType[x][y]);
            EXPECT_EQ(m["chunkIsPlaced"][x][y], true);
        }
    }
    EXPECT_EQ(m["roadChunkCount"], map.roadChunkCount);
    EXPECT_GT(map.roadChunkCount, 0);
    EXPECT_EQ(m["humansPerChunk"], map.humansPerChunk);
    EXPECT_EQ((*generator)["zombieSpawnersCurrent"], w.gen->zombieSpawnersCurrent);
}

}  // namespace
}  // namespace ls::test
