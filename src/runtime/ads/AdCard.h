#pragma once
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"

namespace ls {

class AdvertisingService;
class Scene;

// The full-screen house advert: a card over the whole interface with a close button. Built in
// code by the advertising service, not read from level data, so every level can show it.
class AdCard : public Behaviour {
public:
    // Creates the card's widget tree at the top of the interface and returns its root.
    static ObjectRef Build(Scene& scene, AdvertisingService& service);

    // The close button's click.
    void Close();

private:
    AdvertisingService* service_ = nullptr;
};

}  // namespace ls
