#pragma once
// What the game's frame benchmarks share: a scene with the runtime's systems, the level list, a
// match and its unit controller, a settings store of its own in a temporary folder (removed
// afterwards), and optionally the shipped world's 40 x 40 city with an outbreak of civilians and
// zombies (half of each) on random road cells and units placed the way a player would. Everything
// is seeded, so two builds face the same match.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/UnitHuman.h"
#include "runtime/anim/AnimationSystem.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/data/DataLoader.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "world/GameMapGenerator.h"

namespace ls::bench {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This thread's own processor time in milliseconds: the machine is shared, and a frame that lost
// the processor to another program for a while is not a slower frame.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}
inline double Median(std::vector<double> v) { return Quantile(std::move(v), 0.5); }
inline double Worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

inline int AllCores() { return WorkerPool::AvailableCores(); }

// Resident memory of this process in bytes (0 where /proc cannot tell).
inline size_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Units placed on the map: soldiers and vehicles on streets, snipers on roofs, hazard squads
// called in once the match runs.
struct Force {
    int soldiers = 0, snipers = 0, vehicles = 0, squads = 0;
    int total() const { return soldiers + snipers + vehicles + squads; }
};

class BenchOutbreak {
public:
    struct Options {
        const char* name = "ls-bench";  // the temporary folder's name
        bool city = true;               // the shipped world's generated city
        int total = 0;                  // civilians and zombies, half of each
        // Zombies in the southern third of the streets and everyone else in the north: the timed
        // frames are the outbreak spreading instead of a city of zombies.
        bool apart = false;
        Force force;
        int threads = 1;          // physics query threads and path threads
        bool audioSource = false;  // the match's own sound source, as the combat levels have it
        int citySide = 40;         // cells along each side of the square city
    };

    explicit BenchOutbreak(const Options& o) : options_(o) {
        folder_ = std::filesystem::temp_directory_path() / (std::string(o.name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        store_ = std::make_unique<SettingsStore>((folder_ / "settings.db").string());
        scene.SetStore(store_.get());
        scene.random().Seed(20261222);
        std::string error;
        if (!InstallSystems(scene, CommandLine{}, error)) throw std::runtime_error(error);
        PhysicsWorld::Of(scene).SetQueryThreads(o.threads);
        NavigationSystem::Of(scene).settings().pathThreads = o.threads;
        AnimationSystem::Of(scene).SetThreads(o.threads);
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error && errors++ < 5) std::fprintf(stderr, "%s\n", line.c_str());
        });
        loader = std::make_unique<DataLoader>(scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
        {
            Scene::Construction scope(scene);
            GameObject* root = scene.CreateObject("GameController");
            AudioSource* sound = o.audioSource ? root->AddComponent<AudioSource>() : nullptr;
            game = root->AddComponent<GameController>();
            if (sound) game->audioSource = sound;
            units = root->AddComponent<UnitController>();
        }
        if (o.city) BuildCity();
    }
    ~BenchOutbreak() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchOutbreak(const BenchOutbreak&) = delete;
    BenchOutbreak& operator=(const BenchOutbreak&) = delete;

    TemplateRef Load(const char* path) { return TemplateRef{loader->LoadTemplate(path)}; }
    SettingsStore& store() { return *store_; }
    NavigationSystem& nav() { return NavigationSystem::Of(scene); }

    // The match starts; the hazard squads are called in, which only a running match allows.
    void Start() {
        game->StartGame();
        Random placing;
        placing.Seed(78);
        if (options_.force.squads == 0) return;
        const TemplateRef squad = Load("templates/combat/Hazards.json");
        Scene::Construction scope(scene);
        for (int i = 0; i < options_.force.squads; ++i) scene.Instantiate(squad, OnRoad(north_, spread_, &placing), math::Identity());
    }
    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    size_t humans() const { return units->Humans.size(); }
    size_t zombies() const { return units->Zombies.size(); }
    size_t soldiers() const { return units->Soldiers.size(); }
    int roadCells() const { return static_cast<int>(roads_.size()); }
    // The road cell nearest the city's origin corner.
    Vec3 NearestRoadToOrigin() const {
        return *std::min_element(roads_.begin(), roads_.end(), [](const Vec3& a, const Vec3& b) { return glm::dot(a, a) < glm::dot(b, b); });
    }

    Scene scene;
    std::unique_ptr<DataLoader> loader;
    GameController* game = nullptr;
    UnitController* units = nullptr;
    GameMapGenerator* gen = nullptr;
    int errors = 0;

private:
    static constexpr const char* kWorldObjects = "levels/world-objects.json";

