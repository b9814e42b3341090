#include "runtime/scene/Scene.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "runtime/scene/LayerMask.h"

namespace ls {

namespace {

// Maps the objects and behaviours of a copied tree onto their copies.
class CloneRemap final : public RemapTable {
public:
    CloneRemap(const std::vector<std::pair<const GameObject*, GameObject*>>& objs,
               const std::vector<std::pair<const Behaviour*, Behaviour*>>& comps)
        : objs_(objs), comps_(comps) {}
    ObjectRef MapObject(const ObjectRef& ref) const override {
        const GameObject* o = ref.get();
        if (!o) return ref;
        for (const auto& p : objs_)
            if (p.first == o) return p.second->ref();
        return ref;
    }
    Behaviour* MapComponent(Behaviour* b) const override {
        for (const auto& p : comps_)
            if (p.first == b) return p.second;
        return b;
    }

private:
    const std::vector<std::pair<const GameObject*, GameObject*>>& objs_;
    const std::vector<std::pair<const Behaviour*, Behaviour*>>& comps_;
};

double NowMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

size_t PhaseSlot(size_t system) { return std::min(system, FramePhases::kMaxSystems - 1); }

bool Usable(const Behaviour* b) { return b && b->isActiveAndEnabled() && !b->destroyed(); }

// Room the start and creation lists keep whatever happens: a busy frame's spawns fit without
// allocating.
constexpr size_t kListRoomKept = 4096;

}  // namespace

Scene::Scene(Kind kind) : kind_(kind), untagged_(Names::Intern("Untagged")) {
    ClassRegistry::All();  // build every descriptor before the first frame, not in the middle of one
    byClass_.resize(ClassRegistry::Count());
    if (kind_ == Kind::Live) templates_ = std::make_unique<Scene>(Kind::Templates);
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[kLayerIgnoreRaycast] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
}

int Scene::LayerByName(const std::string& name) const {
    for (int i = 0; i < 32; ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return i;
    return -1;
}

const std::string& Scene::LayerName(int layer) const {
    static const std::string kNone;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : kNone;
}

void Scene::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[layer] = std::move(name);
}

Scene::~Scene() {
    DestroyEverything();
    for (RoutineEntry& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    systemKeys_.clear();
    systems_.clear();
    templates_.reset();
    BlockPool::Trim();
}

// ---------------------------------------------------------------- objects

GameObject* Scene::NewObject(NameId name, GameObject* parent) {
    auto* o = new GameObject(this, name);
    o->slot_ = table_.Acquire(o);
    o->generation_ = table_.Generation(o->slot_);
    o->id_ = static_cast<uint32_t>(nextObjectId_++);
    objects_.push_back(o);  // a new object is untagged: in no tag list yet
    ++phases_.objectsCreated;
    o->constructing_ = constructionDepth_ > 0;
    if (o->constructing_) constructed_.push_back(o);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return o;
}

GameObject* Scene::CreateObject(std::string_view name, GameObject* parent) { return NewObject(Names::Intern(name), parent); }

GameObject* Scene::CloneTree(const GameObject& src, GameObject* parent,
                             std::vector<std::pair<const GameObject*, GameObject*>>& objs,
                             std::vector<std::pair<const Behaviour*, Behaviour*>>& comps) {
    GameObject* o = NewObject(src.name_, parent);  // the template's interned name, no copy
    if (src.tag_ != o->tag_) {
        const NameId old = o->tag_;
        o->tag_ = src.tag_;
        OnTagChanged(*o, old);
    }
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    o->localPosition_ = src.localPosition_;
    o->localRotation_ = src.localRotation_;
    o->localScale_ = src.localScale_;
    objs.emplace_back(&src, o);
    o->components_.reserve(src.components_.size());
    for (const auto& c : src.components_) {
        std::unique_ptr<Behaviour> copy = c->descriptor().Clone(*c);
        Behaviour* raw = copy.get();
        AttachComponent(*o, std::move(copy));
        comps.emplace_back(c.get(), raw);
    }
    o->children_.reserve(src.children_.size());
    for (const GameObject* child : src.children_) CloneTree(*child, o, objs, comps);
    return o;
}

GameObject* Scene::CopyTree(const GameObject& original, GameObject* parent) {
    // The maps are the scene's, kept between copies so that spawning does not allocate them each
    // time; taken out while in use, so a copy made from inside a copy gets maps of its own.
    CloneMaps maps = std::move(cloneMaps_);
    maps.objs.clear();
    maps.comps.clear();
    GameObject* root = CloneTree(original, parent, maps.objs, maps.comps);
    CloneRemap remap(maps.objs, maps.comps);
    for (const auto& [src, dst] : maps.comps) {
        (void)src;
        for (const auto& f : dst->descriptor().refFields()) f->Remap(static_cast<Behaviour*>(dst), remap);
    }
    maps.objs.clear();
    maps.comps.clear();
    cloneMaps_ = std::move(maps);
    return root;
}

GameObject* Scene::Clone(const GameObject& original, GameObject* parent) {
    Construction scope(*this);
    return CopyTree(original, parent);
}

GameObject* Scene::Instantiate(const TemplateRef& t, GameObject* parent) {
    if (!t) {
        log_.Error("instantiate: the template is missing");
        return nullptr;
    }
    return Clone(*t.ptr->root(), parent);
}

GameObject* Scene::Instantiate(const TemplateRef& t, const Vec3& position, const Quat& rotation, GameObject* parent) {
    if (!t) {
        log_.Error("instantiate: the template is missing");
        return nullptr;
    }
    // The position must be in place before creation hooks run, so the copy is placed inside the scope.
    Construction scope(*this);
    GameObject* root = CopyTree(*t.ptr->root(), parent);
    root->SetPosition(position);
    root->SetRotation(rotation);
    return root;
}

void Scene::AttachComponent(GameObject& o, std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    raw->object_ = &o;
    raw->descriptor_ = &ClassRegistry::Of(typeid(*raw));
    raw->serial_ = static_cast<uint32_t>(nextBehaviourSerial_++);
    ++structureVersion_;
    o.components_.push_back(std::move(b));
    if (kind_ != Kind::Live) return;
    Register(*raw);
    if (!o.constructing_ && o.activeInHierarchy_) SetBehaviourLive(*raw, raw->enabled_);
}

void Scene::Register(Behaviour& b) {
    const uint32_t idx = b.descriptor_->index();
    if (idx >= byClass_.size()) byClass_.resize(idx + 1);
    byClass_[idx].push_back(&b);
}

void Scene::BeginConstruction() {
    if (constructionDepth_++ == 0 && creationStart_ < 0.0) creationStart_ = NowMs();
}

void Scene::EndConstruction() {
    if (--constructionDepth_ > 0) return;
    // A scope opened by a creation hook below is timed with this one.
    const bool outermost = creationStart_ >= 0.0 && !timingCreation_;
    timingCreation_ = true;
    // Creation hooks may build more objects (a generator instantiating its map): they get their
    // own construction scope, so take this batch out first.
    // The lists are kept between batches (steady spawning allocates none); a nested batch finds
    // them taken and makes its own.
    std::vector<ObjectRef> refs = std::move(createRefs_);
    refs.clear();
    for (GameObject* o : constructed_) {
        o->constructing_ = false;
        refs.push_back(o->ref());
    }
    constructed_.clear();
    if (kind_ == Kind::Live) {
        for (const ObjectRef& r : refs) {
            GameObject* o = r.get();
            if (o && !o->destroyPending_) Create(*o);
        }
    }
    refs.clear();
    // A level's build is one batch of every object: that room is not kept for the spawns after.
    if (refs.capacity() > kListRoomKept) std::vector<ObjectRef>().swap(refs);
    if (constructed_.capacity() > kListRoomKept && constructed_.empty()) std::vector<GameObject*>().swap(constructed_);
    createRefs_ = std::move(refs);
    if (outermost) {
        phases_.createMs += NowMs() - creationStart_;
        creationStart_ = -1.0;
        timingCreation_ = false;
    }
}

void Scene::AbortConstruction() {
    std::vector<GameObject*> batch;
    batch.swap(constructed_);
    for (GameObject* o : batch) o->constructing_ = false;
    for (GameObject* o : batch) {
        // Never awakened, so no hook runs for them; children go with their roots.
        if (!o->parent_ || !o->parent_->destroyPending_) Destroy(o);
    }
}

void Scene::Create(GameObject& o) {
    if (!o.activeInHierarchy_) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Behaviour* b = o.components_[i].get();
        if (!b->dead_) SetBehaviourLive(*b, b->enabled_);
        if (o.destroyPending_) return;
    }
}

void Scene::Awaken(Behaviour& b) {
    b.life_ = Behaviour::kAwakened;
    pendingStart_.push_back(&b);
    if (b.descriptor_->hooks().awake) b.Awake();
}

void Scene::SetBehaviourLive(Behaviour& b, bool live) {
    if (kind_ != Kind::Live || b.dead_ || b.object_->constructing_) return;
    if (live) {
        if (!b.awakened()) Awaken(b);
        if (!b.enabledCalled_ && b.enabled_ && b.object_->activeInHierarchy_ && !b.dead_) {
            b.enabledCalled_ = true;
            if (b.descriptor_->hooks().onEnable) b.OnEnable();
        }
    } else if (b.enabledCalled_) {
        b.enabledCalled_ = false;
        if (b.descriptor_->hooks().onDisable) b.OnDisable();
    }
}

void Scene::OnEnabledChanged(Behaviour& b) { SetBehaviourLive(b, b.enabled_ && b.object_->activeInHierarchy_); }

void Scene::OnActiveChanged(GameObject& o) {
    if (o.constructing_) return;
    const bool live = o.activeInHierarchy_;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Behaviour* b = o.components_[i].get();
        SetBehaviourLive(*b, live && b->enabled_);
    }
}

