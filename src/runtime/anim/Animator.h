#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimationClip.h"
#include "runtime/anim/AnimatorFloats.h"
#include "runtime/anim/NameField.h"
#include "runtime/anim/SlimList.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Float parameters, triggers and a small clip player. The defaultClip plays from the start; a
// trigger with a transition switches to that transition's clip from its beginning (a trigger
// that no transition uses stays set until ResetTrigger, as game code may expect). Clips move the
// local transforms of the animator's tree and fire their events on the animator's object
// (receiver required: an event no behaviour answers is logged). The AnimationSystem advances
// every enabled animator in its late phase by scaled time times `speed`, so a paused game and a
// speed of 0 both freeze it.
//
// Renderer: figures read GetFloat("Velocity") (walk cycle speed; 0 = standing), "Forward" and
// "Side" (direction of the stride), and may show currentClip()/normalizedTime().
class Animator : public Behaviour {
public:
    // The parameters the figures set every frame come first, right after the base; the speed
    // and the lists the late phase asks of every animator lie together after them. A figure's
    // animator has parameters only: its clip, transition and trigger lists stay empty pointers
    // and its names interned, so the whole animator is 128 bytes.
    AnimatorFloats floats;
    float speed = 1.0f;
    float clipTime = 0.0f;  // playback state, below; here it fills the room beside the speed
    SlimList<AnimationClip> clips;
    SlimList<AnimatorTransition> transitions;
    SlimList<std::string> triggers;  // set and not yet used
    AssetName defaultClip;
    // Playback state (dumped, and readable by tests).
    AssetName clip;     // the playing clip; empty = none (its time is clipTime, above)
    int32_t loops = 0;  // completed loops of the playing clip

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // 0 for an unknown name
    // The same by interned name, for callers that set parameters on every figure every frame.
    void SetFloat(NameId name, float value);
    float GetFloat(NameId name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(std::string_view name) const;
    void SetSpeed(float s) { speed = s; }

    // Starts a clip from its beginning; false (and a log line) for an unknown name.
    bool Play(const std::string& clipName);
    const std::string& currentClip() const { return clip.text(); }
    // Completed loops plus the fraction of the current one; 1 at the end of a non-looping clip.
    float normalizedTime() const;
    const AnimationClip* FindClip(std::string_view name) const;

    // Moves the playing clip by `seconds` of clip time (the system passes scaled time * speed).
    // True when a clip event was sent (other code ran, which may have changed anything).
    bool Advance(float seconds);
    // Whether Advance can do anything at all: without clips and transitions it changes nothing.
    bool HasPlayback() const { return !clips.empty() || !transitions.empty(); }
    // Asks the processor for what Advance reads first: the speed and the clip and transition
    // lists beside it (24 bytes).
    void PrefetchPlayback() const { __builtin_prefetch(&speed); }

private:
    friend class AnimationSystem;
    // Where the animation system holds this animator; a copy starts outside it.
    struct SystemSlot {
        static constexpr uint32_t kNone = static_cast<uint32_t>(-1);
        uint32_t index = kNone;  // beside the loops: four bytes, not eight and their padding
        SystemSlot() = default;
        SystemSlot(const SystemSlot&) {}
        SystemSlot& operator=(const SystemSlot&) { return *this; }
    };

    void ApplyTransitions();
    void Apply(const AnimationClip& c, float t);
    // True when it sent an event.
    bool FireEvents(const AnimationClip& c, float from, float to, bool includeFrom);
    SystemSlot systemSlot_;
    bool fresh_ = true;  // the clip has not been advanced yet: events at its start still fire
};

}  // namespace ls
