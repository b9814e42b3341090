/*
 * Runs an effect's clock: enabling may start it, each update advances it by the frame's scaled
 * time, and at the end of its duration it wraps or stops.
 */
#include "runtime/render/ParticleEffect.h"

#include <cmath>

#include "runtime/core/Time.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

// Names must follow the enum's order and the count must match, since a name's index becomes the
// value.
EnumNameList<ParticleKind> EnumNames(ParticleKind) {
    static const char* const kNames[] = {"explosion", "muzzleFlash", "rain", "smoke", "ring"};
    return {kNames, 5};
}

LS_CLASS(ParticleEffect) {
    c.Field("kind", &ParticleEffect::kind);
    c.Field("playOnAwake", &ParticleEffect::playOnAwake);
    c.Field("loop", &ParticleEffect::loop);
    c.Field("duration", &ParticleEffect::duration);
    c.Field("rate", &ParticleEffect::rate);
    c.Field("color", &ParticleEffect::color);
    c.Field("size", &ParticleEffect::size);
    c.Field("radius", &ParticleEffect::radius);
    c.Field("time", &ParticleEffect::time);
    c.Field("playing", &ParticleEffect::playing);
    c.Method<&ParticleEffect::Play>("Play");
    c.Method<&ParticleEffect::Stop>("Stop");
}

// An effect already playing, say from loaded state, keeps its time.
void ParticleEffect::OnEnable() {
    if (playOnAwake && !playing) Play();
}

void ParticleEffect::Update() {
    if (!playing) return;
    time += this->scene().time().deltaTime;
    // Without a length a looping effect runs on with its time growing; fmod below never divides by
    // zero.
    if (duration <= 0.0f) {
        if (!loop) Stop();
        return;
    }
    if (time >= duration) {
        // Carries the overshoot over: 1.25 s into a 1 s loop continues at 0.25.
        if (loop) time = std::fmod(time, duration);
        else Stop();
    }
}

void ParticleEffect::Play() {
    playing = true;
    time = 0.0f;
}

void ParticleEffect::Stop() {
    playing = false;
    time = 0.0f;
}

float ParticleEffect::normalizedTime() const { return duration > 0.0f ? math::Clamp01(time / duration) : 0.0f; }

}  // namespace ls