void Scene::OnTagChanged(GameObject& o, NameId oldTag) {
    if (oldTag != untagged_ && oldTag < byTag_.size()) {
        // An object is in its tag list once, and a copy that is being tagged was appended last:
        // search from the back, or tagging thousands of new objects costs quadratic time.
        auto& list = byTag_[oldTag];
        auto it = std::find(list.rbegin(), list.rend(), &o);
        if (it != list.rend()) list.erase(std::next(it).base());
    }
    if (o.tag_ == untagged_) return;
    if (o.tag_ >= byTag_.size()) byTag_.resize(o.tag_ + 1);
    // Keep creation order inside each tag list.
    auto& list = byTag_[o.tag_];
    auto pos = std::upper_bound(list.begin(), list.end(), &o,
                                [](const GameObject* a, const GameObject* b) { return a->id_ < b->id_; });
    list.insert(pos, &o);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending_ || object->scene_ != this) return;
    ++structureVersion_;
    std::vector<GameObject*>& stack = markStack_;  // nothing below calls out, so one list does
    stack.assign(1, object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
    destroyQueue_.push_back(object);
}

void Scene::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0.0f) {
        Destroy(object);
        return;
    }
    invokes_.push_back({nullptr, object, kNoName, time_.time + delaySeconds, nextInvokeSequence_++, false});
}

