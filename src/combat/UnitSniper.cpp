#include "combat/UnitSniper.h"

#include <algorithm>
#include <cmath>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/GameTags.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitSniper) {
    c.Field("look_at_transform", &UnitSniper::look_at_transform);
    c.Field("look_turn_speed", &UnitSniper::look_turn_speed);
    c.Field("target", &UnitSniper::target);
    c.Field("targets", &UnitSniper::targets);
    c.Field("rotateTransform", &UnitSniper::rotateTransform);
    c.Field("RayStartPosition", &UnitSniper::RayStartPosition);
    c.Field("trigger", &UnitSniper::trigger);
    c.Field("sector", &UnitSniper::sector);
    c.Field("animator", &UnitSniper::animator);
    c.Field("BloodPrefab", &UnitSniper::BloodPrefab);
    c.Field("lineRenderer", &UnitSniper::lineRenderer);
    c.Field("shoot_speed", &UnitSniper::shoot_speed);
    c.Field("shoot_speed_static", &UnitSniper::shoot_speed_static);
    c.Field("_audio_shoot", &UnitSniper::_audio_shoot);
    c.Field("unitController", &UnitSniper::unitController);
    c.Field("gameController", &UnitSniper::gameController);
    c.Method<&UnitSniper::SeeNewObject>("SeeNewObject");
    c.Method<&UnitSniper::LoseObject>("LoseObject");
    c.Method<&UnitSniper::ClearTargetsList>("ClearTargetsList");
    c.Method<&UnitSniper::SetLookAtTransform>("SetLookAtTransform");
    c.Method<&UnitSniper::SetNewTarget>("SetNewTarget");
    c.Method<&UnitSniper::DestroyObject>("DestroyObject");
}

namespace {

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

}  // namespace

void UnitSniper::Start() {
    Scene& s = scene();
    unitController = s.FindFirst<UnitController>(true);
    gameController = s.FindFirst<GameController>(true);
    if (UnitController* units = unitController.get()) units->Snipers.push_back(gameObject().ref());
    else Error("the level has no UnitController");
    if (!gameController.get()) Error("the level has no GameController");
    shoot_speed_static = shoot_speed;
    if (GameObject* t = trigger.get()) t->SetActive(true);
    else Error("trigger is not set");
}

void UnitSniper::Update() {
    PlaceSensing();

    // One pass by index: an entry right after a removed one is looked at again next frame.
    for (size_t i = 0; i < targets.size(); ++i)
        if (!targets[i].get()) targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));

    if (const GameObject* lookAt = look_at_transform.get()) {
        Turn(*lookAt);
        return;
    }
    ShowSector(false);
    if (GameObject* t = LiveTarget()) {
        if (GameObject* weapon = rotateTransform.get()) {
            const Vec3 from = weapon->position();
            const Vec3 aim(t->position().x, from.y, t->position().z);
            // Straight above or below the weapon there is no direction to aim along.
            if (glm::dot(Flat(aim - from), Flat(aim - from)) > 1e-10f) weapon->LookAt(aim);
        }
        Shooting();
    } else {
        SetNewTarget();
    }
}

void UnitSniper::PlaceSensing() {
    const Vec3 p = gameObject().position();
    const float across = p.y + kSectorBase;
    const Vec3 at(p.x, kSectorHeight, p.z);
    const Vec3 scale(across, across, kSectorThickness);
    for (const ObjectRef& r : {trigger, sector}) {
        GameObject* o = r.get();
        if (!o) continue;
        // A sniper stands still: touching the volume every frame all the same would make the
        // physics take it for a moving one and look at its pairs again.
        if (glm::distance(o->position(), at) > 1e-4f) o->SetPosition(at);
        if (o->localScale() != scale) o->SetLocalScale(scale);
    }
}

void UnitSniper::Turn(const GameObject& lookAt) {
    const Vec3 l = lookAt.position();
    const Vec3 d = Flat(l - gameObject().position());
    gameObject().SetRotation(math::Lerp(gameObject().rotation(), math::LookRotation(d, math::kUp), math::Clamp01(look_turn_speed)));
    ShowSector(true);
    // A line frozen at its last points would point away from where the sniper now looks; the
    // next aim after the turn shows it again.
    ShowLine(false);
    if (SniperDirectionRight(l)) look_at_transform = ObjectRef();
}

