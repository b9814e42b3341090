// Explosives and air support, headless, on one thread.
//   BM_ExplosionAmongUnits: one blast of the shipped explosion template in a crowd of 2,000
//     zombies and civilians standing on open ground (about 0.55 a square unit, so a blast kills a
//     few dozen): only the blast's own work is timed (the sphere query, the counting and the
//     "DestroyObject" messages with the victims' handlers), the crowd is refilled between blasts.
//   BM_BarrageOverOutbreak: the outbreak of bench/population_bench.cpp (a 40 x 40 city, 5,000
//     civilians and zombies mixed on its streets) run twice from the same seed, once as it is and
//     once with an artillery barrage of 40 shells called onto the middle of the city, in frames of
//     one physics step each. A shell does its work in the frame after it lands; each such frame
//     is compared with the frames around it in the run without the barrage (which drifts apart
//     from the barrage's run after the first kill) and with the barrage run's own frames nearby
//     that no shell touched (which cancels the machine's load and the outbreak's own course).
//     The second argument 0 makes the shells blasts of radius 0: the barrage's own work alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "support/AirSupportUnit.h"
#include "support/Explosion.h"
#include "world/GameMapGenerator.h"

namespace {

using namespace ls;

constexpr const char* kWorldObjects = "levels/world-objects.json";

// This thread's own processor time in milliseconds: the machine is shared, and a frame that lost
// the processor to another program for a while is not a slower frame.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A scene with the runtime's systems, the level list loaded and a match and unit controller.
class Level {
public:
    explicit Level(const char* name) {
        folder_ = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        store_ = std::make_unique<SettingsStore>((folder_ / "settings.db").string());
        scene.SetStore(store_.get());
        scene.random().Seed(20261222);
        std::string error;
        if (!InstallSystems(scene, CommandLine{}, error)) throw std::runtime_error(error);
        PhysicsWorld::Of(scene).SetQueryThreads(1);
        NavigationSystem::Of(scene).settings().pathThreads = 1;
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error && errors++ < 5) std::fprintf(stderr, "%s\n", line.c_str());
        });
        loader = std::make_unique<DataLoader>(scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
        Scene::Construction scope(scene);
        GameObject* root = scene.CreateObject("GameController");
        game = root->AddComponent<GameController>();
        units = root->AddComponent<UnitController>();
    }
    ~Level() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TemplateRef Load(const char* path) { return TemplateRef{loader->LoadTemplate(path)}; }
    void Frame() {
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
    }

    Scene scene;
    std::unique_ptr<DataLoader> loader;
    GameController* game = nullptr;
    UnitController* units = nullptr;
    int errors = 0;

private:
    std::filesystem::path folder_;
    std::unique_ptr<SettingsStore> store_;
};