// ---------------------------------------------------------------- lookups

void Scene::ForEachOfClass(const ClassDescriptor& cls, bool includeInactive,
                           const std::function<void(Behaviour*)>& fn) const {
    auto ok = [&](const Behaviour* b) {
        return !b->dead_ && (includeInactive || b->object_->activeInHierarchy_);
    };
    const auto& family = cls.family();
    if (family.size() == 1) {
        if (family[0] >= byClass_.size()) return;
        for (Behaviour* b : byClass_[family[0]])
            if (ok(b)) fn(b);
        return;
    }
    std::vector<Behaviour*> found;
    for (uint32_t idx : family)
        if (idx < byClass_.size())
            for (Behaviour* b : byClass_[idx])
                if (ok(b)) found.push_back(b);
    std::sort(found.begin(), found.end(), [](const Behaviour* a, const Behaviour* b) { return a->serial_ < b->serial_; });
    for (Behaviour* b : found) fn(b);
}

Behaviour* Scene::FindFirst(const ClassDescriptor& cls, bool includeInactive) const {
    Behaviour* best = nullptr;
    for (uint32_t idx : cls.family()) {
        if (idx >= byClass_.size()) continue;
        for (Behaviour* b : byClass_[idx]) {
            if (b->dead_ || (!includeInactive && !b->object_->activeInHierarchy_)) continue;
            if (!best || b->serial_ < best->serial_) best = b;
            break;
        }
    }
    return best;
}

