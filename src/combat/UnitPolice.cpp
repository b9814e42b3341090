/*
 * Runs a foot soldier that can also ride in a vehicle. Each update feeds the walk animation, aims
 * and fires, follows the current order, and last of all copies the vehicle's position while
 * riding. SeeNewObject picks the target and SetDestination gives the orders, so shooting and
 * walking go on independently. UnitVehicle puts the soldier aboard through GetInVehicle, and the
 * soldier climbs out by itself once that vehicle is gone. Start enters it in the controller's
 * Soldiers list and DestroyObject takes it out.
 */
#include "combat/UnitPolice.h"

#include <algorithm>

#include "combat/UnitVehicle.h"
#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/GameTags.h"
#include "population/WalkAnimation.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitPolice) {
    c.Field("UnitGroup", &UnitPolice::UnitGroup);
    c.Field("agent", &UnitPolice::agent);
    c.Field("target", &UnitPolice::target);
    c.Field("destination", &UnitPolice::destination);
    c.Field("destinationPosition", &UnitPolice::destinationPosition);
    c.Field("BloodPrefab", &UnitPolice::BloodPrefab);
    c.Field("particle", &UnitPolice::particle);
    c.Field("shoot_speed", &UnitPolice::shoot_speed);
    c.Field("shoot_speed_static", &UnitPolice::shoot_speed_static);
    c.Field("shoot_range", &UnitPolice::shoot_range);
    c.Field("accuracy", &UnitPolice::accuracy);
    c.Field("_audio_shoot", &UnitPolice::_audio_shoot);
    c.Field("rotateTransform", &UnitPolice::rotateTransform);
    c.Field("LocalMove", &UnitPolice::LocalMove);
    c.Field("WorldMove", &UnitPolice::WorldMove);
    c.Field("forwardAmount", &UnitPolice::forwardAmount);
    c.Field("turnAmount", &UnitPolice::turnAmount);
    c.Field("animator", &UnitPolice::animator);
    c.Field("gameController", &UnitPolice::gameController);
    c.Field("unitController", &UnitPolice::unitController);
    c.Field("in_vehicle", &UnitPolice::in_vehicle);
    c.Field("vehicle", &UnitPolice::vehicle);
    c.Method<&UnitPolice::SeeNewObject>("SeeNewObject");
    c.Method<&UnitPolice::SetDestination>("SetDestination");
    c.Method<&UnitPolice::GetOutOfVehicle>("GetOutOfVehicle");
    c.Method<&UnitPolice::GetInVehicle>("GetInVehicle");
    c.Method<&UnitPolice::Shooting>("Shooting");
    c.Method<&UnitPolice::SetTarget>("SetTarget");
    c.Method<&UnitPolice::DestroyObject>("DestroyObject");
}

void UnitPolice::Start() {
    Scene& s = scene();
    const std::string who = "UnitPolice on \"" + gameObject().name() + "\"";
    gameController = s.FindFirst<GameController>(true);
    unitController = s.FindFirst<UnitController>(true);
    if (UnitController* units = unitController.get()) units->Soldiers.push_back(gameObject().ref());
    else s.log().Error("UnitPolice: the level has no UnitController");
    if (!gameController) s.log().Error("UnitPolice: the level has no GameController");
    // Keeps the configured interval, because Shooting counts shoot_speed itself down and refills
    // it from this copy. The first shot waits the full interval too.
    shoot_speed_static = shoot_speed;
    agent = GetComponent<NavMeshAgent>();
    if (!agent) s.log().Error(who + ": no NavMeshAgent on the object");
    if (_audio_shoot.empty()) s.log().Error(who + ": _audio_shoot is empty");
    if (!BloodPrefab) s.log().Error(who + ": BloodPrefab is not set");
    if (!rotateTransform) s.log().Error(who + ": rotateTransform is not set");
    if (const Animator* anim = animator.get()) {
        // Hiding the body while riding must not switch off the soldier itself.
        if (&anim->gameObject() == &gameObject()) s.log().Error(who + ": animator sits on the soldier's own object, not on its body");
    } else {
        s.log().Error(who + ": animator is not set");
    }
}

