#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/core/Names.h"
#include "runtime/render/NamedEnum.h"
#include "runtime/scene/RecordDescriptor.h"

namespace ls {

enum class TrackProperty : int32_t { position, rotation, scale };
EnumNameList<TrackProperty> EnumNames(TrackProperty);
template <>
struct FieldTraits<TrackProperty> : NamedEnumTraits<TrackProperty> {};

// One animated local transform property of one object of the animator's tree.
// `path` is "" for the animator's own object or "Child/Grandchild" below it; `values` are local
// positions, Euler angles in degrees (rotation) or local scales at `times` (seconds, ascending),
// linearly interpolated (rotations along the shorter arc) and held before the first and after
// the last key.
struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::position;
    std::vector<float> times;
    std::vector<Vec3> values;

    Vec3 Sample(float t) const;  // positions and scales
    Quat SampleRotation(float t) const;
};
LS_DECLARE_RECORD(AnimationTrack);

// A method called by name on the animator's object when the clip passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
};
LS_DECLARE_RECORD(AnimationEvent);

// A keyframed clip: {"name": "FlyOut", "length": 4, "loop": false, "tracks": [...], "events": [...]}.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};
LS_DECLARE_RECORD(AnimationClip);

// A trigger that switches to a clip; `from` limits it to one playing clip ("" = from any).
struct AnimatorTransition {
    std::string trigger;
    std::string clip;
    std::string from;
};
LS_DECLARE_RECORD(AnimatorTransition);

// A float parameter by name (the walk cycle's "Velocity", "Forward", "Side") as level data and
// the dump spell it; the animator keeps it by interned name (AnimatorFloats).
struct AnimatorFloat {
    std::string name;
    float value = 0.0f;
};
LS_DECLARE_RECORD(AnimatorFloat);

// Tracks and clips are checked as they are read: keys and values pair up, times ascend, lengths
// are positive.
template <>
struct FieldTraits<AnimationTrack> {
    static constexpr bool kHasRefs = false;
    static void Read(const Json& j, AnimationTrack& v, LoadContext& ctx);
    static OrderedJson Write(const AnimationTrack& v, DumpContext& d) { return WriteRecord(DescribeRecord(const_cast<AnimationTrack*>(&v)), &v, d); }
};
template <>
struct FieldTraits<AnimationClip> {
    static constexpr bool kHasRefs = false;
    static void Read(const Json& j, AnimationClip& v, LoadContext& ctx);
    static OrderedJson Write(const AnimationClip& v, DumpContext& d) { return WriteRecord(DescribeRecord(const_cast<AnimationClip*>(&v)), &v, d); }
};

}  // namespace ls
