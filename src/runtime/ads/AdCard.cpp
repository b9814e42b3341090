#include "runtime/ads/AdCard.h"

#include "runtime/ads/AdvertisingService.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(AdCard) { c.Method<&AdCard::Close>("Close"); }

ObjectRef AdCard::Build(Scene& scene, AdvertisingService& service) {
    Scene::Construction scope(scene);
    GameObject* root = scene.CreateObject("AdCard");
    auto* card = root->AddComponent<AdCard>();
    card->service_ = &service;
    return root->ref();
}

void AdCard::Close() {
    if (service_) service_->CloseCard();
}

}  // namespace ls
