/*
 * Runs one evacuation as states linked by two delayed calls. Awake silences the rotor, then Start
 * finds the controllers and schedules SetEvacZone, which opens boarding or, for the cargo variant,
 * goes on to EndEvac. While evacuation is true, SeeNewObject takes civilians aboard or reacts to a
 * zombie. EndEvac closes boarding, credits the passengers and schedules DestroyHelicopter. Update
 * shares only heliState and audioVolume with the rest and fades the rotor by them.
 */
#include "support/UnitHelicopter.h"

#include <algorithm>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/GameTags.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitHelicopter) {
    c.Field("HeliCargoHumans", &UnitHelicopter::HeliCargoHumans);
    c.Field("HeliCargoHumansMax", &UnitHelicopter::HeliCargoHumansMax);
    c.Field("HeliEvacDistanse", &UnitHelicopter::HeliEvacDistanse);
    c.Field("evacuation", &UnitHelicopter::evacuation);
    c.Field("audioSource", &UnitHelicopter::audioSource);
    c.Field("audioStart", &UnitHelicopter::audioStart);
    c.Field("audioAddHuman", &UnitHelicopter::audioAddHuman);
    c.Field("audioZombies", &UnitHelicopter::audioZombies);
    c.Field("audioBeginEvacuation", &UnitHelicopter::audioBeginEvacuation);
    c.Field("cargo_heli", &UnitHelicopter::cargo_heli);
    c.Field("Cargo_prefab", &UnitHelicopter::Cargo_prefab);
    c.Field("animator", &UnitHelicopter::animator);
    c.Field("SphereRadius", &UnitHelicopter::SphereRadius);
    c.Field("LandSign", &UnitHelicopter::LandSign);
    c.Field("LandSignDanger", &UnitHelicopter::LandSignDanger);
    c.Field("audioVolume", &UnitHelicopter::audioVolume);
    c.Field("heliState", &UnitHelicopter::heliState);
    c.Field("unitController", &UnitHelicopter::unitController);
    c.Field("gameController", &UnitHelicopter::gameController);
    // Invoke refers to SetEvacZone and DestroyHelicopter by string, so a rename here has to be
    // made in those calls too.
    c.Method<&UnitHelicopter::SetEvacZone>("SetEvacZone");
    c.Method<&UnitHelicopter::SeeNewObject>("SeeNewObject");
    c.Method<&UnitHelicopter::EndEvac>("EndEvac");
    c.Method<&UnitHelicopter::DestroyHelicopter>("DestroyHelicopter");
}

void UnitHelicopter::Error(const std::string& what) const {
    scene().log().Error("UnitHelicopter on \"" + gameObject().name() + "\": " + what);
}

// The field name serves only the log entry for an empty list. Without a source the clip is dropped
// silently, as Awake reports a missing source.
void UnitHelicopter::PlayOneOf(const std::vector<AssetRef<AudioClip>>& clips, const char* field) {
    if (clips.empty()) {
        Error(std::string(field) + " is empty");
        return;
    }
    const auto pick = static_cast<size_t>(scene().random().Range(0, static_cast<int32_t>(clips.size())));
    if (AudioSource* source = audioSource.get()) source->PlayOneShot(clips[pick]);
}

// The rotor comes in from silence up to the volume the template gave the source. It is silenced
// as soon as the helicopter exists: a template that lists the source after this behaviour has it
// start playing from silence, with no loud first frame.
void UnitHelicopter::Awake() {
    heliState = kApproaching;
    if (AudioSource* source = audioSource.get()) {
        // The template's volume has to be saved before it is zeroed: Update uses it as the ceiling
        // of the fade-in.
        audioVolume = source->volume;
        source->volume = 0.0f;
    } else {
        Error("audioSource is not set");
    }
    // The ring takes its radius from the same distance that SetEvacZone tests against, so the two
    // stay in step.
    if (ParticleEffect* ring = SphereRadius.get()) ring->radius = HeliEvacDistanse;
    else Error("SphereRadius is not set");
}

// The rest waits for the first frame, when the sound source is playing and can take a one-shot.
void UnitHelicopter::Start() {
    PlayOneOf(audioStart, "audioStart");

    Scene& s = scene();
    unitController = s.FindFirst<UnitController>(true);
    gameController = s.FindFirst<GameController>(true);
    if (!unitController) Error("the level has no UnitController");
    if (!gameController) Error("the level has no GameController");
    Invoke("SetEvacZone", kZoneDelay);
}

