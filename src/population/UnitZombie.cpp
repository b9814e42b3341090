#include "population/UnitZombie.h"

#include <algorithm>

#include "command/UnitController.h"
#include "population/GameTags.h"
#include "population/HumanCensus.h"
#include "population/OwnRef.h"
#include "population/RandomClothes.h"
#include "population/WalkAnimation.h"
#include "match/GameController.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/physics/Collision.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

using Settings = UnitZombie::Settings;

LS_CLASS(UnitZombie) {
    c.Field("target", &UnitZombie::target);
    c.Field(SettingField("ZombieAttackRadius", &UnitZombie::settings, &Settings::ZombieAttackRadius));
    c.Field(SettingField("SpawnPrefab", &UnitZombie::settings, &Settings::SpawnPrefab));
    c.Field(SettingField("BloodPrefab", &UnitZombie::settings, &Settings::BloodPrefab));
    c.Field(SettingField("_audio_eat_human", &UnitZombie::settings, &Settings::_audio_eat_human));
    c.Field("animator", &UnitZombie::animator);
    c.Field(SettingField("mat_random_a", &UnitZombie::settings, &Settings::mat_random_a));
    c.Field(SettingField("mat_random_b", &UnitZombie::settings, &Settings::mat_random_b));
    c.Field("meshRenderer", &UnitZombie::meshRenderer);
    c.Field("agent", &UnitZombie::agent);
    c.Field("unitController", &UnitZombie::unitController);
    c.Method<&UnitZombie::SeeNewObject>("SeeNewObject");
    c.Method<&UnitZombie::DestroyObject>("DestroyObject");
    c.Method<&UnitZombie::CreateNewZombie>("CreateNewZombie");
    c.Method<&UnitZombie::FindTarget>("FindTarget");
    c.Method<&UnitZombie::SetTarget>("SetTarget");
    c.FixedUpdateRun<&UnitZombie::FixedUpdateRun>();
}

namespace {

// Only the zombie's own collider contacts test this spelling; civilians carry "Human".
NameId LowerHumanTag() {
    static const NameId id = Names::Intern("human");
    return id;
}
}  // namespace

void UnitZombie::Start() {
    Scene& s = scene();
    PutOnRandomClothes(s, "UnitZombie", gameObject().name(), settings->mat_random_a, settings->mat_random_b, meshRenderer.get());

    agent = GetComponent<NavMeshAgent>();
    if (NavMeshAgent* ag = agent.get()) ag->SetSpeed(s.random().Range(1.4f, 2.3f));
    else s.log().Error("UnitZombie on \"" + gameObject().name() + "\": no NavMeshAgent on the object");

    unitController = s.FindFirst<UnitController>(true);
    if (UnitController* units = unitController.get()) units->Zombies.push_back(gameObject().ref());
    else s.log().Error("UnitZombie: the level has no UnitController");
}

void UnitZombie::Update() {
    // The walk cycle is either on or off: zombies shamble at one pace whatever their speed.
    const GameObject& self = gameObject();
    Animator* anim = OwnOrResolved(animator, self);
    const NavMeshAgent* ag = OwnOrResolved(agent, self);
    if (!anim || !ag) return;
    const Vec3 v = ag->velocity();
    anim->SetFloat(walk::Velocity(), glm::dot(v, v) > 1e-8f ? 1.0f : 0.0f);
}

GameObject* UnitZombie::LiveTarget() const {
    GameObject* t = target.get();
    // A target destroyed earlier in this frame is still readable until the frame ends; chasing
    // or infecting it again would turn one civilian into several zombies.
    return t && !t->destroyed() ? t : nullptr;
}

void UnitZombie::FixedUpdate() {
    GameObject* t = LiveTarget();
    if (!t) {
        FindTarget();
        return;
    }
    const Vec3 goal = t->position();
    const float distance = glm::distance(gameObject().position(), goal);
    NavMeshAgent* ag = OwnOrResolved(agent, gameObject());
    // A new path on every step for every zombie of a crowd chasing running civilians is more than
    // the path budget serves, and those asking each step would wait behind each other for ever.
    // The goal is asked for again once the target has moved a tenth of the way still to go (a
    // few centimetres when close): on the street nobody can tell it from following every step.
    if (ag && (!asked_ || glm::distance(goal, lastAsked_) > std::max(kReplanMin, kReplanShare * distance))) {
        asked_ = ag->SetDestination(goal);
        lastAsked_ = goal;
    }
    if (distance <= settings->ZombieAttackRadius && t->CompareTag(tags::Human())) {
        CreateNewZombie();
        // Directly, not by "DestroyObject": the civilian's own removal does not run, and its
        // entry in the live list goes stale until the unit controller purges it.
        scene().Destroy(t);
        target = ObjectRef();
        targetHint_ = nullptr;
    }
}

