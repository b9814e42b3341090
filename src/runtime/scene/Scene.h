#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/MathUtil.h"
#include "runtime/core/Names.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/scene/AssetRegistry.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/ClassRegistry.h"
#include "runtime/scene/FramePhases.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LayerMask.h"
#include "runtime/scene/ObjectTable.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/SceneSystem.h"
#include "runtime/scene/Template.h"
#include "runtime/scene/WorkerCrew.h"

namespace ls {

class SettingsStore;

// The running game: every object of the level, the frame loop's phases, time, the shared random
// generator, the log, input and the runtime's systems. Everything game code may reach goes
// through here; there is no other mutable global state.
//
// Frame order (RunFrame then EndFrame):
//   input (filled by the platform) -> interface events -> start of new behaviours ->
//   physics steps (physics-step hooks, then contacts and triggers) -> per-frame hooks ->
//   routines and delayed calls -> late systems (agents move, animation, sound) ->
//   [the platform renders] -> end of frame: destroy what was destroyed, then a requested level load.
class Scene {
public:
    enum class Kind { Live, Templates };
    explicit Scene(Kind kind = Kind::Live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- objects ----
    GameObject* CreateObject(std::string_view name, GameObject* parent = nullptr);
    // A copy of the template's tree at its own position and rotation (or the given ones).
    // References inside the tree point at the copy. Creation hooks run before it returns.
    GameObject* Instantiate(const TemplateRef& t, GameObject* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& t, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    // A copy of any object's tree (a live one, or a template root).
    GameObject* Clone(const GameObject& original, GameObject* parent = nullptr);
    // Marks the object and its children; they go at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(GameObject* object, float delaySeconds);
    // Grows whenever an object is destroyed or a behaviour added: a system that noted what objects
    // hold during a frame can tell whether its notes still stand.
    uint64_t structureVersion() const { return structureVersion_; }

    // While a construction scope is open, new objects are built but not yet created in the game
    // sense: their creation hooks run, in tree order, when the outermost scope closes.
    class Construction {
    public:
        explicit Construction(Scene& s) : scene_(s) { scene_.BeginConstruction(); }
        ~Construction() { scene_.EndConstruction(); }
        Construction(const Construction&) = delete;
        Construction& operator=(const Construction&) = delete;

    private:
        Scene& scene_;
    };

    // Takes away everything built in the open construction scope, without creating it (bad data).
    void AbortConstruction();
    // Frees destroyed objects now instead of at the end of the frame (tests, the template store).
    void FlushDestroyed() { ProcessDestroys(); }

    // ---- lookups (creation order) ----
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        return static_cast<T*>(FindFirst(ClassRegistry::Of(typeid(T)), includeInactive));
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachOfClass(ClassRegistry::Of(typeid(T)), includeInactive, [&](Behaviour* b) { out.push_back(static_cast<T*>(b)); });
        return out;
    }
    Behaviour* FindFirst(const ClassDescriptor& cls, bool includeInactive = false) const;
    void ForEachOfClass(const ClassDescriptor& cls, bool includeInactive, const std::function<void(Behaviour*)>& fn) const;
    // Active objects with the tag.
    std::vector<GameObject*> FindWithTag(std::string_view tag) const;
    template <class F>
    void ForEachWithTag(NameId tag, F&& fn) const {
        if (tag == untagged_) {
            // Most objects carry no tag and have no list of their own: creation order is the same.
            for (size_t i = 0; i < objects_.size(); ++i) {
                GameObject* o = objects_[i];
                if (o->activeInHierarchy() && o->tagId() == tag) fn(o);
            }
            return;
        }
        if (tag >= byTag_.size()) return;
        for (GameObject* o : byTag_[tag])
            if (o && o->activeInHierarchy() && o->tagId() == tag) fn(o);
    }
    // The first active object with this name (scripts and tests use it).
    GameObject* FindByName(std::string_view name) const;
    // Every live object in creation order (including inactive and template-scene ones).
    std::vector<GameObject*> AllObjects() const;
    size_t objectCount() const { return objects_.size(); }
    // The slots behind this scene's object handles.
    const ObjectTable& objectTable() const { return table_; }
    // Heap held by the scene's own per-object lists (creation order, by tag, by class, the
    // frame's hook lists, the handle slots), by capacity: what the objects cost beyond themselves.
    size_t tableBytes() const;

    // ---- messages and calls ----
    // Calls every behaviour of the object that registered the name; a receiver is required,
    // so none answering is logged (and the sender goes on). Returns how many answered.
    int SendMessage(GameObject* object, NameId message, const Value& arg = {});
    int SendMessage(GameObject* object, std::string_view message, const Value& arg = {});
    // Calls one method on one behaviour; false (and a log line) when it has none of that name.
    bool Call(Behaviour& target, NameId method, const Value& arg = {});

    // ---- time ----
    const Time& time() const { return time_; }
    void SetTimeScale(float scale);
    Random& random() { return random_; }
    Log& log() { return log_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }

    // Screen size in pixels (1920 x 1080 headless).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h) { screenWidth_ = w; screenHeight_ = h; }

    AssetRegistry& assets() { return assets_; }
    // Layer names from the level list ("Default", "Ignore Raycast", ...); -1 for an unknown name.
    int LayerByName(const std::string& name) const;
    const std::string& LayerName(int layer) const;
    void SetLayerName(int layer, std::string name);

    SettingsStore* store() const { return store_; }
    void SetStore(SettingsStore* store) { store_ = store; }

    // ---- frame ----
    void RunFrame(float unscaledDeltaTime);
    void EndFrame();
    // The phases of the last whole frame (RunFrame and EndFrame), once EndFrame has run.
    const FramePhases& framePhases() const { return lastPhases_; }
    size_t systemCount() const { return systems_.size(); }
    const SceneSystem& systemAt(size_t i) const { return *systems_[i]; }

    // ---- levels ----
    using LevelLoader = std::function<void(Scene&, int index)>;
    void SetLevelLoader(LevelLoader loader, int levelCount);
    // Loads at the end of this frame. Out-of-range indices are logged and ignored.
    void LoadLevel(int index);
    int levelIndex() const { return levelIndex_; }
    int levelCount() const { return levelCount_; }
    // Loads now (start-up and tests), after destroying everything.
    void LoadLevelNow(int index);
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- systems ----
    // Components ask for their system many thousand times a frame: a system is found by the type
    // it was added as, comparing one word per system; only a lookup by another type (a base
    // class) walks the systems with a cast.
    template <class T>
    T* system() const {
        const void* key = &SystemKey<T>::key;
        for (const SystemEntry& e : systemKeys_)
            if (e.key == key) return static_cast<T*>(e.system);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    T* AddSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systems_.push_back(std::move(s));
        systemKeys_.push_back({&SystemKey<T>::key, raw});
        return raw;
    }

    // The worker threads the systems that step in the frame share (each asks for as many as it
    // is set to use; none run until one does).
    WorkerCrew& workers() { return workers_; }

    // Where templates live (never updated); the loader builds them there.
    Scene& templates() { return kind_ == Kind::Templates ? *this : *templates_; }
    Kind kind() const { return kind_; }

    // ---- for Behaviour ----
    RoutineId StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines(const Behaviour& owner);
    void Invoke(Behaviour& owner, NameId method, float seconds);
    void CancelInvoke(const Behaviour& owner, NameId method);  // kNoName: all of the owner's
    bool IsInvoking(const Behaviour& owner, NameId method) const;
    void OnEnabledChanged(Behaviour& b);
    void OnActiveChanged(GameObject& o);
    void OnTagChanged(GameObject& o, NameId oldTag);
    void AttachComponent(GameObject& o, std::unique_ptr<Behaviour> b);

private:
    struct RoutineEntry {
        Routine::Handle handle;
        Behaviour* owner;
        RoutineId id;
        double resumeAt;
        int64_t frame;  // frame of the last suspension
        bool waitsFrame;
        bool dead;
    };
    struct InvokeEntry {
        Behaviour* owner;
        GameObject* target;  // for delayed destroys
        NameId method;
        double fireAt;
        uint64_t sequence;
        bool dead;
    };

    GameObject* NewObject(NameId name, GameObject* parent);
    GameObject* CopyTree(const GameObject& original, GameObject* parent);  // inside a construction scope
    GameObject* CloneTree(const GameObject& src, GameObject* parent, std::vector<std::pair<const GameObject*, GameObject*>>& objs,
                          std::vector<std::pair<const Behaviour*, Behaviour*>>& comps);
    void Register(Behaviour& b);
    void BeginConstruction();
    void EndConstruction();
    void Create(GameObject& o);  // creation hooks for a newly built, active tree
    void Awaken(Behaviour& b);
    void SetBehaviourLive(Behaviour& b, bool live);
    void RunStarts();
    void RunPhysicsStep();
    void RunUpdates();
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& r);
    void ProcessDestroys();
    void CollectSubtree(GameObject* o, std::vector<GameObject*>& out);
    void DestroyEverything();
    void Compact(const std::vector<GameObject*>& doomed);