// Fades by game time while flying in or out and holds the volume while landed. With a template
// volume of 0.3, the fade-in takes about ten seconds; the fade-out loses 0.225 in the fifteen
// seconds before removal and ends near 0.075.
void UnitHelicopter::Update() {
    AudioSource* source = audioSource.get();
    if (!source) return;
    const float dt = time().deltaTime;
    if (heliState == kApproaching) source->volume += kFadeInRate * dt;
    else if (heliState == kLeaving) source->volume -= kFadeOutRate * dt;
    // The inner max keeps the upper bound from falling below the lower one on a negative
    // audioVolume, for which std::clamp is undefined.
    source->volume = std::clamp(source->volume, 0.0f, std::max(audioVolume, 0.0f));
}

void UnitHelicopter::SetEvacZone() {
    heliState = kLanded;
    if (ParticleEffect* ring = SphereRadius.get()) ring->Play();

    Scene& s = scene();
    const Vec3 here = gameObject().position();
    if (cargo_heli) {
        if (Cargo_prefab) s.Instantiate(Cargo_prefab, here, gameObject().rotation());
        else Error("Cargo_prefab is not set");
        // EndEvac leaves evacuation false, so SeeNewObject takes nobody aboard the cargo variant.
        EndEvac();
    } else {
        PlayOneOf(audioBeginEvacuation, "audioBeginEvacuation");
        evacuation = true;
    }

    // Straight-line distance: a civilian on a roof right above the zone is called too.
    s.ForEachOfClass(ClassRegistry::Of(typeid(UnitHuman)), false, [&](Behaviour* b) {
        auto* human = static_cast<UnitHuman*>(b);
        if (glm::distance(here, human->gameObject().position()) <= HeliEvacDistanse) human->SetEvacZone(here);
    });
    s.ForEachOfClass(ClassRegistry::Of(typeid(UnitZombie)), false, [&](Behaviour* b) {
        auto* zombie = static_cast<UnitZombie*>(b);
        // The target is overwritten even if the zombie was already after something else.
        if (glm::distance(here, zombie->gameObject().position()) <= HeliEvacDistanse) zombie->target = gameObject().ref();
    });
}

// Reports count only while evacuation is true, so anything sensed before the zone is set or after
// the departure is ignored. The destroyed check keeps a civilian already removed from being
// counted again.
void UnitHelicopter::SeeNewObject(GameObject* obj) {
    if (!evacuation || !obj || obj->destroyed()) return;
    if (obj->CompareTag(tags::Zombie())) {
        if (GameObject* danger = LandSignDanger.get()) danger->SetActive(true);
        PlayOneOf(audioZombies, "audioZombies");
        // Whoever is already aboard is still credited: a zombie ends the boarding but costs no
        // passengers.
        EndEvac();
        return;
    }
    if (!obj->CompareTag(tags::Human())) return;
    UnitHuman* human = obj->GetComponent<UnitHuman>();
    if (!human) return;
    ++HeliCargoHumans;
    if (AudioSource* source = audioSource.get()) source->PlayOneShot(audioAddHuman);
    human->DestroyObject();
    // Tested after the count goes up: with a maximum of 4, the fourth civilian still boards and
    // then triggers the departure.
    if (HeliCargoHumans >= HeliCargoHumansMax) EndEvac();
}

void UnitHelicopter::EndEvac() {
    // Every way in requires the evacuation (or is the cargo drop), so this runs once; the guard
    // keeps a stray second call (a script's "call", say) from counting the passengers twice.
    if (heliState == kLeaving) return;
    // Set before the rest, so the guard above holds from here on and Update switches to the
    // fade-out.
    heliState = kLeaving;
    if (GameObject* sign = LandSign.get()) sign->SetActive(false);
    if (Animator* anim = animator.get()) anim->SetTrigger("FlyOut");
    else Error("animator is not set");
    if (GameController* game = gameController.get()) game->HumanSaved += HeliCargoHumans;
    evacuation = false;

    const ObjectRef self = gameObject().ref();
    if (UnitController* units = unitController.get()) {
        for (const ObjectRef& z : units->Zombies) {
            GameObject* o = z.get();
            UnitZombie* zombie = o ? o->GetComponent<UnitZombie>() : nullptr;
            // Releases only zombies still aimed at this helicopter; one that has since taken
            // another target keeps it. Entries whose object is gone or has no UnitZombie are
            // skipped.
            if (zombie && zombie->target == self) zombie->target = ObjectRef();
        }
    }
    Invoke("DestroyHelicopter", kRemovalDelay);
}

void UnitHelicopter::DestroyHelicopter() {
    if (UnitController* units = unitController.get()) {
        if (!units->GameUnits.empty()) {
            std::vector<ObjectRef>& placed = units->GameUnits[UnitController::kHelicopterEntry].Unit_object_list;
            const ObjectRef self = gameObject().ref();
            // std::remove moves the entries to keep to the front and erase cuts off the tail. If
            // this helicopter was not listed, nothing changes.
            placed.erase(std::remove(placed.begin(), placed.end(), self), placed.end());
        }
    }
    scene().Destroy(&gameObject());
}

}  // namespace ls