std::vector<GameObject*> Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    const NameId id = Names::Find(tag);
    if (id != kNoName) ForEachWithTag(id, [&](GameObject* o) { out.push_back(o); });
    return out;
}

GameObject* Scene::FindByName(std::string_view name) const {
    const NameId id = Names::Find(name);
    if (id == kNoName) return nullptr;  // never interned: no object has it
    for (GameObject* o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->name_ == id) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::AllObjects() const { return objects_; }

size_t Scene::tableBytes() const {
    auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    size_t n = bytes(objects_) + bytes(byClass_) + bytes(byTag_) + bytes(pendingStart_) + bytes(startBatch_) +
               bytes(updates_) + bytes(fixedUpdates_) + bytes(destroyQueue_) + bytes(constructed_) + bytes(routines_) +
               bytes(invokes_) + bytes(dueScratch_) + bytes(createRefs_) + bytes(markStack_) + bytes(doomedScratch_) +
               bytes(queueScratch_) + bytes(compactBehaviours_) + bytes(compactObjects_) + bytes(compactInOrder_) +
               bytes(compactAt_) + bytes(cloneMaps_.objs) + bytes(cloneMaps_.comps) + table_.memoryBytes();
    for (const auto& list : byClass_) n += bytes(list);
    for (const auto& list : byTag_) n += bytes(list);
    return n;
}

// ---------------------------------------------------------------- messages

int Scene::SendMessage(GameObject* object, NameId message, const Value& arg) {
    if (!object) {
        log_.Error("message \"" + Names::Text(message) + "\" sent to an object that no longer exists");
        return 0;
    }
    int answered = 0;
    for (size_t i = 0; i < object->components_.size(); ++i) {
        Behaviour* b = object->components_[i].get();
        const MethodInfo* m = b->descriptor_->FindMethod(message);
        if (!m) continue;
        ++answered;
        if (!m->invoke(*b, arg))
            log_.Error("message \"" + Names::Text(message) + "\" to " + b->descriptor_->name() + " on \"" +
                       object->name() + "\": it takes " + ArgKindName(m->arg) + ", not " + ArgKindName(KindOf(arg)));
    }
    if (answered == 0)
        log_.Error("message \"" + Names::Text(message) + "\" has no receiver on object \"" + object->name() + "\"");
    return answered;
}

int Scene::SendMessage(GameObject* object, std::string_view message, const Value& arg) {
    return SendMessage(object, Names::Intern(message), arg);
}

bool Scene::Call(Behaviour& target, NameId method, const Value& arg) {
    const MethodInfo* m = target.descriptor_->FindMethod(method);
    if (!m) {
        log_.Error(target.descriptor_->name() + " has no method \"" + Names::Text(method) + "\"");
        return false;
    }
    if (!m->invoke(target, arg)) {
        log_.Error(target.descriptor_->name() + "." + Names::Text(method) + " takes " + ArgKindName(m->arg) + ", not " +
                   ArgKindName(KindOf(arg)));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- time, routines, delayed calls

void Scene::SetTimeScale(float scale) { time_.timeScale = std::max(0.0f, scale); }

RoutineId Scene::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid() || kind_ != Kind::Live || owner.destroyed()) return 0;
    const RoutineId id = nextRoutineId_++;
    routines_.push_back({routine.release(), &owner, id, time_.time, time_.frameCount, false, false});
    ResumeRoutine(routines_.back());
    return id;
}

void Scene::ResumeRoutine(RoutineEntry& entry) {
    // The routine may start others, which grows routines_: hold on by id, not by reference.
    const RoutineId id = entry.id;
    Routine::Handle h = entry.handle;
    h.resume();
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) {
        if (it->id != id) continue;
        if (h.done()) {
            it->dead = true;
        } else {
            it->waitsFrame = h.promise().waitsFrame;
            it->resumeAt = time_.time + h.promise().waitSeconds;
            it->frame = time_.frameCount;
        }
        break;
    }
}

