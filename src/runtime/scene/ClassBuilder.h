/*
 * Turns a class's registration body into a ClassDescriptor, through which code that knows only
 * Behaviour can create, clone, load, dump and call the class. LS_CLASS gives the registry a
 * function that runs BuildDescriptor; this fills in the hooks and factories, then runs the body on
 * a ClassBuilder. Each member or method pointer named there becomes an adapter that takes an
 * untyped owner or a Value and casts back to the real type inside.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "runtime/core/Log.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/ClassRegistry.h"
#include "runtime/scene/FieldTraits.h"

namespace ls {

namespace detail {

// Reaches one member of C through its member pointer and leaves the conversion itself to
// FieldTraits<T>.
template <class C, class T>
class BehaviourField final : public FieldInfo {
public:
    BehaviourField(std::string name, T C::*member) : FieldInfo(std::move(name)), member_(member) {}
    void Read(void* owner, const Json& j, LoadContext& ctx) const override {
        FieldTraits<T>::Read(j, Self(owner)->*member_, ctx);
    }
    OrderedJson Write(const void* owner, DumpContext& ctx) const override {
        return FieldTraits<T>::Write(Self(const_cast<void*>(owner))->*member_, ctx);
    }
    void Remap(void* owner, const RemapTable& table) const override {
        // Decided at compile time, so FieldTraits of a type without references needs no Remap.
        if constexpr (HasRefs<T>()) FieldTraits<T>::Remap(Self(owner)->*member_, table);
        else (void)owner, (void)table;
    }
    bool hasRefs() const override { return HasRefs<T>(); }

private:
    // The owner pointer must have been made from a Behaviour*. It goes back to that type first,
    // because a direct cast from void* to C* would skip the address adjustment needed when
    // Behaviour is not at the start of C.
    static C* Self(void* owner) { return static_cast<C*>(static_cast<Behaviour*>(owner)); }
    T C::*member_;
};

// Turns a message argument into what a method takes; int and float convert into each other.
template <class A>
bool ConvertArg(const Value& v, A& out) {
    using D = std::decay_t<A>;
    // On a false return `out` is left as it was. A bool also takes an int, where any nonzero value
    // is true, but not a float.
    if constexpr (std::is_same_v<D, bool>) {
        if (auto p = std::get_if<bool>(&v)) return out = *p, true;
        if (auto p = std::get_if<int32_t>(&v)) return out = *p != 0, true;
        return false;
    } else if constexpr (std::is_same_v<D, int32_t>) {
        if (auto p = std::get_if<int32_t>(&v)) return out = *p, true;
        // Drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
        if (auto p = std::get_if<float>(&v)) return out = static_cast<int32_t>(*p), true;
        if (auto p = std::get_if<bool>(&v)) return out = *p ? 1 : 0, true;
        return false;
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto p = std::get_if<float>(&v)) return out = *p, true;
        if (auto p = std::get_if<int32_t>(&v)) return out = static_cast<float>(*p), true;
        return false;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto p = std::get_if<std::string>(&v)) return out = *p, true;
        return false;
    } else if constexpr (std::is_same_v<D, ObjectRef>) {
        if (auto p = std::get_if<ObjectRef>(&v)) return out = *p, true;
        // An empty Value counts as a null reference, so a method taking an object can also be
        // called without an argument.
        if (std::holds_alternative<std::monostate>(v)) return out = ObjectRef(), true;
        return false;
    } else {
        // The condition depends on D, so it fails only when a method with an unsupported argument
        // type is really registered.
        static_assert(sizeof(D) == 0, "methods take no argument, or a bool, int32_t, float, std::string, ObjectRef or GameObject*");
    }
}

// Any type not listed falls through to Object; unsupported ones are stopped by ConvertArg's
// static_assert when InvokeMethod is instantiated.
template <class D>
constexpr ArgKind KindFor() {
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int32_t>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else return ArgKind::Object;
}

// Left undefined, so a method that returns a value, is const or takes two arguments does not
// compile as a named operation.
template <class M>
struct MethodTraits;
template <class C>
struct MethodTraits<void (C::*)()> {
    using Class = C;
    static constexpr ArgKind kArg = ArgKind::None;
};
template <class C, class A>
struct MethodTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = std::decay_t<A>;
    static constexpr ArgKind kArg = std::is_same_v<Arg, GameObject*> ? ArgKind::Object : KindFor<Arg>();
};

// One plain function per method, whose address fits MethodInfo::invoke. `self` must really be of
// the method's class, since the cast is not checked. A method without a parameter ignores `arg`
// and always succeeds.
template <auto M>
bool InvokeMethod(Behaviour& self, const Value& arg) {
    using Traits = MethodTraits<decltype(M)>;
    auto& obj = static_cast<typename Traits::Class&>(self);
    if constexpr (Traits::kArg == ArgKind::None) {
        (obj.*M)();
        return true;
    } else if constexpr (std::is_same_v<typename Traits::Arg, GameObject*>) {
        // A Value carries objects as ObjectRef, so the raw pointer is taken from a converted
        // reference just for the call.
        ObjectRef ref;
        if (!ConvertArg(arg, ref)) return false;
        (obj.*M)(ref.get());
        return true;
    } else {
        // The argument is a local copy; a method taking it by reference changes only this copy.
        typename Traits::Arg a{};
        if (!ConvertArg(arg, a)) return false;
        (obj.*M)(a);
        return true;
    }
}

}  // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassDescriptor& d) : d_(d) {}

    // Inherit the base class's fields and methods (registered classes only).
    template <class B>
    ClassBuilder& Base() {
        // Call this before the class's own Field and Method: a later entry replaces an earlier one
        // of the same name, so calling it last would let the base's entries win.
        static_assert(std::is_base_of_v<B, T>);
        const ClassDescriptor& b = ClassRegistry::Of(typeid(B));
        // The entries are shared with the base, but its fixedUpdateRun is not taken over; a
        // derived class that wants one must name it itself.
        d_.base_ = &b;
        for (const auto& f : b.fields()) d_.AddField(f);
        for (const auto& m : b.methods()) d_.AddMethod(m);
        return *this;
    }

    template <class C, class F>
    ClassBuilder& Field(const char* name, F C::*member) {
        // C is the class that declares the member, which may be a base of T when an inherited
        // member is registered.
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        d_.AddField(std::make_shared<detail::BehaviourField<C, F>>(name, member));
        return *this;
    }

    // Takes any FieldInfo, so a field need not be a plain member.
    ClassBuilder& Field(std::shared_ptr<const FieldInfo> field) { d_.AddField(std::move(field)); return *this; }

    template <auto M>
    ClassBuilder& Method(const char* name) {
        // The method is a template argument, which lets InvokeMethod<M> be an ordinary function
        // with nothing to capture.
        auto m = std::make_shared<MethodInfo>();
        m->name = Names::Intern(name);
        m->arg = detail::MethodTraits<decltype(M)>::kArg;
        m->invoke = &detail::InvokeMethod<M>;
        d_.AddMethod(std::move(m));
        return *this;
    }

    // The class steps runs of its copies itself (see ClassDescriptor::fixedUpdateRun).
    template <ClassDescriptor::FixedUpdateRunFn F>
    ClassBuilder& FixedUpdateRun() {
        d_.fixedUpdateRun_ = F;
        return *this;
    }

private:
    ClassDescriptor& d_;
};


template <class T>
std::unique_ptr<ClassDescriptor> BuildDescriptor(const char* name, void (*describe)(ClassBuilder<T>&)) {
    // The constructor is private and open to this friend function, which std::make_unique is not.
    std::unique_ptr<ClassDescriptor> d(new ClassDescriptor(typeid(T)));
    d->name_ = name;
    d->nameId_ = Names::Intern(name);
    d->instanceBytes_ = sizeof(T);
    HookMask& h = d->hooks_;
    // If nothing between Behaviour and T overrides the hook, &T::Awake has the type of Behaviour's
    // own member; an override in T or in a class between changes the class in that type.
    // SpriteRenderer overrides none, so its mask stays all false. An override must be public and
    // not overloaded, or taking its address fails to compile.
    h.awake = !std::is_same_v<decltype(&T::Awake), void (Behaviour::*)()>;
    h.start = !std::is_same_v<decltype(&T::Start), void (Behaviour::*)()>;
    h.update = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    h.fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>;
    h.onEnable = !std::is_same_v<decltype(&T::OnEnable), void (Behaviour::*)()>;
    h.onDisable = !std::is_same_v<decltype(&T::OnDisable), void (Behaviour::*)()>;
    h.onDestroy = !std::is_same_v<decltype(&T::OnDestroy), void (Behaviour::*)()>;
    h.triggerEnter = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>;
    h.triggerStay = !std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider&)>;
    h.triggerExit = !std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>;
    h.collisionEnter = !std::is_same_v<decltype(&T::OnCollisionEnter), void (Behaviour::*)(const Collision&)>;
    h.pointerUp = !std::is_same_v<decltype(&T::OnPointerUp), void (Behaviour::*)()>;
    // The block pool aligns components to 16 bytes, as the heap does.
    static_assert(alignof(T) <= 16, "a component class may not ask for more than 16-byte alignment");
    // For an abstract class both pointers stay null, and Create and Clone then return null.
    if constexpr (!std::is_abstract_v<T>) {
        d->create_ = []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); };
        d->clone_ = [](const Behaviour& b) -> std::unique_ptr<Behaviour> {
            // Runs T's copy constructor, in which Behaviour's part carries over only the enabled
            // flag. `b` must be exactly a T: anything more derived would lose its extra members.
            return std::make_unique<T>(static_cast<const T&>(b));
        };
    }
    ClassBuilder<T> builder(*d);
    describe(builder);
    return d;
}

}  // namespace ls

// Registers a behaviour class; the body that follows lists its fields (in declaration order)
// and its named operations:
//   LS_CLASS(GameController) {
//       c.Field("RoundTime", &GameController::RoundTime);
//       c.Method<&GameController::StartGame>("StartGame");
//   }
#define LS_CLASS(T)                                                                          \
    static void LsDescribe_##T(::ls::ClassBuilder<T>& c);                                    \
    static const bool kLsRegistered_##T = ::ls::ClassRegistry::Add(                          \
        typeid(T), [] { return ::ls::BuildDescriptor<T>(#T, &LsDescribe_##T); });           \
    static void LsDescribe_##T([[maybe_unused]] ::ls::ClassBuilder<T>& c)
