/*
 * Polls the particle effect's clock and, when it restarts, flashes the light and stretches the
 * tracer line from this object to the live target of the UnitPolice found on it or its parents.
 * The tracerLeft countdown then hides the line again.
 */
#include "combat/MuzzleFlash.h"

#include "combat/UnitPolice.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(MuzzleFlash) {
    c.Field("particle", &MuzzleFlash::particle);
    c.Field("flash", &MuzzleFlash::flash);
    c.Field("tracer", &MuzzleFlash::tracer);
    c.Field("tracerTime", &MuzzleFlash::tracerTime);
    c.Field("tracerLeft", &MuzzleFlash::tracerLeft);
}

void MuzzleFlash::Start() {
    // Hides the line until the first shot gives it end points.
    if (LineDisplay* line = tracer.get()) line->SetEnabled(false);
}

void MuzzleFlash::Update() {
    const ParticleEffect* fx = particle.get();
    if (!fx) return;
    // A restart shows as the effect's clock going back (or starting) between two looks.
    const bool shot = fx->isPlaying() && (!wasPlaying_ || fx->time < lastTime_);
    wasPlaying_ = fx->isPlaying();
    lastTime_ = fx->time;
    LineDisplay* line = tracer.get();
    if (shot) {
        if (PointLight* light = flash.get()) light->Flash();
        const UnitPolice* soldier = gameObject().GetComponentInParent<UnitPolice>();
        const GameObject* target = soldier ? soldier->LiveTarget() : nullptr;
        // Without a live target the light still flashes, but no tracer is drawn.
        if (line && target) {
            line->SetPosition(0, gameObject().position());
            // Raised by 1.1 so that the line ends above the target's origin.
            line->SetPosition(1, target->position() + Vec3(0.0f, 1.1f, 0.0f));
            line->SetEnabled(true);
            tracerLeft = tracerTime;
        }
        // Leaves the new tracer its full time this frame. With 0.06 seconds and frames of 0.016,
        // it is hidden on the fourth frame after the shot.
        return;
    }
    if (tracerLeft > 0.0f) {
        tracerLeft -= time().deltaTime;
        if (tracerLeft <= 0.0f && line) line->SetEnabled(false);
    }
}

}  // namespace ls
