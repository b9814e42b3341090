#include "population/UnitHuman.h"

#include <algorithm>

#include "command/UnitController.h"
#include "population/GameTags.h"
#include "population/OwnRef.h"
#include "population/RandomClothes.h"
#include "population/WalkAnimation.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

using Settings = UnitHuman::Settings;

LS_CLASS(UnitHuman) {
    c.Field("target", &UnitHuman::target);
    c.Field(SettingField("PanicZombieDistanse", &UnitHuman::settings, &Settings::PanicZombieDistanse));
    c.Field("SeeEvacZone", &UnitHuman::SeeEvacZone);
    c.Field("EvacZone", &UnitHuman::EvacZone);
    c.Field("rotateTransform", &UnitHuman::rotateTransform);
    c.Field("animator", &UnitHuman::animator);
    c.Field(SettingField("mat_random_a", &UnitHuman::settings, &Settings::mat_random_a));
    c.Field(SettingField("mat_random_b", &UnitHuman::settings, &Settings::mat_random_b));
    c.Field("meshRenderer", &UnitHuman::meshRenderer);
    c.Field("agent", &UnitHuman::agent);
    c.Field("unitController", &UnitHuman::unitController);
    c.Method<&UnitHuman::SeeNewObject>("SeeNewObject");
    c.Method<&UnitHuman::DestroyObject>("DestroyObject");
    c.Method<&UnitHuman::SetNewEnemy>("SetNewEnemy");
}

void UnitHuman::Start() {
    Scene& s = scene();
    PutOnRandomClothes(s, "UnitHuman", gameObject().name(), settings->mat_random_a, settings->mat_random_b, meshRenderer.get());

    unitController = s.FindFirst<UnitController>(true);
    if (UnitController* units = unitController.get()) units->Humans.push_back(gameObject().ref());
    else s.log().Error("UnitHuman: the level has no UnitController");

    agent = GetComponent<NavMeshAgent>();
    if (NavMeshAgent* ag = agent.get()) ag->SetSpeed(s.random().Range(1.6f, 2.4f));
    else s.log().Error("UnitHuman on \"" + gameObject().name() + "\": no NavMeshAgent on the object");
}

void UnitHuman::Update() {
    Animate();
    Steer();
}

void UnitHuman::Animate() {
    GameObject& self = gameObject();
    Animator* anim = OwnOrResolved(animator, self);
    const NavMeshAgent* ag = OwnOrResolved(agent, self);
    if (!anim || !ag) return;
    FeedWalk(anim, OwnOrResolved(rotateTransform, self), self, ag->velocity());
}

void UnitHuman::Steer() {
    if (SeeEvacZone) {
        Head(EvacZone, 0.0f);
        return;
    }
    GameObject* zombie = target.get();
    if (zombie && zombie->destroyed()) zombie = nullptr;
    if (zombie) {
        const Vec3 p = gameObject().position();
        const Vec3 z = zombie->position();
        if (glm::distance(p, z) > settings->PanicZombieDistanse) {
            // Forgotten; the civilian runs on to the old point this frame and stops on the next.
            target = ObjectRef();
            return;
        }
        // The flight point moves with both runners every frame; it is asked for again once it has
        // drifted by a tenth of the run still ahead, which keeps the direction true without a
        // path search per frame for every civilian on the run.
        const Vec3 flight = p + kFleeFactor * (p - z);
        Head(flight, std::max(kDriftMin, kDriftShare * glm::distance(p, flight)));
        return;
    }
    target = ObjectRef();
    // Standing still: asked again only when the crowd has pushed it off the spot.
    Head(gameObject().position(), kDriftMin);
}

void UnitHuman::Head(const Vec3& destination, float drift) {
    NavMeshAgent* ag = OwnOrResolved(agent, gameObject());
    if (!ag) return;
    // The agent keeps the point it found on the mesh, not the one asked for, so the last request
    // is remembered here.
    if (asked_ && glm::distance(destination, lastAsked_) <= drift) return;
    asked_ = ag->SetDestination(destination);
    lastAsked_ = destination;
}

void UnitHuman::SeeNewObject(GameObject* obj) {
    // The newest zombie wins, even a farther one: the civilian runs from what it saw last.
    if (obj && obj->CompareTag(tags::Zombie())) target = obj;
}

void UnitHuman::SetEvacZone(const Vec3& position) {
    Random& random = scene().random();
    const float dx = random.Range(-kEvacScatter, kEvacScatter);
    const float dz = random.Range(-kEvacScatter, kEvacScatter);
    EvacZone = Vec3(position.x + dx, position.y, position.z + dz);
    SeeEvacZone = true;
}

void UnitHuman::DestroyObject() {
    if (UnitController* units = unitController.get()) {
        const ObjectRef self = gameObject().ref();
        auto& list = units->Humans;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    scene().Destroy(&gameObject());
}

}  // namespace ls