void BM_ExplosionAmongUnits(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    constexpr float kHalf = 30.0f;  // the crowd's square
    Level level("ls-support-bench-blast");
    Scene& scene = level.scene;
    const TemplateRef civilian = level.Load("templates/population/Civilian.json");
    const TemplateRef zombie = level.Load("templates/population/Zombie.json");
    const TemplateRef explosion = level.Load("templates/support/Explosion.json");
    {
        Scene::Construction scope(scene);
        GameObject* ground = scene.CreateObject("Ground");
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    }
    Random& r = scene.random();
    auto refill = [&] {
        Scene::Construction scope(scene);
        size_t humans = level.units->Humans.size(), zombies = level.units->Zombies.size();
        while (static_cast<int>(humans + zombies) < total) {
            const bool human = humans <= zombies;
            const Vec3 p(r.Range(-kHalf, kHalf), 0.0f, r.Range(-kHalf, kHalf));
            scene.Instantiate(human ? civilian : zombie, p, math::Euler(0.0f, r.Range(0.0f, 360.0f), 0.0f));
            (human ? humans : zombies)++;
        }
    };
    refill();
    level.Frame();  // the units start and enter the live lists
    level.game->StartGame();
    int killed = 0, blasts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The lists hold exactly the crowd that is standing: refill what the last blast took.
        refill();
        level.Frame();
        PhysicsWorld::Of(scene).SyncTransforms();
        const Vec3 at(r.Range(-kHalf + 5, kHalf - 5), 0.0f, r.Range(-kHalf + 5, kHalf - 5));
        GameObject* e = scene.Instantiate(explosion, at, math::Identity());
        Explosion* blast = e->GetComponent<Explosion>();
        const int before = level.game->ZombiesKilled + level.game->HumanKilled;
        state.ResumeTiming();
        blast->Start();
        state.PauseTiming();
        killed += level.game->ZombiesKilled + level.game->HumanKilled - before;
        ++blasts;
        scene.Destroy(e);  // its creation step has been run by hand
        state.ResumeTiming();
    }
    state.counters["killed_per_blast"] = static_cast<double>(killed) / std::max(1, blasts);
    state.counters["colliders"] = static_cast<double>(PhysicsWorld::Of(scene).colliderCount());
    state.counters["errors"] = level.errors;
}
BENCHMARK(BM_ExplosionAmongUnits)->Arg(2000)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The outbreak of the population benchmark: a 40 x 40 city and `total` civilians and zombies, half
// of each, on random road cells.
class Outbreak : public Level {
public:
    explicit Outbreak(int total) : Level("ls-support-bench-outbreak") {
        store().SetInt("gen_MapSizeWidth", 40);
        store().SetInt("gen_MapSizeHeight", 40);
        store().SetInt("gen_MapRoadIterations", 24);
        store().SetInt("gen_CurentChunkSet", 0);
        store().SetInt("gen_HumansValue", 0);
        store().SetInt("gen_ZombiesSpawnerCount", 0);
        nlohmann::json data = nlohmann::json::parse(ReadText(std::filesystem::path(LS_SOURCE_DATA_DIR) / kWorldObjects));
        for (auto& o : data["objects"])
            for (auto& c : o["components"])
                if (c.value("class", "") == "GameMapGenerator") {
                    c["humanPrefab"] = "templates/population/Civilian.json";
                    c["zombieSpawnerPrefab"] = "templates/population/ZombieSpawner.json";
                }
        loader->LoadLevelText(kWorldObjects, data.dump());
        gen = scene.FindFirst<GameMapGenerator>();
        const TemplateRef civilian = Load("templates/population/Civilian.json");
        const TemplateRef zombie = Load("templates/population/Zombie.json");
        std::vector<Vec3> roads;
        for (int32_t x = 1; x < gen->map.width - 1; ++x)
            for (int32_t y = 1; y < gen->map.height - 1; ++y)
                if (gen->map.chunkType[x][y] == 1) roads.push_back(gen->CellCentre(x, y));
        // The barrage's target: the road cell nearest the middle of the city.
        target = *std::min_element(roads.begin(), roads.end(),
                                   [](const Vec3& a, const Vec3& b) { return glm::dot(a, a) < glm::dot(b, b); });
        Random& r = scene.random();
        const float spread = gen->chunkSize / 4.0f;
        int humans = 0, zombies = 0;
        Scene::Construction scope(scene);
        while (humans + zombies < total) {
            const bool human = humans <= zombies;
            const Vec3 c = roads[static_cast<size_t>(r.Range(0, static_cast<int32_t>(roads.size())))];
            const Vec3 p(c.x + r.Range(-spread, spread), 0.0f, c.z + r.Range(-spread, spread));
            scene.Instantiate(human ? civilian : zombie, p, math::Euler(0.0f, r.Range(0.0f, 360.0f), 0.0f));
            (human ? humans : zombies)++;
        }
    }
    SettingsStore& store() { return *scene.store(); }
    NavigationSystem& nav() { return NavigationSystem::Of(scene); }

    GameMapGenerator* gen = nullptr;
    Vec3 target{0.0f};
};

// Frame times of `frames` frames of the outbreak after its first two seconds; with `shells` > 0
// an artillery barrage of that many shells is called at the start of the timed frames, and
// `shellFrames` gets the frames in which a shell did its work.
// Frames of exactly one physics step each: at 1/60 s a frame has none, one or two steps, which
// alone moves its time by several milliseconds and would hide what a shell adds.
constexpr float kStep = 0.02f;

