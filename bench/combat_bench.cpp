// A firefight: 200 soldiers, 20 snipers on roofs, 5 armoured vehicles and 5 hazard squads against
// an outbreak of 5,000 civilians and zombies (half of each) on a 40 x 40 city, next to the same
// outbreak with no unit placed. The whole headless frame (every behaviour, physics with the
// sensing volumes, the crowd) on one thread, as the frame budget is meant for one core.
// The units go onto random road cells (the snipers onto random roofs) before the start, the
// squads just after it, as a player places them. Mixed on the same streets, the civilians and
// the soldiers (who are "human" to a zombie's bite) are nearly all caught within the two seconds
// before the timing starts; the second arrangement starts the zombies in the southern third of
// the streets and everyone else in the north, so the timed frames are a front line: zombies
// walking into the units' fire while the outbreak spreads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "combat/UnitHazard.h"
#include "combat/UnitSniper.h"
#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/UnitHuman.h"
#include "runtime/data/DataLoader.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "world/GameMapGenerator.h"

namespace {

using namespace ls;

constexpr const char* kWorldObjects = "levels/world-objects.json";

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Force {
    int soldiers = 0, snipers = 0, vehicles = 0, squads = 0;
};

class Firefight {
public:
    Firefight(int total, const Force& force, bool apart) : force_(force) {
        folder_ = std::filesystem::temp_directory_path() / ("ls-combat-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        store_ = std::make_unique<SettingsStore>((folder_ / "settings.db").string());
        store_->SetInt("gen_MapSizeWidth", 40);
        store_->SetInt("gen_MapSizeHeight", 40);
        store_->SetInt("gen_MapRoadIterations", 24);
        store_->SetInt("gen_CurentChunkSet", 0);
        store_->SetInt("gen_HumansValue", 0);
        store_->SetInt("gen_ZombiesSpawnerCount", 0);
        scene_.SetStore(store_.get());
        scene_.random().Seed(20261222);
        std::string error;
        if (!InstallSystems(scene_, CommandLine{}, error)) throw std::runtime_error(error);
        PhysicsWorld::Of(scene_).SetQueryThreads(1);
        NavigationSystem::Of(scene_).settings().pathThreads = 1;
        scene_.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error && errors_++ < 5) std::fprintf(stderr, "%s\n", line.c_str());
        });

        loader_ = std::make_unique<DataLoader>(scene_, DataFolder(LS_SOURCE_DATA_DIR));
        loader_->LoadLevelList();
        {
            Scene::Construction scope(scene_);
            GameObject* root = scene_.CreateObject("GameController");
            root->AddComponent<AudioSource>();
            game_ = root->AddComponent<GameController>();
            game_->audioSource = root->GetComponent<AudioSource>();
            units_ = root->AddComponent<UnitController>();
        }
        nlohmann::json level = nlohmann::json::parse(ReadText(std::filesystem::path(LS_SOURCE_DATA_DIR) / kWorldObjects));
        for (auto& o : level["objects"])
            for (auto& c : o["components"])
                if (c.value("class", "") == "GameMapGenerator") {
                    c["humanPrefab"] = "templates/population/Civilian.json";
                    c["zombieSpawnerPrefab"] = "templates/population/ZombieSpawner.json";
                }
        loader_->LoadLevelText(kWorldObjects, level.dump());
        gen_ = scene_.FindFirst<GameMapGenerator>();

