// The renderer's CPU side of the unit effects, per frame: choosing the point lights a firefight
// lights the view with, and building an explosion's quads.
#include <benchmark/benchmark.h>

#if LS_HAVE_WINDOW

#include <vector>

#include "runtime/gfx/ParticleBuilder.h"
#include "runtime/gfx/PointLightPicker.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/PointLight.h"
#include "runtime/scene/Scene.h"

namespace {

using namespace ls;

// Muzzle flashes at every stage of their fade over a 100 m square, as in a firefight of
// range(0) soldiers; the level-1 camera looks at the middle.
void BM_PickPointLights(benchmark::State& state) {
    Scene scene;
    std::vector<PointLight*> lights;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = scene.CreateObject("Flash");
        o->SetPosition(Vec3(static_cast<float>(i % 100) - 50.0f, 1.3f, static_cast<float>((i / 100) % 100) - 50.0f));
        auto* l = o->AddComponent<PointLight>();
        l->flashTime = 0.15f;
        l->time = 0.15f * static_cast<float>(i % 17) / 17.0f;
        l->range = 7.0f;
        lights.push_back(l);
    }
    const Mat4 viewProjection = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 0.3f, 500.0f) *
                                glm::lookAt(Vec3(0, 80, -56), Vec3(0.0f), Vec3(0, 1, 0));
    const Frustum view(viewProjection);
    PointLightPicker picker;
    for (auto _ : state) benchmark::DoNotOptimize(picker.Pick(lights, view, Vec3(0.0f)).data());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PickPointLights)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BuildExplosion(benchmark::State& state) {
    Scene scene;
    auto* e = scene.CreateObject("Explosion")->AddComponent<ParticleEffect>();
    e->kind = ParticleKind::explosion;
    e->radius = 4.0f;
    e->duration = 2.5f;
    e->Play();
    e->time = 0.4f;
    ParticleBuilder::View view;
    view.cameraPosition = Vec3(0, 80, -56);
    std::vector<QuadInstance> blend, glow;
    for (auto _ : state) {
        blend.clear();
        glow.clear();
        benchmark::DoNotOptimize(ParticleBuilder::Build(*e, view, 7, 4000, blend, glow));
    }
}
BENCHMARK(BM_BuildExplosion)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

BENCHMARK_MAIN();
