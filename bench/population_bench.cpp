// A whole headless frame (every behaviour, physics with the sensing volumes, the crowd) during an
// outbreak on a 40 x 40 city, with 1,000, 5,000 and 20,000 civilians and zombies alive together,
// half of each. Everything runs on one thread, as the frame budget is meant for one core.
// Mixed on the same streets, the civilians are nearly all caught within the two seconds before
// the timing starts, so that run measures a city of zombies; a second run starts the zombies in
// the southern third of the streets, so the timed frames are the outbreak spreading: civilians
// fleeing, zombies chasing and the infected turning.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/data/DataLoader.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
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

class Outbreak {
public:
    explicit Outbreak(int total, bool apart = false) {
        folder_ = std::filesystem::temp_directory_path() / ("ls-population-bench-" + std::to_string(::getpid()));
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
        NavigationSystem& nav = NavigationSystem::Of(scene_);
        nav.settings().pathThreads = 1;
        scene_.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error && errors_++ < 5) std::fprintf(stderr, "%s\n", line.c_str());
        });

        loader_ = std::make_unique<DataLoader>(scene_, DataFolder(LS_SOURCE_DATA_DIR));
        loader_->LoadLevelList();
        {
            Scene::Construction scope(scene_);
            GameObject* root = scene_.CreateObject("GameController");
            game_ = root->AddComponent<GameController>();
            units_ = root->AddComponent<UnitController>();
        }
        // The world's generator settings, with the population's own civilian and spawner.
        nlohmann::json level = nlohmann::json::parse(ReadText(std::filesystem::path(LS_SOURCE_DATA_DIR) / kWorldObjects));
        for (auto& o : level["objects"])
            for (auto& c : o["components"])
                if (c.value("class", "") == "GameMapGenerator") {
                    c["humanPrefab"] = "templates/population/Civilian.json";
                    c["zombieSpawnerPrefab"] = "templates/population/ZombieSpawner.json";
                }
        loader_->LoadLevelText(kWorldObjects, level.dump());
        gen_ = scene_.FindFirst<GameMapGenerator>();
        const TemplateRef civilian{loader_->LoadTemplate("templates/population/Civilian.json")};
        const TemplateRef zombie{loader_->LoadTemplate("templates/population/Zombie.json")};

        // The rest of the crowd on random road cells, half civilians and half zombies.
        std::vector<Vec3> roads, south, north;
        for (int32_t x = 1; x < gen_->map.width - 1; ++x)
            for (int32_t y = 1; y < gen_->map.height - 1; ++y)
                if (gen_->map.chunkType[x][y] == 1) {
                    roads.push_back(gen_->CellCentre(x, y));
                    (y < gen_->map.height / 3 ? south : north).push_back(roads.back());
                }
        roadCells_ = static_cast<int>(roads.size());
        if (apart && (south.empty() || north.empty())) throw std::runtime_error("no streets in both parts of the map");
        Random& r = scene_.random();
        const float spread = gen_->chunkSize / 4.0f;
        int humans = static_cast<int>(scene_.FindAll<UnitHuman>().size());
        int zombies = 0;
        Scene::Construction scope(scene_);
        while (humans + zombies < total) {
            const bool human = humans <= zombies;
            const std::vector<Vec3>& cells = !apart ? roads : human ? north : south;
            const Vec3 c = cells[static_cast<size_t>(r.Range(0, static_cast<int32_t>(cells.size())))];
            const Vec3 p(c.x + r.Range(-spread, spread), 0.0f, c.z + r.Range(-spread, spread));
            scene_.Instantiate(human ? civilian : zombie, p, math::Euler(0.0f, r.Range(0.0f, 360.0f), 0.0f));
            (human ? humans : zombies)++;
        }
    }
    ~Outbreak() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void Start() { game_->StartGame(); }
    void Frame() {
        scene_.RunFrame(1.0f / 60.0f);
        scene_.EndFrame();
    }
    NavigationSystem& nav() { return NavigationSystem::Of(scene_); }
    size_t humans() const { return units_->Humans.size(); }
    size_t zombies() const { return units_->Zombies.size(); }
    int roadCells() const { return roadCells_; }
    int errors() const { return errors_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<SettingsStore> store_;
    Scene scene_;
    std::unique_ptr<DataLoader> loader_;
    GameController* game_ = nullptr;
    UnitController* units_ = nullptr;
    GameMapGenerator* gen_ = nullptr;
    int roadCells_ = 0;
    int errors_ = 0;
};

void Run(benchmark::State& state, bool apart) {
    Outbreak outbreak(static_cast<int>(state.range(0)), apart);
    outbreak.Start();
    // Past the first frames, in which every agent asks for its first path at once.
    for (int i = 0; i < 120; ++i) outbreak.Frame();
    const size_t humansBefore = outbreak.humans();
    outbreak.nav().ResetPathWait();
    double worst = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        outbreak.Frame();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["worst_frame_ms"] = worst;
    // A crowd that asks for paths faster than they are served leaves agents waiting: the frame
    // time alone would not show it.
    state.counters["path_wait_max_s"] = outbreak.nav().maxPathWait();
    state.counters["paths_pending"] = static_cast<double>(outbreak.nav().pendingPaths());
    state.counters["humans_start"] = static_cast<double>(humansBefore);
    state.counters["humans_end"] = static_cast<double>(outbreak.humans());
    state.counters["zombies_end"] = static_cast<double>(outbreak.zombies());
    state.counters["road_cells"] = outbreak.roadCells();
    state.counters["errors"] = outbreak.errors();
}
void BM_OutbreakFrame(benchmark::State& state) { Run(state, false); }
void BM_OutbreakSpreading(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_OutbreakFrame)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakFrame)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakFrame)->Arg(20000)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(20000)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
