/*
 * Delivers interface events to named methods, and reads and writes such calls as JSON. Reading
 * checks target, class, method and fixed argument against the resolved object and its descriptors,
 * so a bad call fails at load. Calls added from code skip those checks, and a missing target,
 * class or method then shows up as a logged error when the event fires. Invoke chooses between the
 * fixed argument and the event's value and passes it to Scene::Call; the list version runs over a
 * copy of its calls.
 */
#include "runtime/scene/EventCall.h"

#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/ClassRegistry.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

// Mirrors the conversions a method call accepts (int and float into each other, int into bool).
bool Fits(ArgKind wanted, ArgKind given) {
    // The table is not symmetric: a fixed 2.5 fits an Int or a Float method but not a Bool one,
    // while a fixed 3 fits all three.
    switch (wanted) {
        case ArgKind::None: return given == ArgKind::None;
        case ArgKind::Bool: return given == ArgKind::Bool || given == ArgKind::Int;
        case ArgKind::Int: return given == ArgKind::Int || given == ArgKind::Float || given == ArgKind::Bool;
        case ArgKind::Float: return given == ArgKind::Float || given == ArgKind::Int;
        case ArgKind::String: return given == ArgKind::String;
        case ArgKind::Object: return given == ArgKind::Object;
    }
    return false;
}

// Builds the part of a log message that names the call, such as GameController.StartGame on
// "(gone)" when the target is null; without a class the text starts at the method.
std::string Where(const EventCall& c, const GameObject* target) {
    return (c.className.empty() ? std::string() : c.className + ".") + Names::Text(c.method) + " on \"" +
           (target ? target->name() : std::string("(gone)")) + "\"";
}

}  // namespace

int EventCall::Invoke(Scene& scene, const Value& eventValue) const {
    GameObject* o = target.get();
    if (!o) {
        scene.log().Error("interface event call " + Where(*this, nullptr) + ": the target no longer exists");
        return 0;
    }
    // `a` refers into this call or to the caller's value, so both must outlive the handlers.
    // EventCallList::Invoke ensures this for its calls by running copies of them.
    const Value& a = hasArg ? arg : eventValue;
    if (!className.empty()) {
        const ClassDescriptor* cls = ClassRegistry::Find(className);
        // With a class given, the one component that GetComponent returns is called, so the result
        // is 0 or 1 even if the target has several of that class.
        Behaviour* b = cls ? o->GetComponent(*cls) : nullptr;
        if (!b) {
            scene.log().Error("interface event call " + Where(*this, o) + ": the object has no " + className);
            return 0;
        }
        return scene.Call(*b, method, a) ? 1 : 0;
    }
    int answered = 0;
    // Copy the list: a handler may add components to its own object.
    std::vector<Behaviour*> comps;
    for (const auto& c : o->components()) comps.push_back(c.get());
    for (Behaviour* b : comps)
        if (b->descriptor().FindMethod(method) && scene.Call(*b, method, a)) ++answered;
    if (answered == 0) scene.log().Error("interface event call " + Where(*this, o) + ": no behaviour answered");
    return answered;
}

void EventCallList::Add(GameObject* target, std::string_view method, std::string className) {
    EventCall c;
    c.target = target;
    c.method = Names::Intern(method);
    c.className = std::move(className);
    calls.push_back(std::move(c));
}

void EventCallList::Add(GameObject* target, std::string_view method, const Value& fixedArg, std::string className) {
    // A std::string in third place matches className exactly, so this picks the overload without a
    // fixed argument. That overload appends the call, which is why calls.back() is the new one
    // below.
    Add(target, method, std::move(className));
    calls.back().arg = fixedArg;
    calls.back().hasArg = true;
}

void EventCallList::Invoke(Scene& scene, const Value& eventValue) const {
    const std::vector<EventCall> snapshot = calls;
    for (const EventCall& c : snapshot) c.Invoke(scene, eventValue);
}

