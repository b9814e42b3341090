#pragma once
#include "runtime/render/LineDisplay.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/PointLight.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// The look of a shot at a soldier's muzzle: whenever the muzzle's particle effect starts again
// (the soldier plays it on every shot) the light flashes and a tracer streaks from the muzzle to
// what the soldier aims at, for a moment.
class MuzzleFlash : public Behaviour {
public:
    Ref<ParticleEffect> particle;
    Ref<PointLight> flash;
    Ref<LineDisplay> tracer;
    float tracerTime = 0.06f;
    // State: seconds the tracer has still to show.
    float tracerLeft = 0.0f;

    void Start() override;
    void Update() override;

private:
    float lastTime_ = 0.0f;
    bool wasPlaying_ = false;
};

}  // namespace ls
