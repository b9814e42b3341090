#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/core/Names.h"
#include "runtime/scene/BlockList.h"
#include "runtime/scene/BlockPool.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Value.h"

namespace ls {

class Behaviour;
class ClassDescriptor;
class Scene;

// A scene object: name, tag, layer, active flag, transform, place in the hierarchy and the
// behaviours attached to it. Owned by its Scene; game code holds ObjectRef handles across frames.
class GameObject {
public:
    // The lists every object keeps, from the block pool as the objects themselves are.
    using ChildList = BlockList<GameObject*>;
    using ComponentList = BlockList<std::unique_ptr<Behaviour>>;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    ObjectRef ref() const;
    // Stable creation number: the id in dumps, and the order of every lookup.
    uint64_t id() const { return id_; }
    // Destroyed during this frame; still readable until the frame ends.
    bool destroyed() const { return destroyPending_; }

    // Names are interned: thousands of copies of one template share one text.
    const std::string& name() const { return Names::Text(name_); }
    NameId nameId() const { return name_; }
    void SetName(std::string_view name) { name_ = Names::Intern(name); }
    const std::string& tag() const { return Names::Text(tag_); }
    NameId tagId() const { return tag_; }
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return Names::Text(tag_) == tag; }
    bool CompareTag(NameId tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31 (LayerMask's bits).
    void SetLayer(int layer) { layer_ = static_cast<int16_t>(layer); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Transform. Local values are relative to the parent; world values are computed on demand
    // and cached until this object or an ancestor moves.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(math::Euler(deg)); }

    const Vec3& position() const { UpdateWorld(); return worldPosition_; }
    const Quat& rotation() const { UpdateWorld(); return worldRotation_; }
    const Vec3& lossyScale() const { UpdateWorld(); return worldScale_; }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& deg) { SetRotation(math::Euler(deg)); }
    // Both world values in one go (the same result as SetPosition then SetRotation); the object
    // and its children are marked moved once.
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    // Moves by `delta` along this object's own axes.
    void TranslateLocalAxes(const Vec3& delta) { SetPosition(position() + rotation() * delta); }
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);
    // Grows whenever the world transform may have changed.
    uint32_t transformVersion() const { return transformVersion_; }

    GameObject* parent() const { return parent_; }
    GameObject* root();
    const ChildList& children() const { return children_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    // Position among the parent's children; interface widgets draw later siblings on top.
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A direct child by name, or a path of names "A/B/C" below this object.
    GameObject* Find(std::string_view path) const;
    bool IsChildOf(const GameObject* ancestor) const;

    const ComponentList& components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    Behaviour* GetComponent(const ClassDescriptor& cls) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* AddComponent();
    Behaviour* AddComponent(const ClassDescriptor& cls);

    // Named message to this object, receiver required (a missing one is logged).
    int SendMessage(std::string_view message, const Value& arg = {});
    int SendMessage(NameId message, const Value& arg = {});

private:
    friend class Scene;
    GameObject(Scene* scene, NameId name);
    // Reading a world value of an object that has not moved is a flag test, not a call.
    void UpdateWorld() const {
        if (worldDirty_) RecomputeWorld();
    }
    void RecomputeWorld() const;
    void MarkMoved();
    void RefreshActive(bool parentActive);

    // Every agent is three of these, and the crowd marks thousands moved each frame: what marking
    // touches (the children, the version, the flags) comes first, together, and nothing pads.
    GameObject* parent_ = nullptr;
    ChildList children_;
    uint32_t transformVersion_ = 0;
    mutable bool worldDirty_ = true;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool constructing_ = false;
    int16_t layer_ = 0;  // in the room the flags leave before the floats

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};

    uint32_t slot_ = 0;
    Scene* scene_;  // the handle table is the scene's
    uint32_t id_ = 0;  // room for four thousand million objects in one scene
    uint32_t generation_ = 0;
    NameId name_;
    NameId tag_;
    ComponentList components_;

    // Objects come from the block pool (three per agent, made and freed as figures come and go).
    static void* operator new(size_t bytes) { return BlockPool::Allocate(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { BlockPool::Free(p, bytes); }
};

}  // namespace ls

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/ClassRegistry.h"

namespace ls {

namespace detail {
// Whether a component is a T depends only on its class, so the cast is made once per class and
// the answer kept, by the class's index: sensing handlers ask thousands of times a step of objects
// that mostly are not. Answers are atomic bytes because handlers may ask from worker threads.
template <class T>
class ComponentCast {
public:
    static T* Of(Behaviour* b) {
        static const uint32_t count = ClassRegistry::Count();
        static const std::unique_ptr<std::atomic<uint8_t>[]> answers(new std::atomic<uint8_t>[count]());
        const uint32_t k = b->descriptor().index();
        if (k >= count) return dynamic_cast<T*>(b);
        const uint8_t known = answers[k].load(std::memory_order_relaxed);
        if (known == kNo) return nullptr;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            if (known == kYes) return static_cast<T*>(b);
        }
        T* t = dynamic_cast<T*>(b);
        answers[k].store(t ? kYes : kNo, std::memory_order_relaxed);
        return t;
    }

private:
    static constexpr uint8_t kNo = 1, kYes = 2;  // 0: not asked yet
};
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (T* t = detail::ComponentCast<T>::Of(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
        if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (T* t = detail::ComponentCast<T>::Of(c.get())) out.push_back(t);
    for (GameObject* c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace ls

namespace ls {
template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(ClassRegistry::Of(typeid(T))));
}
}  // namespace ls