void Scene::StopRoutine(RoutineId id) {
    for (RoutineEntry& r : routines_)
        if (r.id == id) r.dead = true;
}

void Scene::StopAllRoutines(const Behaviour& owner) {
    for (RoutineEntry& r : routines_)
        if (r.owner == &owner) r.dead = true;
}

void Scene::Invoke(Behaviour& owner, NameId method, float seconds) {
    if (kind_ != Kind::Live || owner.destroyed()) return;
    if (!owner.descriptor_->FindMethod(method)) {
        log_.Error("Invoke: " + owner.descriptor_->name() + " has no method \"" + Names::Text(method) + "\"");
        return;
    }
    invokes_.push_back({&owner, nullptr, method, time_.time + std::max(0.0f, seconds), nextInvokeSequence_++, false});
}

void Scene::CancelInvoke(const Behaviour& owner, NameId method) {
    for (InvokeEntry& e : invokes_)
        if (e.owner == &owner && (method == kNoName || e.method == method)) e.dead = true;
}

bool Scene::IsInvoking(const Behaviour& owner, NameId method) const {
    for (const InvokeEntry& e : invokes_)
        if (!e.dead && e.owner == &owner && e.method == method) return true;
    return false;
}

void Scene::RunRoutines() {
    // Frame times are floats: twenty-five frames of 0.02 s must count as the half second they are.
    const double now = time_.time + 1e-6;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (r.dead || r.owner->destroyed()) continue;
        const bool due = r.waitsFrame ? time_.frameCount > r.frame : now >= r.resumeAt;
        if (due) ResumeRoutine(routines_[i]);
    }
    // Nothing runs now, so finished and stopped routines can be freed safely.
    auto dead = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& r) {
        if (!r.dead) return false;
        r.handle.destroy();
        return true;
    });
    routines_.erase(dead, routines_.end());

    dueScratch_.clear();
    for (InvokeEntry& e : invokes_) {
        if (!e.dead && now >= e.fireAt) {
            dueScratch_.push_back(e);
            e.dead = true;
        }
    }
    if (!dueScratch_.empty()) {
        std::sort(dueScratch_.begin(), dueScratch_.end(), [](const InvokeEntry& a, const InvokeEntry& b) {
            return a.fireAt != b.fireAt ? a.fireAt < b.fireAt : a.sequence < b.sequence;
        });
        for (const InvokeEntry& e : dueScratch_) {
            if (e.target) {
                // A delayed destroy. Its target may have gone meanwhile; then the entry was pruned.
                Destroy(e.target);
            } else if (e.owner && !e.owner->destroyed()) {
                Call(*e.owner, e.method);
            }
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.dead; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- frame

void Scene::RunStarts() {
    std::vector<Behaviour*>& batch = startBatch_;
    batch.swap(pendingStart_);
    const size_t started = batch.size();
    for (Behaviour* b : batch) {
        if (b->dead_ || b->started() || b->object_->destroyPending_) continue;
        if (!b->isActiveAndEnabled()) {
            pendingStart_.push_back(b);  // starts once it is active and enabled
            continue;
        }
        b->life_ = Behaviour::kStarted;
        const HookMask& h = b->descriptor_->hooks();
        if (h.update) updates_.push_back(b);
        if (h.fixedUpdate) fixedUpdates_.push_back(b);
        if (h.start) b->Start();
    }
    batch.clear();  // keeps its capacity, so steady frames do not allocate
    // A level's first frame starts every behaviour of the level at once: these lists then hold
    // room for all of them (two pointers per behaviour, for good). Once a frame starts far fewer,
    // they go back to what is used.
    for (std::vector<Behaviour*>* list : {&pendingStart_, &startBatch_}) {
        if (list->capacity() > kListRoomKept && list->capacity() > 8 * std::max(list->size(), started)) {
            std::vector<Behaviour*> fitted;
            fitted.reserve(std::max({list->size(), started, size_t{64}}));
            fitted.assign(list->begin(), list->end());
            list->swap(fitted);
        }
    }
}

void Scene::RunPhysicsStep() {
    // The list only grows when starts run and only shrinks when destroys are processed, never
    // within a step, so a run may be handed its entries in place.
    const double begin = NowMs();
    const size_t n = fixedUpdates_.size();
    for (size_t i = 0; i < n;) {
        Behaviour* b = fixedUpdates_[i];
        if (b) {
            if (const ClassDescriptor::FixedUpdateRunFn run = b->descriptor_->fixedUpdateRun()) {
                i += std::max<size_t>(1, run(fixedUpdates_.data() + i, n - i));
                continue;
            }
        }
        if (Usable(b)) b->FixedUpdate();
        ++i;
    }
    phases_.fixedUpdateMs += NowMs() - begin;
    for (size_t k = 0; k < systems_.size(); ++k) {
        const double at = NowMs();
        systems_[k]->PhysicsStep(*this);
        phases_.systemStepMs[PhaseSlot(k)] += NowMs() - at;
    }
}

void Scene::RunUpdates() {
    // Twenty thousand behaviours, each in its own block, each asking its object whether it is
    // active: the behaviours a few ahead and, once those are in, their objects are fetched while
    // this one runs. Only reads: the order of the updates is the list's.
    const size_t n = updates_.size();
    Behaviour* const* list = updates_.data();
    constexpr size_t kAheadObject = 4, kAheadBehaviour = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAheadBehaviour < n) __builtin_prefetch(list[i + kAheadBehaviour]);
        if (i + kAheadObject < n) {
            if (const Behaviour* ahead = list[i + kAheadObject]) __builtin_prefetch(ahead->object_);
        }
        Behaviour* b = list[i];
        if (Usable(b)) b->Update();
    }
}

