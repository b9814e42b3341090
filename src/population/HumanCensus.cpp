#include "population/HumanCensus.h"

#include <memory>

#include "population/GameTags.h"
#include "runtime/scene/Scene.h"

namespace ls {

HumanCensus& HumanCensus::Of(Scene& scene) {
    if (HumanCensus* c = scene.system<HumanCensus>()) return *c;
    return *scene.AddSystem(std::make_unique<HumanCensus>());
}

void HumanCensus::Refresh(Scene& scene) {
    // Destroying marks objects at once and creating one lengthens the object list, so these two
    // numbers move with every change the fixed-step hooks can make to who is a live civilian.
    if (!stale_ && structureVersion_ == scene.structureVersion() && objectCount_ == scene.objectCount()) return;
    live_.clear();
    scene.ForEachWithTag(tags::Human(), [this](GameObject* o) {
        if (!o->destroyed()) live_.push_back(o);
    });
    stale_ = false;
    structureVersion_ = scene.structureVersion();
    objectCount_ = scene.objectCount();
}

const std::vector<GameObject*>& HumanCensus::Live(Scene& scene) {
    Refresh(scene);
    return live_;
}

GameObject* HumanCensus::Pick(Scene& scene, Random& random) {
    Refresh(scene);
    if (live_.empty()) return nullptr;
    return live_[static_cast<size_t>(random.Range(0, static_cast<int32_t>(live_.size())))];
}

}  // namespace ls
