/*
 * Every frame feeds the walk animation from the agent's velocity, then either fights the live
 * target or walks on without one. Targets come in through SeeNewObject, which keeps the nearest,
 * and LiveTarget drops destroyed ones, so a kill returns the unit to walking with no further
 * signal. Head passes movement goals to the agent, while Shooting counts shoot_speed down and lets
 * Fire start the next wait.
 */
#include "combat/UnitHazard.h"

#include <algorithm>

#include "match/GameController.h"
#include "population/GameTags.h"
#include "population/WalkAnimation.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/render/PointLight.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitHazard) {
    c.Field("UnitGroup", &UnitHazard::UnitGroup);
    c.Field("target", &UnitHazard::target);
    c.Field("tagretPositionShift", &UnitHazard::tagretPositionShift);
    c.Field("hazards", &UnitHazard::hazards);
    c.Field("shoot_speed", &UnitHazard::shoot_speed);
    c.Field("shoot_speed_static", &UnitHazard::shoot_speed_static);
    c.Field("shoot_range", &UnitHazard::shoot_range);
    c.Field("particle", &UnitHazard::particle);
    c.Field("BloodPrefab", &UnitHazard::BloodPrefab);
    c.Field("fallBackDistance", &UnitHazard::fallBackDistance);
    c.Field("accuracy", &UnitHazard::accuracy);
    c.Field("_audio_shoot", &UnitHazard::_audio_shoot);
    c.Field("rotateTransform", &UnitHazard::rotateTransform);
    c.Field("LocalMove", &UnitHazard::LocalMove);
    c.Field("WorldMove", &UnitHazard::WorldMove);
    c.Field("forwardAmount", &UnitHazard::forwardAmount);
    c.Field("turnAmount", &UnitHazard::turnAmount);
    c.Field("animator", &UnitHazard::animator);
    c.Field("gameController", &UnitHazard::gameController);
    c.Field("agent", &UnitHazard::agent);
    c.Method<&UnitHazard::SeeNewObject>("SeeNewObject");
    c.Method<&UnitHazard::SetTarget>("SetTarget");
    c.Method<&UnitHazard::DestroyObject>("DestroyObject");
}

void UnitHazard::Start() {
    gameController = scene().FindFirst<GameController>(true);
    if (!gameController.get()) Error("the level has no GameController");
    // From here on shoot_speed is the running countdown, so its configured value is kept apart as
    // the base for later waits.
    shoot_speed_static = shoot_speed;
    agent = GetComponent<NavMeshAgent>();
    if (!agent.get()) Error("no NavMeshAgent on the object");
}

void UnitHazard::Update() {
    const NavMeshAgent* ag = agent.get();
    const Vec3 v = ag ? ag->velocity() : Vec3(0.0f);
    Animate(v);

    const Vec3 p = gameObject().position();
    if (GameObject* t = LiveTarget()) {
        const Vec3 tp = t->position();
        Aim(tp);
        const float d = glm::distance(p, tp);
        // Engages within two thirds of shoot_range: a range of 15 means closer than 10.
        const bool engaging = d < shoot_range / 1.5f;
        // Stand while in range, else chase; too close overrides both: straight away from the
        // target, three times as far as it is now, still firing.
        Vec3 destination = engaging ? p : tp + tagretPositionShift;
        if (d < fallBackDistance) destination = p + kFallBackFactor * (p - tp);
        Head(destination);
        if (engaging) Shooting();
        return;
    }
    // The goal is taken from the present position, so it moves along with the unit, offset by the
    // shift the last SetTarget drew.
    Head(p + tagretPositionShift);
    if (GameObject* part = rotateTransform.get()) {
        const Vec3 along = p + v;
        // A point on top of the part gives no direction to look in, as when the unit stands still
        // and the part sits at its origin.
        if (glm::distance(along, part->position()) > 1e-5f) part->LookAt(along);
    }
}

void UnitHazard::Animate(const Vec3& v) {
    WorldMove = v;
    LocalMove = FeedWalk(animator.get(), rotateTransform.get(), gameObject(), v);
    forwardAmount = LocalMove.z;
    turnAmount = LocalMove.x;
}

void UnitHazard::Aim(const Vec3& at) {
    GameObject* part = rotateTransform.get();
    if (!part) return;
    const Vec3 r = part->position();
    // The height difference is left out, so the part turns level; a target straight above or below
    // gives no direction and leaves it as it is.
    const Vec3 d(at.x - r.x, 0.0f, at.z - r.z);
    if (glm::dot(d, d) <= 1e-10f) return;
    // Turns by a share of the remaining angle, so it slows as it closes in: at a share of 0.1, a
    // gap of 90 degrees becomes 81, then 72.9.
    part->SetRotation(math::Slerp(part->rotation(), math::LookRotation(d, math::kUp), kAimRate * time().deltaTime));
}