void Scene::RunFrame(float unscaledDeltaTime) {
    if (kind_ != Kind::Live) return;
    frameStart_ = NowMs();
    phases_ = FramePhases{};  // what was built between frames (a level's start, a test's setup) is not this frame's
    const float dt = std::clamp(std::isfinite(unscaledDeltaTime) ? unscaledDeltaTime : 0.0f, 0.0f, time_.maximumDeltaTime);
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    const float scaled = dt * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;

    double at = frameStart_;
    auto lap = [&at](double& into) {
        const double now = NowMs();
        into += now - at;
        at = now;
    };
    for (auto& s : systems_) s->InterfacePhase(*this);
    lap(phases_.interfaceMs);
    RunStarts();
    lap(phases_.startsMs);

    // Fixed steps of scaled time; a tiny tolerance so that 0.02 s frames give exactly one step each.
    physicsAccumulator_ += scaled;
    time_.physicsStepsThisFrame = 0;
    const double step = time_.fixedDeltaTime;
    while (physicsAccumulator_ + 1e-7 >= step) {
        physicsAccumulator_ -= step;
        ++time_.physicsStepsThisFrame;
        time_.inPhysicsStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        RunPhysicsStep();
        time_.inPhysicsStep = false;
        time_.deltaTime = scaled;
    }
    if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;
    phases_.physicsSteps = time_.physicsStepsThisFrame;

    at = NowMs();
    RunUpdates();
    lap(phases_.updateMs);
    RunRoutines();
    lap(phases_.routinesMs);
    for (size_t k = 0; k < systems_.size(); ++k) {
        systems_[k]->LatePhase(*this);
        lap(phases_.systemLateMs[PhaseSlot(k)]);
    }
}

