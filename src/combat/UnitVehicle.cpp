/*
 * Drives a vehicle towards its waypoint, picks up the soldiers it meets and kills the zombies it
 * runs over. Contacts arrive through SeeNewObject, which boards a soldier or adds to zombies_hit;
 * Update later compares that count with the limit and wrecks the vehicle. Boarding is shared with
 * UnitPolice: this class keeps the passenger list, while each soldier follows the vehicle's
 * position by itself. Start enters the vehicle in the controller's Hummers list, and both ways of
 * removal take it out.
 */
#include "combat/UnitVehicle.h"

#include <algorithm>
#include <cmath>

#include "combat/UnitPolice.h"
#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/GameTags.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitVehicle) {
    c.Field("target", &UnitVehicle::target);
    c.Field("destination", &UnitVehicle::destination);
    c.Field("animator", &UnitVehicle::animator);
    c.Field("agent", &UnitVehicle::agent);
    c.Field("gameController", &UnitVehicle::gameController);
    c.Field("unitController", &UnitVehicle::unitController);
    c.Field("turnAmount", &UnitVehicle::turnAmount);
    c.Field("deadReplacement", &UnitVehicle::deadReplacement);
    c.Field("BloodPrefab", &UnitVehicle::BloodPrefab);
    c.Field("soldiers", &UnitVehicle::soldiers);
    c.Field("max_zombies_hit", &UnitVehicle::max_zombies_hit);
    c.Field("zombies_hit", &UnitVehicle::zombies_hit);
    c.Field("soundOverride", &UnitVehicle::soundOverride);
    c.Field("soundGetIn", &UnitVehicle::soundGetIn);
    c.Field("soundGetOut", &UnitVehicle::soundGetOut);
    c.Method<&UnitVehicle::SeeNewObject>("SeeNewObject");
    c.Method<&UnitVehicle::LoseObject>("LoseObject");
    c.Method<&UnitVehicle::PlaySoundGetIn>("PlaySoundGetIn");
    c.Method<&UnitVehicle::PlaySoundGetOut>("PlaySoundGetOut");
    c.Method<&UnitVehicle::SetDestination>("SetDestination");
    c.Method<&UnitVehicle::DestroyObject>("DestroyObject");
}

void UnitVehicle::Start() {
    Scene& s = scene();
    const std::string who = "UnitVehicle on \"" + gameObject().name() + "\"";
    // The list is also a registered field, so anything it held beforehand is dropped; only
    // SoldierGetInVehicle fills it.
    soldiers.clear();
    gameController = s.FindFirst<GameController>(true);
    unitController = s.FindFirst<UnitController>(true);
    if (!gameController) s.log().Error("UnitVehicle: the level has no GameController");
    if (UnitController* units = unitController.get()) units->Hummers.push_back(gameObject().ref());
    else s.log().Error("UnitVehicle: the level has no UnitController");
    agent = GetComponent<NavMeshAgent>();
    animator = GetComponent<Animator>();
    if (!agent) s.log().Error(who + ": no NavMeshAgent on the object");
    if (!animator) s.log().Error(who + ": no Animator on the object");
    if (!BloodPrefab) s.log().Error(who + ": BloodPrefab is not set");
    if (soundOverride.empty() || soundGetIn.empty() || soundGetOut.empty())
        s.log().Error(who + ": soundOverride, soundGetIn and soundGetOut each need at least one clip");
    if (max_zombies_hit <= 0) s.log().Error(who + ": max_zombies_hit must be above 0, or the vehicle is wrecked at once");
}

void UnitVehicle::Update() {
    if (gameObject().destroyed()) return;
    Drive();
    Animate();
    // With a limit of 3 the third zombie wrecks the vehicle. The check sits here rather than in
    // SeeNewObject, so a contact only counts and the wreck follows in an update.
    if (zombies_hit >= max_zombies_hit) DestroyObject();
}

void UnitVehicle::Drive() {
    const GameObject* dest = destination.get();
    NavMeshAgent* ag = agent.get();
    if (!dest || !ag) return;
    const Vec3 goal = dest->position();
    if (glm::distance(gameObject().position(), goal) < kStopDistance) {
        ag->SetStopped(true);
        return;
    }
    // Undoes an earlier stop, since the waypoint may have moved away again. It comes before the
    // early return below because a resumed drive to an unchanged goal needs no new path.
    ag->SetStopped(false);
    // Followed wherever the waypoint is, but a path is searched only when it has moved.
    if (asked_ && goal == lastAsked_) return;
    // A refused request leaves asked_ false, so it is repeated on the next update.
    asked_ = ag->SetDestination(goal);
    lastAsked_ = goal;
}

