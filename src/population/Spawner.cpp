#include "population/Spawner.h"

#include "match/GameController.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Spawner) {
    c.Field("OnlyIfGameStarted", &Spawner::OnlyIfGameStarted);
    c.Field("SpawnerTime", &Spawner::SpawnerTime);
    c.Field("_Time", &Spawner::_Time);
    c.Field("SpawnerPrefab", &Spawner::SpawnerPrefab);
    c.Field("SpawnerMax", &Spawner::SpawnerMax);
    c.Field("SpawnerEnities", &Spawner::SpawnerEnities);
    c.Field("RandomAmount", &Spawner::RandomAmount);
    c.Field("MaxAmount", &Spawner::MaxAmount);
    c.Field("SpawnRadius", &Spawner::SpawnRadius);
}

namespace {
// How far above the candidate point the ground ray starts, and how far it looks.
constexpr float kRayLift = 10.0f;
constexpr float kRayLength = 20.0f;

NameId LevelBorderTag() {
    static const NameId id = Names::Intern("LevelBorder");
    return id;
}
}  // namespace

void Spawner::Start() { _Time = SpawnerTime; }

void Spawner::Update() {
    if (OnlyIfGameStarted) {
        // Looked up every frame: the controller may come and go with the level's own objects.
        const GameController* game = scene().FindFirst<GameController>(true);
        if (game && !game->GameStarted) return;
    }
    SpawnStep();
}

void Spawner::SpawnStep() {
    if (SpawnerMax < 0) {
        if (SpawnerTime > 0.0f) {
            SpawnerTime -= time().deltaTime;
            return;
        }
        // Without a limit only the random burst makes sense: the flag chooses nothing here.
        RandomBurst();
    } else {
        if (SpawnerEnities >= SpawnerMax) return;  // spent
        if (SpawnerTime > 0.0f) {
            SpawnerTime -= time().deltaTime;
            return;
        }
        if (RandomAmount) RandomBurst();
        else FixedBurst();
    }
    SpawnerTime = _Time;
}

void Spawner::FixedBurst() {
    // The limit is checked once per burst, not per attempt: the last burst may overshoot it.
    for (int32_t i = 0; i < MaxAmount; ++i) {
        SpawnAttempt();
        ++SpawnerEnities;
    }
}

void Spawner::RandomBurst() {
    // A fresh draw before every attempt: the first always happens, each further one is less likely.
    Random& random = scene().random();
    for (int32_t k = 0;; ++k) {
        const int32_t r = random.Range(1, MaxAmount);
        if (k >= r) break;
        SpawnAttempt();
        ++SpawnerEnities;
    }
}

void Spawner::SpawnAttempt() {
    Random& random = scene().random();
    const Vec3 p = gameObject().position();
    const float dx = random.Range(-SpawnRadius, SpawnRadius);
    const float dz = random.Range(-SpawnRadius, SpawnRadius);
    const Vec3 candidate(p.x + dx, p.y, p.z + dz);
    // Only where there is ground under the point, and never onto the map's rim.
    const Vec3 up = gameObject().up();
    Ray ray;
    ray.origin = candidate + kRayLift * up;
    ray.direction = -up;
    RaycastHit hit;
    if (!PhysicsWorld::Of(scene()).Raycast(ray, hit, kRayLength)) return;
    if (hit.gameObject && hit.gameObject->CompareTag(LevelBorderTag())) return;
    if (!SpawnerPrefab) {
        scene().log().Error("Spawner on \"" + gameObject().name() + "\": SpawnerPrefab is not set");
        return;
    }
    scene().Instantiate(SpawnerPrefab, candidate, math::Identity());
}

}  // namespace ls