void Scene::EndFrame() {
    const double begin = NowMs();
    ProcessDestroys();
    phases_.destroyMs += NowMs() - begin;
    if (pendingLevel_ >= 0) {
        const int level = pendingLevel_;
        pendingLevel_ = -1;
        LoadLevelNow(level);
    }
    input_.BeginFrame();
    phases_.totalMs = NowMs() - frameStart_;
    lastPhases_ = phases_;
}

void Scene::CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children_) CollectSubtree(c, out);
}

void Scene::ProcessDestroys() {
    if (destroyQueue_.empty()) return;
    // Both lists are kept between frames; the hooks below may destroy more (the loop takes
    // those too) or flush from inside (that call finds the lists taken and makes its own).
    std::vector<GameObject*> doomed = std::move(doomedScratch_);
    std::vector<GameObject*> queue = std::move(queueScratch_);
    doomed.clear();
    while (!destroyQueue_.empty()) {
        queue.clear();
        queue.swap(destroyQueue_);
        const size_t first = doomed.size();
        for (GameObject* root : queue) CollectSubtree(root, doomed);
        for (size_t i = first; i < doomed.size(); ++i) {
            GameObject* o = doomed[i];
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Behaviour* b = o->components_[k].get();
                if (b->dead_) continue;
                if (b->enabledCalled_) {
                    b->enabledCalled_ = false;
                    if (b->descriptor_->hooks().onDisable) b->OnDisable();
                }
                if (b->awakened() && b->descriptor_->hooks().onDestroy) b->OnDestroy();
                b->dead_ = true;
            }
        }
        for (GameObject* root : queue) {
            if (root->parent_ && !root->parent_->destroyPending_) {
                auto& siblings = root->parent_->children_;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
                root->parent_ = nullptr;
            }
        }
    }
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    phases_.objectsDestroyed += static_cast<int>(doomed.size());
    Compact(doomed);
    for (GameObject* o : doomed) {
        table_.Release(o->slot_);
        delete o;
    }
    doomed.clear();
    queue.clear();
    doomedScratch_ = std::move(doomed);
    queueScratch_ = std::move(queue);
}

namespace {

// Takes entries out of a list kept in ascending `key` order, finding each by binary search: a few
// deaths in a list of twenty thousand cost a few probes and one move of the rest instead of a look
// at every entry. `gone` holds (list, entry) pairs; an entry the search misses is looked for from
// the front, so a list out of order costs time, never a stale pointer.
template <class T, class Key>
void EraseSorted(std::vector<T*>& list, const std::pair<uint32_t, T*>* gone, const std::pair<uint32_t, T*>* end,
                 std::vector<size_t>& at, Key key) {
    at.clear();
    for (; gone != end; ++gone) {
        T* x = gone->second;
        auto it = std::lower_bound(list.begin(), list.end(), x, [&](const T* a, const T* b) { return key(a) < key(b); });
        if (it == list.end() || *it != x) it = std::find(list.begin(), list.end(), x);
        if (it != list.end()) at.push_back(static_cast<size_t>(it - list.begin()));
    }
    if (at.empty()) return;
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    size_t write = at[0];
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t next = i + 1 < at.size() ? at[i + 1] : list.size();
        for (size_t r = at[i] + 1; r < next; ++r) list[write++] = list[r];
    }
    list.resize(write);
}

// Calls fn(list, first, end) for each run of pairs with the same list number (the pairs sorted).
template <class T, class F>
void ForEachRun(const std::vector<std::pair<uint32_t, T*>>& pairs, F&& fn) {
    for (size_t i = 0; i < pairs.size();) {
        size_t j = i;
        while (j < pairs.size() && pairs[j].first == pairs[i].first) ++j;
        fn(pairs[i].first, pairs.data() + i, pairs.data() + j);
        i = j;
    }
}

}  // namespace