        for (int32_t x = 1; x < gen_->map.width - 1; ++x)
            for (int32_t y = 1; y < gen_->map.height - 1; ++y)
                if (gen_->map.chunkType[x][y] == 1) {
                    roads_.push_back(gen_->CellCentre(x, y));
                    (y < gen_->map.height / 3 ? south_ : north_).push_back(roads_.back());
                }
        if (!apart) south_ = north_ = roads_;
        // The crowd first, drawn exactly as without units, so both runs face the same outbreak.
        const TemplateRef civilian{loader_->LoadTemplate("templates/population/Civilian.json")};
        const TemplateRef zombie{loader_->LoadTemplate("templates/population/Zombie.json")};
        Random& r = scene_.random();
        const float spread = gen_->chunkSize / 4.0f;
        int humans = static_cast<int>(scene_.FindAll<UnitHuman>().size());
        int zombies = 0;
        {
            Scene::Construction scope(scene_);
            while (humans + zombies < total) {
                const bool human = humans <= zombies;
                scene_.Instantiate(human ? civilian : zombie, OnRoad(human ? north_ : south_, spread),
                                   math::Euler(0.0f, r.Range(0.0f, 360.0f), 0.0f));
                (human ? humans : zombies)++;
            }
        }
        // The units come after, from a generator of their own, so the crowd stays the same.
        Random placing;
        placing.Seed(77);
        Scene::Construction scope(scene_);
        const TemplateRef soldier{loader_->LoadTemplate("templates/combat/Soldier.json")};
        const TemplateRef vehicle{loader_->LoadTemplate("templates/combat/Hummer.json")};
        const TemplateRef sniper{loader_->LoadTemplate("templates/combat/Sniper.json")};
        for (int i = 0; i < force_.soldiers; ++i) Place(soldier, OnRoad(north_, spread, &placing), &placing);
        for (int i = 0; i < force_.vehicles; ++i) Place(vehicle, OnRoad(north_, spread, &placing), &placing);
        std::vector<GameObject*> roofs;
        const float southEdge = gen_->CellCentre(0, gen_->map.height / 3).z;
        for (GameObject* roof : scene_.FindWithTag("RoofTop"))
            if (!apart || roof->position().z >= southEdge) roofs.push_back(roof);
        for (int i = 0; i < force_.snipers && !roofs.empty(); ++i) {
            const size_t k = static_cast<size_t>(placing.Range(0, static_cast<int32_t>(roofs.size())));
            Place(sniper, roofs[k]->position() + Vec3(0.0f, 0.1f, 0.0f), &placing);
            roofs.erase(roofs.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    ~Firefight() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void Start() {
        game_->StartGame();
        // A squad can only be called in once the match runs.
        Random placing;
        placing.Seed(78);
        const TemplateRef squad{loader_->LoadTemplate("templates/combat/Hazards.json")};
        Scene::Construction scope(scene_);
        for (int i = 0; i < force_.squads; ++i)
            scene_.Instantiate(squad, OnRoad(north_, gen_->chunkSize / 4.0f, &placing), math::Identity());
    }
    void Frame() {
        scene_.RunFrame(1.0f / 60.0f);
        scene_.EndFrame();
    }
    NavigationSystem& nav() { return NavigationSystem::Of(scene_); }
    size_t humans() const { return units_->Humans.size(); }
    size_t zombies() const { return units_->Zombies.size(); }
    int zombiesKilled() const { return game_->ZombiesKilled; }
    int humanKilled() const { return game_->HumanKilled; }
    size_t hazards() const { return scene_.FindAll<UnitHazard>().size(); }
    size_t snipers() const { return scene_.FindAll<UnitSniper>().size(); }
    size_t soldiers() const { return units_->Soldiers.size(); }
    int errors() const { return errors_; }

private:
    Vec3 OnRoad(const std::vector<Vec3>& cells, float spread, Random* random = nullptr) {
        Random& r = random ? *random : scene_.random();
        const Vec3 c = cells[static_cast<size_t>(r.Range(0, static_cast<int32_t>(cells.size())))];
        return Vec3(c.x + r.Range(-spread, spread), 0.0f, c.z + r.Range(-spread, spread));
    }
    void Place(const TemplateRef& t, const Vec3& at, Random* random) {
        GameObject* o = scene_.Instantiate(t, at, math::Euler(0.0f, random->Range(0.0f, 360.0f), 0.0f));
        if (NavMeshAgent* ag = o->GetComponent<NavMeshAgent>()) ag->Warp(at);
    }

    Force force_;
    std::filesystem::path folder_;
    std::unique_ptr<SettingsStore> store_;
    Scene scene_;
    std::unique_ptr<DataLoader> loader_;
    GameController* game_ = nullptr;
    UnitController* units_ = nullptr;
    GameMapGenerator* gen_ = nullptr;
    std::vector<Vec3> roads_, south_, north_;
    int errors_ = 0;
};

// This thread's processor time, which other work on a busy machine disturbs less than the clock.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void Run(benchmark::State& state, const Force& force, bool apart) {
    Firefight fight(static_cast<int>(state.range(0)), force, apart);
    fight.Start();
    // Past the first frames, in which every agent asks for its first path at once.
    for (int i = 0; i < 120; ++i) fight.Frame();
    const size_t zombiesBefore = fight.zombies();
    const int killedBefore = fight.zombiesKilled();
    fight.nav().ResetPathWait();
    std::vector<double> frames, cpu;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = ThreadMs();
        fight.Frame();
        cpu.push_back(ThreadMs() - cpuBegin);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["worst_frame_ms"] = frames.back();
    state.counters["median_cpu_ms"] = cpu[cpu.size() / 2];
    state.counters["worst_cpu_ms"] = cpu.back();
    state.counters["path_wait_max_s"] = fight.nav().maxPathWait();
    state.counters["zombies_start"] = static_cast<double>(zombiesBefore);
    state.counters["zombies_end"] = static_cast<double>(fight.zombies());
    state.counters["humans_end"] = static_cast<double>(fight.humans());
    state.counters["killed_timed"] = fight.zombiesKilled() - killedBefore;
    state.counters["killed_total"] = fight.zombiesKilled();
    state.counters["humans_shot"] = fight.humanKilled();
    state.counters["soldiers"] = static_cast<double>(fight.soldiers());
    state.counters["snipers"] = static_cast<double>(fight.snipers());
    state.counters["hazards"] = static_cast<double>(fight.hazards());
    state.counters["errors"] = fight.errors();
}

const Force kFirefight{200, 20, 5, 5};
void BM_OutbreakWithoutUnits(benchmark::State& state) { Run(state, Force{}, false); }
void BM_Firefight(benchmark::State& state) { Run(state, kFirefight, false); }
void BM_FrontWithoutUnits(benchmark::State& state) { Run(state, Force{}, true); }
void BM_FrontFirefight(benchmark::State& state) { Run(state, kFirefight, true); }
BENCHMARK(BM_OutbreakWithoutUnits)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Firefight)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontWithoutUnits)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontFirefight)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
// Each kind alone on the front line, to see which one the cost on top comes from.
void BM_FrontSoldiersOnly(benchmark::State& state) { Run(state, Force{200, 0, 0, 0}, true); }
void BM_FrontSnipersOnly(benchmark::State& state) { Run(state, Force{0, 20, 0, 0}, true); }
void BM_FrontVehiclesOnly(benchmark::State& state) { Run(state, Force{0, 0, 5, 0}, true); }
void BM_FrontSquadsOnly(benchmark::State& state) { Run(state, Force{0, 0, 0, 5}, true); }
BENCHMARK(BM_FrontSoldiersOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontSnipersOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontVehiclesOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontSquadsOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