// Animate must precede Aim, which reads WorldMove when there is no target. Ride comes last so that
// the vehicle's position is the one left standing after the update.
void UnitPolice::Update() {
    Animate();
    Aim();
    Move();
    Ride();
}

void UnitPolice::Animate() {
    const NavMeshAgent* ag = agent.get();
    const Vec3 v = ag ? ag->velocity() : Vec3(0.0f);
    WorldMove = v;
    LocalMove = FeedWalk(animator.get(), rotateTransform.get(), gameObject(), v);
    forwardAmount = LocalMove.z;
    turnAmount = LocalMove.x;
}

GameObject* UnitPolice::LiveTarget() const {
    GameObject* t = target.get();
    // A zombie killed earlier in this frame is still readable until the frame ends; firing at it
    // again would count one zombie twice.
    return t && !t->destroyed() ? t : nullptr;
}

void UnitPolice::Aim() {
    GameObject* part = rotateTransform.get();
    if (GameObject* t = LiveTarget()) {
        const Vec3 aimFrom = part ? part->position() : gameObject().position();
        const Vec3 at = t->position();
        // Level only: the upper body never tilts up or down.
        const Vec3 d(at.x - aimFrom.x, 0.0f, at.z - aimFrom.z);
        if (part && glm::dot(d, d) > 1e-12f) {
            // A share of the remaining angle, so the turn slows as it closes in: 0.2 for a frame
            // of 0.05 s, and capped at 1 from 0.25 s on, so a long frame cannot overshoot.
            const float share = std::min(1.0f, 4.0f * time().deltaTime);
            part->SetRotation(math::Slerp(part->rotation(), math::LookRotation(d, math::kUp), share));
        }
        // Range counts height as well, unlike the level aim, and firing does not wait for the body
        // to finish turning. The interval runs down only inside Shooting, so it pauses while no
        // live target is in range.
        if (glm::distance(gameObject().position(), at) <= shoot_range) Shooting();
        return;
    }
    // No one to aim at: the upper body faces the way the soldier walks (and keeps its rotation
    // while it stands, as the point then is the part's own position).
    if (part) part->LookAt(gameObject().position() + WorldMove, math::kUp);
}

void UnitPolice::Head(const Vec3& point) {
    NavMeshAgent* ag = agent.get();
    // The agent is disabled while riding, so requests end here and lastAsked_ stays as it was.
    if (!ag || !ag->isActiveAndEnabled()) return;
    if (asked_ && point == lastAsked_) return;
    // A refused request leaves asked_ false, so the same point is tried again on the next call.
    asked_ = ag->SetDestination(point);
    lastAsked_ = point;
}

void UnitPolice::Move() {
    // The reference only tells whether an order is open; the walk goes to the point drawn in
    // SetDestination, so a waypoint that moves later is not followed. This runs aboard a vehicle
    // too, which can complete the order by carrying the soldier within kArrived of that point.
    if (destination.get()) {
        Head(destinationPosition);
        if (glm::distance(gameObject().position(), destinationPosition) < kArrived) {
            destination = ObjectRef();
            Head(gameObject().position());
        }
        return;
    }
    // An idle soldier holds its ground: its path following cannot drift it off its spot.
    Head(gameObject().position());
}

void UnitPolice::Ride() {
    if (!in_vehicle) return;
    if (const GameObject* v = vehicle.get()) gameObject().SetPosition(v->position());
    else GetOutOfVehicle();
}

