#include "support/Explosion.h"

#include "match/GameController.h"
#include "population/GameTags.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

// The surfaces of the map that units stand on or may not be placed on. A blast on a roof or by
// the river must not be told off in the log as if the roof had been meant to die: they are the
// ground of the game, not tagged things that answer "DestroyObject".
bool IsSurface(const GameObject& o) {
    static const NameId tags[] = {Names::Intern("RoofTop"), Names::Intern("Water"), Names::Intern("LevelBorder"),
                                  Names::Intern("UI")};
    for (NameId t : tags)
        if (o.CompareTag(t)) return true;
    return false;
}

}  // namespace

LS_CLASS(Explosion) {
    c.Field("ExplosionSound", &Explosion::ExplosionSound);
    c.Field("KillRadiusMin", &Explosion::KillRadiusMin);
    c.Field("KillRadiusMax", &Explosion::KillRadiusMax);
    c.Field("_Sprite", &Explosion::_Sprite);
    c.Field("audioSource", &Explosion::audioSource);
    c.Field("gameController", &Explosion::gameController);
}

void Explosion::Start() {
    Scene& s = scene();
    gameController = s.FindFirst<GameController>(true);
    audioSource = GetComponent<AudioSource>();
    PlaySound();
    PlaceMark();
    Kill(s.random().Range(KillRadiusMin, KillRadiusMax));
}

void Explosion::PlaySound() {
    Scene& s = scene();
    if (ExplosionSound.empty()) {
        s.log().Error("Explosion on \"" + gameObject().name() + "\": ExplosionSound is empty");
        return;
    }
    const auto pick = static_cast<size_t>(s.random().Range(0, static_cast<int32_t>(ExplosionSound.size())));
    if (AudioSource* source = audioSource.get()) source->PlayOneShot(ExplosionSound[pick], 1.0f);
    else s.log().Error("Explosion on \"" + gameObject().name() + "\": no AudioSource on the object");
}

void Explosion::PlaceMark() {
    Scene& s = scene();
    GameObject* mark = _Sprite.get();
    if (!mark) {
        s.log().Error("Explosion on \"" + gameObject().name() + "\": _Sprite is not set");
        return;
    }
    // Raised a little and turned at random, so that marks laid over each other do not flicker
    // and a crater field does not look stamped.
    mark->SetLocalPosition(Vec3(0.0f, s.random().Range(0.01f, 0.3f), 0.0f));
    mark->SetEulerAngles(Vec3(90.0f, 0.0f, s.random().Range(0.0f, 359.0f)));
}

void Explosion::Kill(float radius) {
    Scene& s = scene();
    PhysicsWorld::Of(s).OverlapSphere(gameObject().position(), radius, hits_);
    // Whatever was already killed earlier in this frame (by a neighbouring blast) is still in the
    // physics world until the frame ends; it is a corpse, not a second kill. Decided for all hits
    // before any is sent a message, so an object with two colliders in the sphere still counts twice.
    size_t kept = 0;
    for (Collider* c : hits_)
        if (!c->gameObject().destroyed()) hits_[kept++] = c;
    hits_.resize(kept);

    GameController* game = gameController.get();
    if (!game && !hits_.empty()) s.log().Error("Explosion on \"" + gameObject().name() + "\": the level has no GameController");
    for (Collider* c : hits_) {
        GameObject& o = c->gameObject();
        if (game && o.GetComponent<UnitHuman>()) ++game->HumanKilled;
        if (game && o.GetComponent<UnitZombie>()) ++game->ZombiesKilled;
        if (!o.CompareTag(tags::Untagged()) && !IsSurface(o)) s.SendMessage(&o, tags::DestroyObject());
    }
    hits_.clear();
}

}  // namespace ls
