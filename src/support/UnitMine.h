#pragma once
#include "population/SeesObjects.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;
class GameObject;

// A mine the player lays before the match: it lies inert until the match starts, then goes off
// under the first zombie, civilian or vehicle its sensing volume reports.
class UnitMine : public Behaviour, public SeesObjects {
public:
    TemplateRef ExplosionPrefab;
    Ref<GameController> gameController;

    void Start() override;

    void SeeNewObject(GameObject* obj) override;
    void Explode();
};

}  // namespace ls
