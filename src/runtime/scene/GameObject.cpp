/*
 * Keeps an object's transform, active state and place in the tree consistent with its relatives.
 * Transform setters write only local values and mark the subtree moved; the first read of a world
 * value then rebuilds it from the parent's. Active state works the other way: a change is pushed
 * down to the descendants at once, and the scene is told of each object whose effective state
 * flips. Tag changes, new components and messages are handed on to the scene.
 */
#include "runtime/scene/GameObject.h"

#include <algorithm>

#include "runtime/scene/Scene.h"

namespace ls {

// Three per agent, eight components per agent: keep them from growing unnoticed.
static_assert(sizeof(GameObject) <= 160, "GameObject grew");
static_assert(sizeof(Behaviour) <= 32, "Behaviour grew");

namespace {
const NameId kUntagged = Names::Intern("Untagged");

// Divides axis by axis and gives 0 where the divisor is exactly 0, so a parent flattened on one
// axis yields no infinity or NaN: (6, 6, 6) by (2, 0, 3) gives (3, 0, 2).
Vec3 SafeDivide(const Vec3& v, const Vec3& s) {
    auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

GameObject::GameObject(Scene* scene, NameId name) : scene_(scene), name_(name), tag_(kUntagged) {}

ObjectRef GameObject::ref() const { return ObjectRef(&scene_->objectTable(), slot_, generation_); }

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string_view tag) {
    const NameId id = Names::Intern(tag);
    if (id == tag_) return;
    const NameId old = tag_;
    tag_ = id;
    // The new tag is already stored when the scene is told, so the old one has to be passed along.
    scene_->OnTagChanged(*this, old);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as having an active parent, so its own flag alone decides.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    // Stopping here spares the whole subtree: a child switched off by its own flag stays inactive
    // whatever its parent does, and so does everything below it.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Parents become active before their children, and go inactive after them.
    if (now) scene_->OnActiveChanged(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
    if (!now) scene_->OnActiveChanged(*this);
}

// Recurses upwards only as far as the first ancestor whose cache is still valid. With an unrotated
// parent at (10, 0, 0) and scale 2, a local position of (1, 0, 0) becomes (12, 0, 0). Scales
// multiply per axis, so no shear is represented.
void GameObject::RecomputeWorld() const {
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void GameObject::MarkMoved() {
    ++transformVersion_;
    // A leaf already marked has nothing more to do. An object with children goes on even when
    // dirty, so that each descendant's version grows too.
    if (worldDirty_ && children_.empty()) return;
    worldDirty_ = true;
    for (GameObject* c : children_) c->MarkMoved();
}

void GameObject::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkMoved();
}

void GameObject::SetLocalRotation(const Quat& q) {
    // Rotations are kept at unit length, so that rounding errors do not build up through the
    // products taken down the hierarchy.
    localRotation_ = glm::normalize(q);
    MarkMoved();
}

void GameObject::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkMoved();
}

void GameObject::SetPosition(const Vec3& p) {
    if (parent_) {
        // Reverses RecomputeWorld: under an unrotated parent at (10, 0, 0) with scale 2, a target
        // of (12, 0, 0) gives rel (2, 0, 0) and a local position of (1, 0, 0).
        const Vec3 rel = glm::inverse(parent_->rotation()) * (p - parent_->position());
        localPosition_ = SafeDivide(rel, parent_->lossyScale());
    } else {
        localPosition_ = p;
    }
    MarkMoved();
}

void GameObject::SetRotation(const Quat& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkMoved();
}

void GameObject::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    // The same values as SetPosition then SetRotation, with the parent's transform read once and
    // the subtree marked moved once: the crowd writes thousands of agents a frame this way.
    if (parent_) {
        const Quat toParent = glm::inverse(parent_->rotation());
        localPosition_ = SafeDivide(toParent * (p - parent_->position()), parent_->lossyScale());
        localRotation_ = glm::normalize(toParent * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkMoved();
}

Mat4 GameObject::localToWorld() const {
    UpdateWorld();
    Mat4 m = glm::mat4_cast(worldRotation_);
    // Scaling the rotation's columns applies the scale before the rotation, the same order
    // TransformPoint uses.
    m[0] *= worldScale_.x;
    m[1] *= worldScale_.y;
    m[2] *= worldScale_.z;
    m[3] = Vec4(worldPosition_, 1.0f);
    return m;
}

Mat4 GameObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 GameObject::TransformPoint(const Vec3& p) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * (worldScale_ * p);
}

// Undoes TransformPoint's steps in reverse: translation, rotation, then scale. An axis with zero
// world scale comes back as 0.
Vec3 GameObject::InverseTransformPoint(const Vec3& p) const {
    UpdateWorld();
    return SafeDivide(glm::inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}

void GameObject::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // Compares the squared distance, so a target within a millionth of a unit leaves the rotation
    // as it was: there is no usable direction to it.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, up));
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// The walk starts at the object itself, so an object counts as its own child; SetParent relies on
// this to refuse an object as its own parent.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        scene_->log().Error("object \"" + name() + "\" cannot become a child of its own descendant \"" + parent->name() + "\"");
        return;
    }
    // Copied before the links change: position() and rotation() return references to the cache,
    // which is later rebuilt against the new parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    worldDirty_ = false;  // force MarkMoved to walk the subtree
    MarkMoved();
    if (keepWorldPosition) {
        // Only position and rotation are restored. The local scale stays, so the world scale can
        // change with the new parent.
        SetPosition(wp);
        SetRotation(wr);
    }
    // Comes last, so the scene's callbacks see the object already linked and placed.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts places after the object has been taken out: moving A to 1 in A, B, C gives
    // B, A, C. Negative values clamp to the front and large ones to the end.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Follows one name per level and takes the first child that matches, without going back to try a
// later sibling of the same name. An empty path gives null, as does a part that is not found.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        // A text never interned is no object's name.
        const NameId part = Names::Find(path.substr(0, slash));
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_) {
            if (part != kNoName && c->name_ == part) {
                next = c;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

Behaviour* GameObject::GetComponent(const ClassDescriptor& cls) const {
    for (const auto& c : components_)
        if (c->descriptor().IsA(cls)) return c.get();
    return nullptr;
}

Behaviour* GameObject::AddComponent(const ClassDescriptor& cls) {
    std::unique_ptr<Behaviour> b = cls.Create();
    if (!b) return nullptr;
    // Taken before the move, which leaves b empty.
    Behaviour* raw = b.get();
    scene_->AttachComponent(*this, std::move(b));
    return raw;
}

int GameObject::SendMessage(std::string_view message, const Value& arg) {
    return scene_->SendMessage(this, Names::Intern(message), arg);
}

int GameObject::SendMessage(NameId message, const Value& arg) { return scene_->SendMessage(this, message, arg); }

ObjectRef::ObjectRef(GameObject* object) {
    if (object) *this = object->ref();
}

}  // namespace ls
