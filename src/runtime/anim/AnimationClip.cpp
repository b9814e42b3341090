/*
 * Describes the fields of clips, tracks, events and animator records for level data and the dump,
 * and computes a track's value at a given time. Sampling finds the pair of keys around the time,
 * then blends their two values. It does no checking of its own: it relies on the custom readers,
 * which fill a record first and then test that times ascend and pair up with values.
 */
#include "runtime/anim/AnimationClip.h"

#include <algorithm>

#include "runtime/scene/FieldTraits.h"

namespace ls {

EnumNameList<TrackProperty> EnumNames(TrackProperty) {
    // Same order as the enumerators; a new property needs its name here and a higher count below.
    static const char* const kNames[] = {"position", "rotation", "scale"};
    return {kNames, 3};
}

LS_RECORD(AnimationTrack) {
    r.Field("path", &AnimationTrack::path);
    r.Field("property", &AnimationTrack::property);
    r.Field("times", &AnimationTrack::times);
    r.Field("values", &AnimationTrack::values);
}

LS_RECORD(AnimationEvent) {
    r.Field("time", &AnimationEvent::time);
    r.Field("method", &AnimationEvent::method);
}

LS_RECORD(AnimationClip) {
    r.Field("name", &AnimationClip::name);
    r.Field("length", &AnimationClip::length);
    r.Field("loop", &AnimationClip::loop);
    r.Field("tracks", &AnimationClip::tracks);
    r.Field("events", &AnimationClip::events);
}

LS_RECORD(AnimatorTransition) {
    r.Field("trigger", &AnimatorTransition::trigger);
    r.Field("clip", &AnimatorTransition::clip);
    r.Field("from", &AnimatorTransition::from);
}

LS_RECORD(AnimatorFloat) {
    r.Field("name", &AnimatorFloat::name);
    r.Field("value", &AnimatorFloat::value);
}

namespace {
// The key segment that holds t: keys i and i+1 with times[i] <= t < times[i+1]; u is 0..1 along it.
void Segment(const std::vector<float>& times, float t, size_t& i, float& u) {
    if (times.size() < 2 || t <= times.front()) {
        i = 0, u = 0.0f;
        return;
    }
    // From the last key on, the final pair is used with u at 1, so that i + 1 stays a valid index.
    if (t >= times.back()) {
        i = times.size() - 2, u = 1.0f;
        return;
    }
    // Steps back from the first key later than t. With times 0, 1, 3 and t = 2 that is key 2, so i
    // = 1 and u = 0.5.
    i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    u = span > 0.0f ? (t - times[i]) / span : 1.0f;
}
}  // namespace

Vec3 AnimationTrack::Sample(float t) const {
    if (values.empty()) return Vec3(0.0f);
    // A single value has no neighbour to blend with; the line below would read past the end.
    if (values.size() == 1) return values[0];
    size_t i = 0;
    float u = 0.0f;
    Segment(times, t, i, u);
    return values[i] + (values[i + 1] - values[i]) * u;
}

Quat AnimationTrack::SampleRotation(float t) const {
    if (values.empty()) return math::Identity();
    if (values.size() == 1) return math::Euler(values[0]);
    size_t i = 0;
    float u = 0.0f;
    Segment(times, t, i, u);
    // Keys become quaternions before blending, so 0 to 270 degrees about one axis turns 90
    // backwards.
    return math::Slerp(math::Euler(values[i]), math::Euler(values[i + 1]), u);
}

void FieldTraits<AnimationTrack>::Read(const Json& j, AnimationTrack& v, LoadContext& ctx) {
    ReadRecord(DescribeRecord(&v), &v, j, ctx);
    if (v.times.empty()) {
        PathScope s(ctx, std::string("times"));
        ctx.Fail("at least one key time");
    }
    if (v.values.size() != v.times.size()) {
        PathScope s(ctx, std::string("values"));
        ctx.Fail("one value per key time (" + std::to_string(v.times.size()) + ")");
    }
    // Equal neighbours pass and make a jump: with times 0, 1, 1, 2, sampling at 1 starts from the
    // third key.
    for (size_t i = 1; i < v.times.size(); ++i)
        if (v.times[i] < v.times[i - 1]) {
            PathScope s(ctx, std::string("times"));
            PathScope k(ctx, i);
            ctx.Fail("key times in ascending order");
        }
}

void FieldTraits<AnimationClip>::Read(const Json& j, AnimationClip& v, LoadContext& ctx) {
    ReadRecord(DescribeRecord(&v), &v, j, ctx);
    if (v.name.empty()) {
        PathScope s(ctx, std::string("name"));
        ctx.Fail("a clip name");
    }
    // Written as a negation so that NaN fails too; Animator divides by this length.
    if (!(v.length > 0.0f)) {
        PathScope s(ctx, std::string("length"));
        ctx.Fail("a length above 0 seconds");
    }
    for (size_t i = 0; i < v.events.size(); ++i) {
        if (v.events[i].method.empty()) {
            PathScope s(ctx, std::string("events"));
            PathScope e(ctx, i);
            PathScope m(ctx, std::string("method"));
            ctx.Fail("the name of a method");
        }
    }
}

}  // namespace ls