void FieldTraits<EventCall>::Read(const Json& j, EventCall& v, LoadContext& ctx) {
    if (!j.is_object())
        ctx.Fail("an event call: {\"target\": {\"ref\": \"id\"}, \"class\": \"Name\" (optional), \"method\": \"Name\", "
                 "\"arg\": value (optional)}");
    // Unknown keys are refused before anything else is read, so a misspelt optional key such as
    // "args" is reported at its own path instead of being ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "class" && k != "method" && k != "arg") {
            PathScope s(ctx, k);
            ctx.Fail("one of target, class, method, arg");
        }
    }
    // Starting from a default call keeps an old class or argument from surviving when the optional
    // keys are absent.
    v = EventCall();
    if (!j.contains("target")) ctx.Fail("a \"target\" object reference");
    GameObject* target = nullptr;
    {
        PathScope s(ctx, std::string("target"));
        v.target = ctx.ResolveObject(j["target"]);
        target = v.target.get();
        // The class and method checks below look into the target, so an empty reference, though
        // valid for an ordinary object field, is refused here.
        if (!target) ctx.Fail("a target object (not null)");
    }
    const ClassDescriptor* cls = nullptr;
    if (j.contains("class")) {
        PathScope s(ctx, std::string("class"));
        if (!j["class"].is_string()) ctx.Fail("the name of a class");
        v.className = j["class"].get<std::string>();
        cls = ClassRegistry::Find(v.className);
        if (!cls) ctx.Fail("a registered class (there is no class \"" + v.className + "\")");
        if (!target->GetComponent(*cls))
            ctx.Fail("a class that the target has (\"" + target->name() + "\" has no " + v.className + ")");
    }
    // To pass the event's own value the key must be left out; an explicit null is not among the
    // accepted kinds and fails.
    if (j.contains("arg")) {
        PathScope s(ctx, std::string("arg"));
        const Json& a = j["arg"];
        // Integers are tested before numbers in general because is_number() is true for both: 3 is
        // stored as int32_t with its range check, 3.0 as float.
        if (a.is_boolean()) v.arg = a.get<bool>();
        else if (a.is_number_integer()) {
            int32_t x = 0;
            FieldTraits<int32_t>::Read(a, x, ctx);
            v.arg = x;
        } else if (a.is_number()) v.arg = detail::ReadNumber(a, ctx);
        else if (a.is_string()) v.arg = a.get<std::string>();
        else ctx.Fail("a fixed argument: true/false, a number or a text");
        v.hasArg = true;
    }
    // This scope lasts to the end of the function, so a missing method, an unknown one and an
    // argument that does not fit are all reported under "method".
    PathScope s(ctx, std::string("method"));
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
        ctx.Fail("the name of a method");
    const std::string method = j["method"].get<std::string>();
    v.method = Names::Intern(method);
    const MethodInfo* m = nullptr;
    if (cls) {
        m = cls->FindMethod(v.method);
        if (!m) ctx.Fail("a method of " + v.className + " (it has no method \"" + method + "\")");
    } else {
        // Without a class, the first component with the method supplies the signature for the
        // argument check; Invoke will call the others that have it too.
        for (const auto& c : target->components())
            if ((m = c->descriptor().FindMethod(v.method))) break;
        if (!m) ctx.Fail("a method of a behaviour on \"" + target->name() + "\" (none has a method \"" + method + "\")");
    }
    if (v.hasArg && !Fits(m->arg, KindOf(v.arg)))
        ctx.Fail(std::string("a method that takes ") + ArgKindName(KindOf(v.arg)) + " (\"" + method + "\" takes " +
                 ArgKindName(m->arg) + ")");
}

OrderedJson FieldTraits<EventCall>::Write(const EventCall& v, DumpContext& d) {
    OrderedJson out = OrderedJson::object();
    out["target"] = d.ObjectId(v.target);
    if (!v.className.empty()) out["class"] = v.className;
    out["method"] = Names::Text(v.method);
    // A fixed argument of a kind other than these four is left out of the dump.
    if (v.hasArg) {
        if (auto b = std::get_if<bool>(&v.arg)) out["arg"] = *b;
        else if (auto i = std::get_if<int32_t>(&v.arg)) out["arg"] = *i;
        else if (auto f = std::get_if<float>(&v.arg)) out["arg"] = *f;
        else if (auto s = std::get_if<std::string>(&v.arg)) out["arg"] = *s;
    }
    return out;
}

}  // namespace ls