bool UnitSniper::SniperDirectionRight(const Vec3& point) const {
    const Vec3 d = Flat(point - gameObject().position());
    // A point straight above or below the sniper lies in every direction: there is nothing to
    // turn towards, and a turn that can never end would keep the sniper from firing for good.
    if (glm::dot(d, d) <= 1e-10f) return true;
    // In double and by atan2: a float arc cosine of a dot product near 1 loses the last
    // hundredths of a degree, which is what decides a sniper turned by exactly the limit.
    const glm::dvec3 f(gameObject().forward());
    const glm::dvec3 to(d);
    const double degrees = std::atan2(glm::length(glm::cross(f, to)), glm::dot(f, to)) * (180.0 / 3.14159265358979323846);
    return degrees < static_cast<double>(kFacingAngle);
}

void UnitSniper::SetNewTarget() {
    if (targets.empty()) return;
    target = targets[static_cast<size_t>(scene().random().Range(0, static_cast<int32_t>(targets.size())))];
}

void UnitSniper::Shooting() {
    GameObject* t = LiveTarget();
    if (!t) return;
    if (shoot_speed > 0.0f) {
        shoot_speed -= time().deltaTime;
        if (shoot_speed < shoot_speed_static / 1.5f) {
            if (LineDisplay* line = lineRenderer.get()) {
                line->SetEnabled(true);
                if (const GameObject* muzzle = RayStartPosition.get()) line->SetPosition(0, muzzle->position());
                line->SetPosition(1, t->position());
            }
        }
        return;
    }
    Fire(*t);
}

void UnitSniper::Fire(GameObject& t) {
    Scene& s = scene();
    if (Animator* anim = animator.get()) anim->SetTrigger("Shoot");
    GameController* game = gameController.get();
    if (!_audio_shoot.empty()) {
        const AssetRef<AudioClip>& clip =
            _audio_shoot[static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(_audio_shoot.size())))];
        if (AudioSource* source = game ? game->audioSource.get() : nullptr) source->PlayOneShot(clip, 0.5f);
    } else {
        Error("_audio_shoot is empty");
    }
    ShowLine(false);
    if (BloodPrefab) {
        s.Instantiate(BloodPrefab, t.position(), BloodPrefab.ptr->root()->rotation());
    } else {
        Error("BloodPrefab is not set");
    }
    // Every shot kills, and counts whether or not the match is still running.
    if (game) ++game->ZombiesKilled;
    s.SendMessage(&t, tags::DestroyObject());
    shoot_speed = shoot_speed_static;
}

void UnitSniper::SeeNewObject(GameObject* obj) {
    if (!obj || !obj->CompareTag(tags::Zombie())) return;
    if (std::find(targets.begin(), targets.end(), obj->ref()) != targets.end()) return;
    targets.push_back(obj->ref());
}

void UnitSniper::LoseObject(GameObject* obj) {
    if (!obj || !obj->CompareTag(tags::Zombie())) return;
    // Whichever zombie left, the current one is dropped and must be reported again; the one that
    // left stays a candidate unless it was the current one.
    const ObjectRef previous = target;
    if (previous.get()) target = ObjectRef();
    targets.erase(std::remove(targets.begin(), targets.end(), previous), targets.end());
}

void UnitSniper::DestroyObject() {
    if (UnitController* units = unitController.get()) {
        const ObjectRef self = gameObject().ref();
        auto& list = units->Snipers;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    scene().Destroy(&gameObject());
}

GameObject* UnitSniper::LiveTarget() const {
    GameObject* t = target.get();
    return t && !t->destroyed() ? t : nullptr;
}

void UnitSniper::ShowSector(bool shown) {
    GameObject* o = sector.get();
    if (o && o->activeSelf() != shown) o->SetActive(shown);
}

void UnitSniper::ShowLine(bool shown) {
    LineDisplay* line = lineRenderer.get();
    if (line && line->enabled() != shown) line->SetEnabled(shown);
}

void UnitSniper::Error(const std::string& what) {
    scene().log().Error("UnitSniper on \"" + gameObject().name() + "\": " + what);
}

}  // namespace ls