void Scene::Compact(const std::vector<GameObject*>& doomed) {
    auto deadO = [](const GameObject* o) { return o->destroyPending_; };
    auto deadB = [](const Behaviour* b) { return b->dead_; };
    if (doomed.size() * 16 > objects_.size()) {
        // Many go at once (a level unloads): one sweep over every list.
        for (auto& list : byClass_) list.erase(std::remove_if(list.begin(), list.end(), deadB), list.end());
        for (auto& list : byTag_) list.erase(std::remove_if(list.begin(), list.end(), deadO), list.end());
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(), deadO), objects_.end());
    } else {
        // A few go: the lists by class, by tag and in creation order are sorted by creation
        // (serial or id), so they are mended where the doomed entries sit.
        auto serial = [](const Behaviour* b) { return b->serial_; };
        auto id = [](const GameObject* o) { return o->id_; };
        compactBehaviours_.clear();
        compactObjects_.clear();
        compactInOrder_.clear();
        for (GameObject* o : doomed) {
            if (o->tag_ != untagged_) compactObjects_.emplace_back(o->tag_, o);
            compactInOrder_.emplace_back(0, o);
            for (const auto& c : o->components_) compactBehaviours_.emplace_back(c->descriptor_->index(), c.get());
        }
        std::sort(compactBehaviours_.begin(), compactBehaviours_.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->serial_ < b.second->serial_;
        });
        auto byId = [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second->id_ < b.second->id_; };
        std::sort(compactObjects_.begin(), compactObjects_.end(), byId);
        std::sort(compactInOrder_.begin(), compactInOrder_.end(), byId);
        ForEachRun(compactBehaviours_, [&](uint32_t cls, const auto* first, const auto* end) {
            if (cls < byClass_.size()) EraseSorted(byClass_[cls], first, end, compactAt_, serial);
        });
        ForEachRun(compactObjects_, [&](uint32_t tag, const auto* first, const auto* end) {
            if (tag < byTag_.size()) EraseSorted(byTag_[tag], first, end, compactAt_, id);
        });
        EraseSorted(objects_, compactInOrder_.data(), compactInOrder_.data() + compactInOrder_.size(), compactAt_, id);
    }
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), deadB), updates_.end());
    fixedUpdates_.erase(std::remove_if(fixedUpdates_.begin(), fixedUpdates_.end(), deadB), fixedUpdates_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), deadB), pendingStart_.end());
    constructed_.erase(std::remove_if(constructed_.begin(), constructed_.end(), deadO), constructed_.end());
    for (RoutineEntry& r : routines_)
        if (r.owner->dead_) r.dead = true;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](RoutineEntry& r) {
                                       if (!r.dead) return false;
                                       r.handle.destroy();
                                       return true;
                                   }),
                    routines_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) {
                                      return e.dead || (e.owner && e.owner->dead_) || (e.target && e.target->destroyPending_);
                                  }),
                   invokes_.end());
}

void Scene::DestroyEverything() {
    for (GameObject* o : objects_)
        if (!o->parent_) Destroy(o);
    ProcessDestroys();
}

// ---------------------------------------------------------------- levels

void Scene::SetLevelLoader(LevelLoader loader, int levelCount) {
    levelLoader_ = std::move(loader);
    levelCount_ = levelCount;
}

void Scene::LoadLevel(int index) {
    if (index < 0 || index >= levelCount_) {
        log_.Error("there is no level " + std::to_string(index) + " (the game has " + std::to_string(levelCount_) + ")");
        return;
    }
    pendingLevel_ = index;
}

void Scene::LoadLevelNow(int index) {
    DestroyEverything();
    for (RoutineEntry& r : routines_) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
    for (auto& s : systems_) s->LevelUnloaded(*this);
    // The old level's memory goes back to the system before the next one is built. The heap's
    // free lists (one arena per worker thread) otherwise keep the pages of every level's peak,
    // and a long session's resident size crept up with each restart though nothing leaked.
    BlockPool::Trim();
    malloc_trim(0);
    levelIndex_ = index;
    // A level's physics steps fall on the same frames however long the run went before it, so a
    // restarted or replayed level plays exactly as when it was loaded first.
    physicsAccumulator_ = 0.0;
    if (levelLoader_) levelLoader_(*this, index);
    for (auto& s : systems_) s->LevelLoaded(*this);
}

}  // namespace ls