void UnitVehicle::Animate() {
    const NavMeshAgent* ag = agent.get();
    const Vec3 wanted = ag ? ag->desiredVelocity() : Vec3(0.0f);
    const Vec3 local = gameObject().InverseTransformDirection(wanted);
    const Vec3 flat(local.x, 0.0f, local.z);
    // The angle from straight ahead in radians, positive towards local +x: a local velocity of x
    // 3, z 4 gives about 0.64, and the length passed as Forward is 5. At a standstill both are 0.
    turnAmount = std::atan2(flat.x, flat.z);
    if (Animator* anim = animator.get()) {
        anim->SetFloat("Forward", glm::length(flat));
        anim->SetFloat("Turn", turnAmount);
    }
}

void UnitVehicle::SeeNewObject(GameObject* obj) {
    if (!obj) return;
    if (UnitPolice* soldier = obj->GetComponent<UnitPolice>()) SoldierGetInVehicle(soldier);
    if (!obj->CompareTag(tags::Zombie())) return;
    Scene& s = scene();
    if (BloodPrefab) s.Instantiate(BloodPrefab, obj->position(), BloodPrefab.ptr->root()->rotation());
    if (!soundOverride.empty()) {
        const AssetRef<AudioClip>& clip =
            soundOverride[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(soundOverride.size())))];
        GameController* game = gameController.get();
        if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.5f);
    }
    // Against the vehicle's own endurance only: run-overs are not kills of the match.
    ++zombies_hit;
    s.SendMessage(obj, tags::DestroyObject());
}

void UnitVehicle::LoseObject(GameObject* obj) {
    if (!obj) return;
    UnitPolice* soldier = obj->GetComponent<UnitPolice>();
    if (!soldier) return;
    // Only the passenger list changes here; the soldier's own riding state is untouched. Once off
    // the list, it can be taken aboard again.
    soldiers.erase(std::remove_if(soldiers.begin(), soldiers.end(), [&](const Ref<UnitPolice>& r) { return r.raw() == soldier; }),
                   soldiers.end());
}

void UnitVehicle::SoldierGetInVehicle(UnitPolice* soldier) {
    if (!soldier) return;
    // A soldier already listed may be reported again; without this check it would be entered twice
    // and the sound would repeat.
    if (std::any_of(soldiers.begin(), soldiers.end(), [&](const Ref<UnitPolice>& r) { return r.get() == soldier; })) return;
    PlaySoundGetIn();
    soldiers.emplace_back(soldier);
    soldier->GetInVehicle(&gameObject());
}

// Only sounds the exit. The soldier climbs out in its own Ride once the vehicle is gone, and as
// its vehicle reference is then empty, it does not play the sound a second time.
void UnitVehicle::SoldierGetOutOfVehicle(UnitPolice*) { PlaySoundGetOut(); }

void UnitVehicle::Play(const std::vector<AssetRef<AudioClip>>& clips) {
    if (clips.empty()) return;
    Scene& s = scene();
    const AssetRef<AudioClip>& clip = clips[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(clips.size())))];
    GameController* game = gameController.get();
    // The source belongs to the game controller, not to the vehicle, so exit sounds can be started
    // just before the vehicle is destroyed. With no controller or no source nothing is played.
    if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.5f);
}

void UnitVehicle::PlaySoundGetIn() { Play(soundGetIn); }

void UnitVehicle::PlaySoundGetOut() { Play(soundGetOut); }

// May run twice for one vehicle, from DestroyObject and again from OnDestroy; the second pass
// finds no entry and changes nothing.
void UnitVehicle::LeaveLiveList() {
    UnitController* units = unitController.get();
    if (!units) return;
    const ObjectRef self = gameObject().ref();
    auto& list = units->Hummers;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void UnitVehicle::DestroyObject() {
    // Wrecked once: a mine and the run-over count in the same frame leave one wreck.
    if (gameObject().destroyed()) return;
    // Passengers killed on board are no longer there to climb out.
    for (const Ref<UnitPolice>& passenger : soldiers)
        if (UnitPolice* p = passenger.get()) SoldierGetOutOfVehicle(p);
    // Done at once rather than left to OnDestroy, so the controller's list no longer holds the
    // vehicle when the replacement appears in its place.
    LeaveLiveList();
    if (deadReplacement) scene().Instantiate(deadReplacement, gameObject().position(), gameObject().rotation());
    scene().Destroy(&gameObject());
}

void UnitVehicle::OnDestroy() {
    // Removed by other means (the player taking it back before the start): the live list, which
    // nobody else purges, must not keep a vehicle that is gone.
    LeaveLiveList();
}

}  // namespace ls
