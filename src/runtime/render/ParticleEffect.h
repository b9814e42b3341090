#pragma once
#include <cstdint>

#include "runtime/core/MathUtil.h"
#include "runtime/render/NamedEnum.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

enum class ParticleKind : int32_t { explosion, muzzleFlash, rain, smoke, ring };
EnumNameList<ParticleKind> EnumNames(ParticleKind);
template <>
struct FieldTraits<ParticleKind> : NamedEnumTraits<ParticleKind> {};

// A particle effect's state; its time runs in scaled game time (a paused game freezes it).
// Non-looping effects stop by themselves after `duration`.
//
// Renderer: while isPlaying(), draw `kind` at the object's position from `time` (seconds since
// Play) so that the picture is a pure function of the state:
//   explosion: a burst of `radius` over `duration`; muzzleFlash: a short flash along forward;
//   rain: streaks falling at `rate` drops per second over a `radius` around the camera's target;
//   smoke: puffs rising at `rate` per second; ring: a flat ring of `radius` on the ground
//   (the evacuation zone), particles of `size`.
// Keep the number of particles within QualitySettings' particleBudget.
class ParticleEffect : public Behaviour {
public:
    ParticleKind kind = ParticleKind::explosion;
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1.0f;
    float rate = 10.0f;
    Vec4 color{1.0f};
    float size = 1.0f;
    float radius = 1.0f;
    // State.
    float time = 0.0f;
    bool playing = false;

    void OnEnable() override;
    void Update() override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing; }
    // 0..1 through the current cycle.
    float normalizedTime() const;
};

}  // namespace ls