std::vector<double> OutbreakFrames(int total, int frames, int shells, std::vector<int>* shellFrames, int* errors,
                                   int* kills, int* pathBurst, bool harmless = false) {
    Outbreak o(total);
    o.game->StartGame();
    for (int i = 0; i < 100; ++i) o.scene.RunFrame(kStep), o.scene.EndFrame();
    AirSupportUnit* barrage = nullptr;
    if (shells > 0) {
        const TemplateRef artillery = o.Load("templates/support/Artillery.json");
        GameObject* placed = o.scene.Instantiate(artillery, o.target, math::Identity());
        barrage = placed->GetComponent<AirSupportUnit>();
        barrage->maxAmount = shells;
        if (harmless) {
            Explosion* blast = barrage->explosionPrefab.ptr->root()->GetComponent<Explosion>();
            blast->KillRadiusMin = blast->KillRadiusMax = 0.0f;
        }
    }
    const int killsBefore = o.game->ZombiesKilled + o.game->HumanKilled;
    std::vector<double> times;
    int landed = 0;
    for (int i = 0; i < frames; ++i) {
        const double begin = ThreadMs();
        o.scene.RunFrame(kStep);
        o.scene.EndFrame();
        times.push_back(ThreadMs() - begin);
        *pathBurst = std::max(*pathBurst, static_cast<int>(o.nav().pendingPaths()));
        // Landed in frame i: the blast's creation step runs in frame i + 1.
        if (barrage && barrage->amount > landed) {
            landed = barrage->amount;
            if (shellFrames) shellFrames->push_back(i + 1);
        }
    }
    if (errors) *errors = o.errors;
    if (kills) *kills = o.game->ZombiesKilled + o.game->HumanKilled - killsBefore;
    return times;
}

// How much longer each shell's frame is than the frames around it: against the run without the
// barrage (the same outbreak, which drifts apart from the barrage's run after the first shell)
// and against the same run's own frames within half a second that did no shell's work (the
// machine's load and the outbreak's own course cancel out).
struct Excess {
    std::vector<double> vsBase, vsOwn;
};
Excess ShellExcess(const std::vector<double>& base, const std::vector<double>& with, const std::vector<int>& shellFrames) {
    Excess out;
    const int n = static_cast<int>(with.size());
    auto isShell = [&](int f) {
        return std::any_of(shellFrames.begin(), shellFrames.end(), [&](int s) { return std::abs(s - f) <= 1; });
    };
    for (int f : shellFrames) {
        if (f >= n) continue;
        const int lo = std::max(0, f - 25), hi = std::min(n, f + 26);
        std::vector<double> own;
        for (int i = lo; i < hi; ++i)
            if (!isShell(i)) own.push_back(with[static_cast<size_t>(i)]);
        const double t = with[static_cast<size_t>(f)];
        out.vsBase.push_back(t - Median(std::vector<double>(base.begin() + lo, base.begin() + hi)));
        out.vsOwn.push_back(t - Median(own));
    }
    return out;
}

double Worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Arguments: the outbreak's size, and whether the shells kill (1) or are blasts of radius 0 (0),
// which leaves only the barrage's own work: the rays, the explosion objects and their effects.
void BM_BarrageOverOutbreak(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const bool lethal = state.range(1) != 0;
    // Four seconds to the first shell, then one every quarter second, and the smoke after.
    constexpr int kFrames = 50 * 16;
    constexpr int kShells = 40;
    for (auto _ : state) {
        int errorsA = 0, errorsB = 0, kills = 0, burstA = 0, burstB = 0;
        std::vector<int> shellFrames;
        const std::vector<double> base = OutbreakFrames(total, kFrames, 0, nullptr, &errorsA, nullptr, &burstA);
        const std::vector<double> with = OutbreakFrames(total, kFrames, kShells, &shellFrames, &errorsB, &kills, &burstB, !lethal);
        const Excess e = ShellExcess(base, with, shellFrames);
        state.counters["shells"] = static_cast<double>(shellFrames.size());
        state.counters["kills"] = kills;
        state.counters["base_median_ms"] = Median(base);
        state.counters["base_worst_ms"] = Worst(base);
        state.counters["barrage_median_ms"] = Median(with);
        state.counters["barrage_worst_ms"] = Worst(with);
        state.counters["excess_vs_base_median_ms"] = Median(e.vsBase);
        state.counters["excess_vs_base_worst_ms"] = Worst(e.vsBase);
        state.counters["excess_vs_own_median_ms"] = Median(e.vsOwn);
        state.counters["excess_vs_own_p90_ms"] = Quantile(e.vsOwn, 0.9);
        state.counters["excess_vs_own_worst_ms"] = Worst(e.vsOwn);
        // Paths waiting at a frame's end: a horde whose civilian is killed looks for new ones at once.
        state.counters["paths_queued_max_base"] = burstA;
        state.counters["paths_queued_max_barrage"] = burstB;
        state.counters["errors"] = errorsA + errorsB;
    }
}
BENCHMARK(BM_BarrageOverOutbreak)->Args({5000, 1})->Args({5000, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