void UnitZombie::PrefetchStep() const {
    // The handle the step resolves first, the target's: twenty thousand objects' handle slots do
    // not stay in the cache between steps (the agent, on the zombie's own object, needs none).
    target.Prefetch();
    // The target's flags and position, and this zombie's own position: two lines each at most.
    for (const GameObject* o : {targetHint_, static_cast<const GameObject*>(&gameObject())}) {
        if (!o) continue;
        __builtin_prefetch(o);
        __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    }
}

size_t UnitZombie::FixedUpdateRun(Behaviour* const* run, size_t count) {
    constexpr size_t kFar = 16, kNear = 8;
    const ClassDescriptor& mine = ClassRegistry::Of(typeid(UnitZombie));
    size_t i = 0;
    for (; i < count; ++i) {
        Behaviour* b = run[i];
        if (b && &b->descriptor() != &mine) break;
        // Far ahead the entry itself, so that nearer ahead its hints can be read without a wait.
        // Only a zombie's hints are read: a run may end before those entries.
        if (i + kFar < count && run[i + kFar]) __builtin_prefetch(run[i + kFar]);
        if (i + kNear < count) {
            const Behaviour* ahead = run[i + kNear];
            if (ahead && &ahead->descriptor() == &mine) static_cast<const UnitZombie*>(ahead)->PrefetchStep();
        }
        if (b && b->isActiveAndEnabled() && !b->destroyed()) static_cast<UnitZombie*>(b)->FixedUpdate();
    }
    return i;
}

void UnitZombie::FindTarget() {
    // Uniform over the whole map, not the nearest: zombies spread out instead of bunching. The
    // census counts the civilians once for the whole horde rather than once per zombie.
    Scene& s = scene();
    if (GameObject* picked = HumanCensus::Of(s).Pick(s, s.random())) {
        target = picked;
        targetHint_ = picked;
    }
}

void UnitZombie::SeeNewObject(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    if (!obj->CompareTag(tags::Human()) && !obj->CompareTag(tags::Vehicle())) return;
    GameObject* current = LiveTarget();
    if (!current) {
        SetTarget(obj);
        return;
    }
    const Vec3 self = gameObject().position();
    // Strictly closer only: a tie, or the same object reported again, keeps the target.
    if (glm::distance(self, obj->position()) < glm::distance(self, current->position())) SetTarget(obj);
}

void UnitZombie::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag(LowerHumanTag())) return;
    // The new zombie appears where the current target stands; with no target at all, where the
    // touched object stands, so that a contact never spawns at the world origin.
    if (GameObject* t = LiveTarget()) InfectAt(t->position());
    else InfectAt(other->position());
    scene().SendMessage(other, tags::DestroyObject());
}

void UnitZombie::CreateNewZombie() {
    GameObject* t = target.get();
    if (!t) return;
    InfectAt(t->position());
}

void UnitZombie::InfectAt(const Vec3& position) {
    Scene& s = scene();
    const Settings& own = settings.get();
    if (!own._audio_eat_human.empty()) {
        const auto& sounds = own._audio_eat_human;
        const AssetRef<AudioClip>& clip = sounds[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(sounds.size())))];
        const GameController* game = s.FindFirst<GameController>(true);
        if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.1f);
    }
    // The templates keep their own rotation; only the position is the victim's.
    const TemplateRef spawn = own.SpawnPrefab, blood = own.BloodPrefab;
    if (spawn) {
        GameObject* zombie = s.Instantiate(spawn, position, spawn.ptr->root()->rotation());
        if (NavMeshAgent* ag = zombie->GetComponent<NavMeshAgent>()) ag->Warp(position);
    } else {
        s.log().Error("UnitZombie on \"" + gameObject().name() + "\": SpawnPrefab is not set");
    }
    if (blood) s.Instantiate(blood, position, blood.ptr->root()->rotation());
    else s.log().Error("UnitZombie on \"" + gameObject().name() + "\": BloodPrefab is not set");
}

void UnitZombie::DestroyObject() {
    if (UnitController* units = unitController.get()) {
        const ObjectRef self = gameObject().ref();
        auto& list = units->Zombies;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    scene().Destroy(&gameObject());
}

}  // namespace ls