    Kind kind_;
    std::unique_ptr<Scene> templates_;
    ObjectTable table_;
    std::vector<GameObject*> objects_;  // creation order
    uint64_t nextObjectId_ = 1;
    uint64_t nextBehaviourSerial_ = 1;
    uint64_t structureVersion_ = 0;

    std::vector<std::vector<Behaviour*>> byClass_;
    // Tagged objects only, by tag: two of an agent's three objects carry none.
    std::vector<std::vector<GameObject*>> byTag_;
    const NameId untagged_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> startBatch_;
    std::vector<Behaviour*> updates_;
    std::vector<Behaviour*> fixedUpdates_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<GameObject*> constructed_;
    int constructionDepth_ = 0;
    // Working lists kept between uses, so that steady frames allocate none of them.
    struct CloneMaps {
        std::vector<std::pair<const GameObject*, GameObject*>> objs;
        std::vector<std::pair<const Behaviour*, Behaviour*>> comps;
    };
    CloneMaps cloneMaps_;
    std::vector<ObjectRef> createRefs_;
    std::vector<GameObject*> markStack_;
    std::vector<GameObject*> doomedScratch_;
    std::vector<GameObject*> queueScratch_;
    std::vector<std::pair<uint32_t, Behaviour*>> compactBehaviours_;  // (class, behaviour) that go
    std::vector<std::pair<uint32_t, GameObject*>> compactObjects_;    // (tag, object) that go
    std::vector<std::pair<uint32_t, GameObject*>> compactInOrder_;    // (0, object) that go
    std::vector<size_t> compactAt_;

    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;
    uint64_t nextInvokeSequence_ = 1;
    std::vector<InvokeEntry> dueScratch_;

    WorkerCrew workers_;  // before the systems, whose pools use it: it goes after them
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    // One address per C++ type, the same in every file that names the type.
    template <class T>
    struct SystemKey {
        static inline const char key = 0;
    };
    struct SystemEntry {
        const void* key;
        SceneSystem* system;
    };
    std::vector<SystemEntry> systemKeys_;  // as added, in the order of systems_
    Time time_;
    double physicsAccumulator_ = 0.0;
    FramePhases phases_;      // the frame being run
    FramePhases lastPhases_;  // the last whole one
    double frameStart_ = 0.0;
    double creationStart_ = -1.0;  // the outermost construction's start while one is open
    bool timingCreation_ = false;   // its creation hooks run (scopes they open are inside it)
    Random random_;
    Log log_;
    Input input_;
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
    SettingsStore* store_ = nullptr;
    AssetRegistry assets_;
    std::string layerNames_[32];

    LevelLoader levelLoader_;
    int levelCount_ = 0;
    int levelIndex_ = -1;
    int pendingLevel_ = -1;
    bool quitRequested_ = false;
};

}  // namespace ls