void UnitPolice::Shooting() {
    if (shoot_speed > 0.0f) {
        shoot_speed -= time().deltaTime;
        return;
    }
    Scene& s = scene();
    GameController* game = gameController.get();
    if (!_audio_shoot.empty()) {
        const AssetRef<AudioClip>& clip =
            _audio_shoot[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(_audio_shoot.size())))];
        if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.4f);
    }
    if (ParticleEffect* fx = particle.get()) fx->Play();
    GameObject* t = target.get();
    const Vec3 at = t ? t->position() : gameObject().position();
    // Hit or miss, the shot leaves blood where it landed.
    if (BloodPrefab) s.Instantiate(BloodPrefab, at, BloodPrefab.ptr->root()->rotation());
    // The roll is a whole number from 0 to 99: an accuracy of 70 hits on 0 to 69, and an accuracy
    // of 0 never hits.
    if (s.random().Range(0, 100) < accuracy && t && !t->destroyed()) {
        if (game) ++game->ZombiesKilled;
        s.SendMessage(t, tags::DestroyObject());
    }
    // Each wait is drawn between the base and five thirds of it, so a base of 0.6 gives 0.6 to 1.0
    // seconds.
    const float base = shoot_speed_static;
    shoot_speed = s.random().Range(base, base + base / 1.5f);
}

// Considers zombies only. A live target is kept, even out of range, until a closer one is
// reported.
void UnitPolice::SeeNewObject(GameObject* obj) {
    if (!obj || obj->destroyed() || !obj->CompareTag(tags::Zombie())) return;
    GameObject* current = LiveTarget();
    if (!current) {
        target = obj;
        return;
    }
    const Vec3 self = gameObject().position();
    // Strictly closer only: a tie, or the same zombie reported again, keeps the target.
    if (glm::distance(self, obj->position()) < glm::distance(self, current->position())) target = obj;
}

// Null cancels the order, and Move then holds the soldier where it stands. A waypoint at (10, 0,
// 5) with offsets -1.5 and 0.5 gives the point (8.5, 0, 5.5); the height is taken over unchanged.
void UnitPolice::SetDestination(GameObject* dest) {
    destination = dest;
    if (!dest) return;
    Random& random = scene().random();
    const float ox = random.Range(-kSpread, kSpread);
    const float oz = random.Range(-kSpread, kSpread);
    destinationPosition = dest->position() + Vec3(ox, 0.0f, oz);
}

void UnitPolice::GetInVehicle(GameObject* vehicleObject) {
    if (!vehicleObject) return;
    vehicle = vehicleObject;
    if (Animator* anim = animator.get())
        if (&anim->gameObject() != &gameObject()) anim->gameObject().SetActive(false);
    // An active agent would compete with Ride for the soldier's position. The open order is left
    // alone, so it can resume after the ride.
    if (NavMeshAgent* ag = agent.get()) ag->SetEnabled(false);
    in_vehicle = true;
}

void UnitPolice::GetOutOfVehicle() {
    if (!in_vehicle) return;
    Random& random = scene().random();
    const float ox = random.Range(-kSpread, kSpread);
    const float oz = random.Range(-kSpread, kSpread);
    // Starts from the position Ride last copied, so it works even when the vehicle no longer
    // exists. The agent is enabled only after this step, once the soldier is at its landing point.
    gameObject().SetPosition(gameObject().position() + Vec3(ox, 0.0f, oz));
    // A wrecked vehicle has already sounded every passenger's exit.
    if (GameObject* v = vehicle.get())
        if (UnitVehicle* ride = v->GetComponent<UnitVehicle>()) ride->PlaySoundGetOut();
    vehicle = ObjectRef();
    if (Animator* anim = animator.get()) anim->gameObject().SetActive(true);
    if (NavMeshAgent* ag = agent.get()) ag->SetEnabled(true);
    in_vehicle = false;
    // The agent rejoins the crowd with whatever it was heading for before it got in.
    asked_ = false;
}

void UnitPolice::DestroyObject() {
    if (UnitController* units = unitController.get()) {
        const ObjectRef self = gameObject().ref();
        auto& list = units->Soldiers;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    scene().Destroy(&gameObject());
}

}  // namespace ls
