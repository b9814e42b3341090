#pragma once
#include <string>
#include <vector>

#include "runtime/core/Names.h"
#include "runtime/scene/FieldTraits.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Value.h"

namespace ls {

class ClassDescriptor;
class Scene;

// One wiring of an interface event (a click, a slider move, a pointer entering a panel) to a
// named method of a behaviour:
//   {"target": {"ref": "ctrl"}, "class": "GameController", "method": "StartGame", "arg": 3}
// "class" is optional: without it every behaviour of the target that has the method is called.
// "arg" is optional: without it the event's own value (slider value, toggle state, dropdown
// index, or nothing for a click) is passed.
struct EventCall {
    ObjectRef target;
    std::string className;  // empty: every behaviour of the target with the method
    NameId method = kNoName;
    Value arg;              // std::monostate: pass the event's value
    bool hasArg = false;

    // Calls the method; returns how many behaviours answered (none answering is logged).
    int Invoke(Scene& scene, const Value& eventValue) const;
};

// The calls one event makes, in the order they are listed.
class EventCallList {
public:
    std::vector<EventCall> calls;

    bool empty() const { return calls.empty(); }
    size_t size() const { return calls.size(); }
    // Code-side wiring: a call of `method` on the behaviours of `target`.
    void Add(GameObject* target, std::string_view method, std::string className = {});
    void Add(GameObject* target, std::string_view method, const Value& fixedArg, std::string className = {});
    // Every call in order. A handler may change the list; the calls made are those listed
    // when the event fired.
    void Invoke(Scene& scene, const Value& eventValue = {}) const;
};

template <>
struct FieldTraits<EventCall> {
    static constexpr bool kHasRefs = true;
    // Also checks that the target has a behaviour (of the class, when given) with the method, and
    // that a fixed argument fits what the method takes.
    static void Read(const Json& j, EventCall& v, LoadContext& ctx);
    static OrderedJson Write(const EventCall& v, DumpContext& d);
    static void Remap(EventCall& v, const RemapTable& t) { v.target = t.MapObject(v.target); }
};

template <>
struct FieldTraits<EventCallList> {
    static constexpr bool kHasRefs = true;
    static void Read(const Json& j, EventCallList& v, LoadContext& ctx) {
        FieldTraits<std::vector<EventCall>>::Read(j, v.calls, ctx);
    }
    static OrderedJson Write(const EventCallList& v, DumpContext& d) {
        return FieldTraits<std::vector<EventCall>>::Write(v.calls, d);
    }
    static void Remap(EventCallList& v, const RemapTable& t) { FieldTraits<std::vector<EventCall>>::Remap(v.calls, t); }
};

}  // namespace ls
