#include "support/AirSupportUnit.h"

#include "match/GameController.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(AirSupportUnit) {
    c.Field("spawnTime", &AirSupportUnit::spawnTime);
    c.Field("spawnTimeDelay", &AirSupportUnit::spawnTimeDelay);
    c.Field("explosionPrefab", &AirSupportUnit::explosionPrefab);
    c.Field("maxAmount", &AirSupportUnit::maxAmount);
    c.Field("amount", &AirSupportUnit::amount);
    c.Field("spawnRadius", &AirSupportUnit::spawnRadius);
    c.Field("audioPrefire", &AirSupportUnit::audioPrefire);
    c.Field("gameController", &AirSupportUnit::gameController);
}

void AirSupportUnit::Start() {
    gameController = scene().FindFirst<GameController>(true);
    if (!gameController) scene().log().Error("AirSupportUnit on \"" + gameObject().name() + "\": the level has no GameController");
    StartRoutine(Spawn(spawnTime));
    // The incoming whistle a second before the first shell: the player hears where not to be.
    StartRoutine(Sound(spawnTime));
}

Routine AirSupportUnit::Spawn(float time) {
    static const NameId kUntagged = Names::Intern("Untagged");
    static const NameId kRoofTop = Names::Intern("RoofTop");
    Scene& s = scene();
    // Drawn now: the point belongs to where the barrage was called, even if the object moves.
    const Vec3 p = gameObject().position();
    const float dx = s.random().Range(-spawnRadius, spawnRadius);
    const float dz = s.random().Range(-spawnRadius, spawnRadius);
    const Vec3 start(p.x + dx, kRayHeight, p.z + dz);
    co_await WaitForSeconds{time};

    RaycastHit hit;
    if (PhysicsWorld::Of(s).Raycast(Ray{start, Vec3(0.0f, -1.0f, 0.0f)}, hit, kRayLength)) {
        if (!hit.gameObject->CompareTag(kUntagged) && !hit.gameObject->CompareTag(kRoofTop)) {
            // Never on a unit, in water or on the border: another point, with no delay.
            StartRoutine(Spawn(0.0f));
            co_return;
        }
        if (explosionPrefab) s.Instantiate(explosionPrefab, hit.point, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        else s.log().Error("AirSupportUnit on \"" + gameObject().name() + "\": explosionPrefab is not set");
        ++amount;
    }
    if (amount < maxAmount) StartRoutine(Spawn(spawnTimeDelay));
}

Routine AirSupportUnit::Sound(float time) {
    co_await WaitForSeconds{time - 1.0f};
    if (audioPrefire.empty()) co_return;
    Scene& s = scene();
    const auto pick = static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(audioPrefire.size())));
    if (GameController* game = gameController.get()) game->GamePlaySound(audioPrefire[pick].get(), 0.5f);
}

}  // namespace ls