    void BuildCity() {
        // A larger city gets as many more streets as it has more room, so the share of road cells
        // stays the same.
        const int side = options_.citySide;
        store_->SetInt("gen_MapSizeWidth", side);
        store_->SetInt("gen_MapSizeHeight", side);
        store_->SetInt("gen_MapRoadIterations", std::max(1, static_cast<int>(std::lround(24.0 * side * side / 1600.0))));
        store_->SetInt("gen_CurentChunkSet", 0);
        store_->SetInt("gen_HumansValue", 0);
        store_->SetInt("gen_ZombiesSpawnerCount", 0);
        // The world's generator settings, with the population's own civilian and spawner.
        nlohmann::json level = nlohmann::json::parse(ReadText(std::filesystem::path(LS_SOURCE_DATA_DIR) / kWorldObjects));
        for (auto& obj : level["objects"])
            for (auto& c : obj["components"])
                if (c.value("class", "") == "GameMapGenerator") {
                    c["humanPrefab"] = "templates/population/Civilian.json";
                    c["zombieSpawnerPrefab"] = "templates/population/ZombieSpawner.json";
                }
        loader->LoadLevelText(kWorldObjects, level.dump());
        gen = scene.FindFirst<GameMapGenerator>();
        for (int32_t x = 1; x < gen->map.width - 1; ++x)
            for (int32_t y = 1; y < gen->map.height - 1; ++y)
                if (gen->map.chunkType[x][y] == 1) {
                    roads_.push_back(gen->CellCentre(x, y));
                    (y < gen->map.height / 3 ? south_ : north_).push_back(roads_.back());
                }
        if (options_.apart && (south_.empty() || north_.empty())) throw std::runtime_error("no streets in both parts of the map");
        if (!options_.apart) south_ = north_ = roads_;
        spread_ = gen->chunkSize / 4.0f;

        // The crowd first, drawn the same with or without units, so both face the same outbreak.
        const TemplateRef civilian = Load("templates/population/Civilian.json");
        const TemplateRef zombie = Load("templates/population/Zombie.json");
        int humans = static_cast<int>(scene.FindAll<UnitHuman>().size());
        int zombies = 0;
        {
            Scene::Construction scope(scene);
            while (humans + zombies < options_.total) {
                const bool human = humans <= zombies;
                scene.Instantiate(human ? civilian : zombie, OnRoad(human ? north_ : south_, spread_),
                                  math::Euler(0.0f, scene.random().Range(0.0f, 360.0f), 0.0f));
                (human ? humans : zombies)++;
            }
        }
        // The units come after, from a generator of their own, so the crowd stays the same.
        const Force& f = options_.force;
        if (f.soldiers + f.vehicles + f.snipers == 0) return;
        Random placing;
        placing.Seed(77);
        Scene::Construction scope(scene);
        const TemplateRef soldier = Load("templates/combat/Soldier.json");
        const TemplateRef vehicle = Load("templates/combat/Hummer.json");
        const TemplateRef sniper = Load("templates/combat/Sniper.json");
        for (int i = 0; i < f.soldiers; ++i) Place(soldier, OnRoad(north_, spread_, &placing), placing);
        for (int i = 0; i < f.vehicles; ++i) Place(vehicle, OnRoad(north_, spread_, &placing), placing);
        std::vector<GameObject*> roofs;
        const float southEdge = gen->CellCentre(0, gen->map.height / 3).z;
        for (GameObject* roof : scene.FindWithTag("RoofTop"))
            if (!options_.apart || roof->position().z >= southEdge) roofs.push_back(roof);
        for (int i = 0; i < f.snipers && !roofs.empty(); ++i) {
            const size_t k = static_cast<size_t>(placing.Range(0, static_cast<int32_t>(roofs.size())));
            Place(sniper, roofs[k]->position() + Vec3(0.0f, 0.1f, 0.0f), placing);
            roofs.erase(roofs.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    Vec3 OnRoad(const std::vector<Vec3>& cells, float spread, Random* random = nullptr) {
        Random& r = random ? *random : scene.random();
        const Vec3 c = cells[static_cast<size_t>(r.Range(0, static_cast<int32_t>(cells.size())))];
        return Vec3(c.x + r.Range(-spread, spread), 0.0f, c.z + r.Range(-spread, spread));
    }
    void Place(const TemplateRef& t, const Vec3& at, Random& random) {
        GameObject* o = scene.Instantiate(t, at, math::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f));
        if (NavMeshAgent* ag = o->GetComponent<NavMeshAgent>()) ag->Warp(at);
    }

    Options options_;
    std::filesystem::path folder_;
    std::unique_ptr<SettingsStore> store_;
    std::vector<Vec3> roads_, south_, north_;
    float spread_ = 0.0f;
};

}  // namespace ls::bench
