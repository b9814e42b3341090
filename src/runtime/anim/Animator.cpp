#include "runtime/anim/Animator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "runtime/anim/AnimationSystem.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Animator) {
    c.Field("speed", &Animator::speed);
    c.Field("floats", &Animator::floats);
    c.Field("triggers", &Animator::triggers);
    c.Field("clips", &Animator::clips);
    c.Field("transitions", &Animator::transitions);
    c.Field("defaultClip", &Animator::defaultClip);
    c.Field("clip", &Animator::clip);
    c.Field("clipTime", &Animator::clipTime);
    c.Field("loops", &Animator::loops);
    c.Method<&Animator::SetTrigger>("SetTrigger");
    c.Method<&Animator::ResetTrigger>("ResetTrigger");
    c.Method<&Animator::SetSpeed>("SetSpeed");
}

void Animator::Awake() {
    for (const AnimationClip& c : clips) {
        // The playing clip is kept by interned name: named now, so that no play in the middle of
        // a match grows the table of names.
        Names::Intern(c.name);
        for (const AnimationTrack& t : c.tracks)
            if (!t.path.empty() && !gameObject().Find(t.path))
                scene().log().Error("Animator on \"" + gameObject().name() + "\": clip \"" + c.name + "\" animates \"" +
                                    t.path + "\", which is not below it");
    }
    for (const AnimatorTransition& t : transitions)
        if (!FindClip(t.clip))
            scene().log().Error("Animator on \"" + gameObject().name() + "\": trigger \"" + t.trigger +
                                "\" leads to an unknown clip \"" + t.clip + "\"");
    // An animator that takes triggers gets its list now rather than on its first shot.
    triggers.reserve(transitions.size());
    if (clip.empty() && !defaultClip.empty()) Play(defaultClip);
}

void Animator::OnEnable() { AnimationSystem::Of(scene()).Add(this); }
void Animator::OnDisable() { AnimationSystem::Of(scene()).Remove(this); }

void Animator::SetFloat(std::string_view name, float value) { SetFloat(Names::Intern(name), value); }

float Animator::GetFloat(std::string_view name) const {
    // A text never interned names no parameter; looking it up does not grow the table.
    const NameId id = Names::Find(name);
    return id == kNoName ? 0.0f : GetFloat(id);
}

void Animator::SetFloat(NameId name, float value) {
    if (AnimatorFloats::Entry* f = floats.Find(name)) {
        // Most figures set what they set last frame (a standing civilian, a shambling zombie):
        // an unchanged value leaves the line clean. Compared bit for bit: -0 is kept as given.
        if (std::bit_cast<uint32_t>(f->value) != std::bit_cast<uint32_t>(value)) f->value = value;
        return;
    }
    floats.push_back({name, value});
}

float Animator::GetFloat(NameId name) const {
    const AnimatorFloats::Entry* f = floats.Find(name);
    return f ? f->value : 0.0f;
}

void Animator::SetTrigger(const std::string& name) {
    if (!IsTriggerSet(name)) triggers.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) { triggers.remove(name); }

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

const AnimationClip* Animator::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animator::Play(const std::string& clipName) {
    const AnimationClip* c = FindClip(clipName);
    if (!c) {
        scene().log().Error("Animator on \"" + gameObject().name() + "\" has no clip \"" + clipName + "\"");
        return false;
    }
    clip = clipName;
    clipTime = 0.0f;
    loops = 0;
    fresh_ = true;
    Apply(*c, 0.0f);
    return true;
}

float Animator::normalizedTime() const {
    const AnimationClip* c = FindClip(clip.text());
    if (!c) return 0.0f;
    return static_cast<float>(loops) + clipTime / c->length;
}

void Animator::ApplyTransitions() {
    for (const AnimatorTransition& t : transitions) {
        if (!IsTriggerSet(t.trigger)) continue;
        if (!t.from.empty() && t.from != clip.text()) continue;
        ResetTrigger(t.trigger);
        if (FindClip(t.clip)) Play(t.clip);
        return;  // one transition per step, like a state machine taking one edge
    }
}

bool Animator::Advance(float seconds) {
    ApplyTransitions();
    // A figure's animator has parameters only: nothing further is read (the playing clip's name
    // lies in another cache line).
    if (clips.empty()) return false;
    const AnimationClip* c = FindClip(clip.text());
    if (!c) return false;
    if (seconds <= 0.0f) {
        if (fresh_) Apply(*c, clipTime);
        return false;
    }
    const AssetName playing = clip;  // an event may switch clips; stop this step then
    float from = clipTime;
    bool includeFrom = fresh_;
    fresh_ = false;
    float remaining = seconds;
    bool sent = false;
    // Loop boundaries inside one step each fire the clip's events once; a very long step is cut
    // short at a few loops rather than firing every event hundreds of times.
    for (int guard = 0; guard < 4 && remaining > 0.0f; ++guard) {
        const float to = from + remaining;
        if (to < c->length || !c->loop) {
            const float end = std::min(to, c->length);
            clipTime = end;
            sent |= FireEvents(*c, from, end, includeFrom);
            if (!(clip == playing)) return sent;
            remaining = 0.0f;
            break;
        }
        sent |= FireEvents(*c, from, c->length, includeFrom);
        if (!(clip == playing)) return sent;
        remaining = to - c->length;
        ++loops;
        from = 0.0f;
        includeFrom = true;
        clipTime = 0.0f;
    }
    if (remaining > 0.0f && c->loop) clipTime = std::fmod(remaining, c->length);
    Apply(*c, clipTime);
    return sent;
}

bool Animator::FireEvents(const AnimationClip& c, float from, float to, bool includeFrom) {
    const ObjectRef self = gameObject().ref();
    bool sent = false;
    for (const AnimationEvent& e : c.events) {
        const bool after = includeFrom ? e.time >= from : e.time > from;
        if (after && e.time <= to) {
            scene().SendMessage(&gameObject(), e.method);
            sent = true;
            if (!self) return sent;
        }
    }
    return sent;
}

void Animator::Apply(const AnimationClip& c, float t) {
    for (const AnimationTrack& track : c.tracks) {
        GameObject* o = track.path.empty() ? &gameObject() : gameObject().Find(track.path);
        if (!o) continue;
        switch (track.property) {
            case TrackProperty::position: o->SetLocalPosition(track.Sample(t)); break;
            case TrackProperty::rotation: o->SetLocalRotation(track.SampleRotation(t)); break;
            case TrackProperty::scale: o->SetLocalScale(track.Sample(t)); break;
        }
    }
}

}  // namespace ls