void UnitHazard::Head(const Vec3& destination) {
    NavMeshAgent* ag = agent.get();
    if (!ag) return;
    // The allowed drift grows with the distance to the goal, so a far target may move more before
    // the agent is asked again, and kDriftMin keeps small shifts nearby from causing a request
    // each frame.
    const float drift = std::max(kDriftMin, kDriftShare * glm::distance(gameObject().position(), destination));
    if (asked_ && glm::distance(destination, lastAsked_) <= drift) return;
    // A false result leaves asked_ unset, so the next call asks again even for an unchanged goal.
    asked_ = ag->SetDestination(destination);
    lastAsked_ = destination;
}

void UnitHazard::Shooting() {
    // Runs only while engaging, so the wait stands still out of range. The frame that uses it up
    // does not fire: 0.02 left at 0.016 a frame goes to 0.004, then below zero, and the third call
    // shoots.
    if (shoot_speed > 0.0f) {
        shoot_speed -= time().deltaTime;
        return;
    }
    if (GameObject* t = LiveTarget()) Fire(*t);
}

void UnitHazard::Fire(GameObject& t) {
    Scene& s = scene();
    GameController* game = gameController.get();
    if (!_audio_shoot.empty()) {
        const AssetRef<AudioClip>& clip =
            _audio_shoot[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(_audio_shoot.size())))];
        // The sound plays from the GameController's source, so without one the shot is silent but
        // otherwise goes ahead.
        if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.4f);
    } else {
        Error("_audio_shoot is empty");
    }
    if (ParticleEffect* effect = particle.get()) {
        effect->Play();
        // The muzzle's light, when the template gives it one, flashes with the effect.
        if (PointLight* light = effect->gameObject().GetComponent<PointLight>()) light->Flash();
    }
    // Comes before the accuracy roll, so a miss shows blood too.
    if (BloodPrefab) s.Instantiate(BloodPrefab, t.position(), BloodPrefab.ptr->root()->rotation());
    else Error("BloodPrefab is not set");
    // The roll runs from 0 to 99, which makes accuracy a percentage: 70 hits on 0 to 69.
    if (s.random().Range(0, 100) < accuracy) {
        // Counted before the message, whose handler may destroy the target. After the game is over
        // hits still land but no longer count.
        if (game && !game->GameOver) {
            if (t.GetComponent<UnitHuman>()) ++game->HumanKilled;
            if (t.GetComponent<UnitZombie>()) ++game->ZombiesKilled;
        }
        s.SendMessage(&t, tags::DestroyObject());
    }
    // Hit or miss, the next wait is drawn between the base and five thirds of it: a base of 0.6
    // gives 0.6 to 1.0 seconds.
    const float base = shoot_speed_static;
    shoot_speed = s.random().Range(base, base + base / 1.5f);
}

void UnitHazard::SeeNewObject(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    if (!obj->CompareTag(tags::Zombie()) && !obj->CompareTag(tags::Human())) return;
    // With no live target the distance test is skipped, so the first suitable object is taken
    // however far away it is.
    if (GameObject* current = LiveTarget()) {
        const Vec3 self = gameObject().position();
        // Strictly closer only: a tie, or the same object reported again, keeps the target.
        if (glm::distance(self, obj->position()) >= glm::distance(self, current->position())) return;
    }
    // Squad members never take each other, whatever their tag says. Asked last: nearly every
    // report is of something no nearer than the target, and this is the dearest test.
    if (obj->GetComponent<UnitHazard>()) return;
    SetTarget(obj);
}

void UnitHazard::SetTarget(GameObject* obj) {
    target = obj;
    Random& random = scene().random();
    // A fresh offset for each new target, up to kShift either way on x and z, lets units chasing
    // the same one head for different points around it.
    const float ox = random.Range(-kShift, kShift);
    const float oz = random.Range(-kShift, kShift);
    tagretPositionShift = Vec3(ox, 0.0f, oz);
}

void UnitHazard::DestroyObject() { scene().Destroy(&gameObject()); }

GameObject* UnitHazard::LiveTarget() const {
    GameObject* t = target.get();
    // The reference can still yield an object already marked destroyed, so both tests are needed.
    return t && !t->destroyed() ? t : nullptr;
}

void UnitHazard::Error(const std::string& what) {
    scene().log().Error("UnitHazard on \"" + gameObject().name() + "\": " + what);
}

}  // namespace ls
