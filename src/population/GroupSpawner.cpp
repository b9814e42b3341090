#include "population/GroupSpawner.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(GroupSpawner) {
    c.Field("SpawnPrefab", &GroupSpawner::SpawnPrefab);
    c.Field("SpawnValue", &GroupSpawner::SpawnValue);
    c.Field("_radius", &GroupSpawner::_radius);
    c.Method<&GroupSpawner::Spawn>("Spawn");
}

void GroupSpawner::Spawn() {
    // A second call in the same frame (the object is still readable until the frame ends) must
    // not release a second crowd.
    if (gameObject().destroyed()) return;
    if (SpawnPrefab) {
        Random& random = scene().random();
        for (int32_t i = 0; i < SpawnValue; ++i) {
            // The group stands where it was put: no ground test, unlike the timed spawner.
            const Vec3 p = gameObject().position();
            const float dx = random.Range(-_radius, _radius);
            const float dz = random.Range(-_radius, _radius);
            scene().Instantiate(SpawnPrefab, Vec3(p.x + dx, p.y, p.z + dz), math::Identity());
        }
    }
    scene().Destroy(&gameObject());
}

}  // namespace ls
