// The minimap's refresh over a generated city with a crowd: the dots are binned on the minimap's
// fixed grid, so what it hands the interface painter (the "rects" counter) stays bounded however
// many agents walk, and the refresh itself grows only by one position read per agent.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraMapBounds.h"
#include "camera/Minimap.h"
#include "command/UnitController.h"
#include "match/GameController.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Template.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/ShapeList.h"
#include "runtime/ui/Widget.h"
#include "world/GameMapGenerator.h"

namespace ls {
namespace {

// A 40 x 40 city of bare chunks (the minimap only reads the map and what a ray hits), a rig and
// the minimap's widget, and `agents` civilians and a tenth as many zombies spread over it.
struct City {
    Scene scene;
    std::vector<std::unique_ptr<Template>> templates;
    Minimap* minimap = nullptr;
    ShapeList* shapes = nullptr;

    explicit City(int agents) {
        scene.log().SetSink([](LogLevel, const std::string&) {});
        auto make = [&](const std::string& name) {
            GameObject* root = scene.templates().CreateObject(name);
            templates.push_back(std::make_unique<Template>("templates/bench/" + name + ".json"));
            templates.back()->SetRoot(root->ref());
            return TemplateRef{templates.back().get()};
        };
        UnitController* units;
        {
            Scene::Construction scope(scene);
            GameObject* controller = scene.CreateObject("GameController");
            controller->AddComponent<GameController>();
            units = controller->AddComponent<UnitController>();
            auto* gen = scene.CreateObject("Generator")->AddComponent<GameMapGenerator>();
            gen->debugMode = true;
            gen->chunkSize = 10.0f;
            gen->map.width = gen->map.height = 40;
            gen->mapRoadIterations = 24;
            ChunkSet set;
            set.chunkObjects.push_back(make("block"));
            set.chunkRoadsI.push_back(make("roadI"));
            set.chunkRoadsL.push_back(make("roadL"));
            set.chunkRoadsT.push_back(make("roadT"));
            set.chunkRoadsX.push_back(make("roadX"));
            gen->chunkSets.push_back(set);
            gen->chunkBorder = make("border");
            gen->humanPrefab = make("human");
            gen->zombieSpawnerPrefab = make("spawner");

            GameObject* rig = scene.CreateObject("CameraRig");
            rig->SetPosition(Vec3(0.0f, 80.0f, -56.0f));
            GameObject* camObj = scene.CreateObject("Main Camera", rig);
            camObj->SetLocalEulerAngles(Vec3(55.0f, 0.0f, 0.0f));
            Camera* camera = camObj->AddComponent<Camera>();
            rig->AddComponent<CameraMapBounds>()->cam = camera;
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            GameObject* m = scene.CreateObject("Minimap", canvas);
            Widget* w = m->AddComponent<Widget>();
            w->sizeDelta = Vec2(300.0f);
            shapes = m->AddComponent<ShapeList>();
            minimap = m->AddComponent<Minimap>();
            minimap->rig = rig->ref();
            minimap->cam = camera;
            for (int i = 0; i < agents; ++i) {
                GameObject* o = scene.CreateObject(i % 10 == 0 ? "Zombie" : "Human");
                // Spread like a crowd through the streets: a fixed pseudo-random scatter.
                const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
                o->SetPosition(Vec3(-200.0f + static_cast<float>(h % 4001u) * 0.1f, 0.0f,
                                    -200.0f + static_cast<float>((h >> 12) % 4001u) * 0.1f));
                (i % 10 == 0 ? units->Zombies : units->Humans).push_back(o->ref());
            }
        }
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
    }
};

void MinimapRefresh(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        city.minimap->Refresh();
        benchmark::DoNotOptimize(city.shapes->rects.data());
    }
    state.counters["rects"] = static_cast<double>(city.shapes->rects.size());
    state.counters["agents"] = static_cast<double>(city.minimap->Civilians + city.minimap->Zombies);
}
BENCHMARK(MinimapRefresh)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ls

BENCHMARK_MAIN();
