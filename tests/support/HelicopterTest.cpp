// The evacuation helicopter's timeline on a bare level: the zone fifteen seconds after creation,
// who is called, who boards, the three ways of leaving, the removal, the rotor's volume and the
// cargo variant.
#include <gtest/gtest.h>

#include "match/MatchFixture.h"
#include "population/PopulationFixture.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSystem.h"
#include "support/UnitHelicopter.h"

namespace ls::test {
namespace {

// Reach given to every helicopter that the fixture's builder makes. The first test straddles it:
// offsets of 6, 9 and exactly 10 are inside, 10.5 and 11 are outside.
constexpr float kReach = 10.0f;

class HelicopterTest : public ::testing::Test {
protected:
    PopulationFixture f;
    AudioClip clip{"beep", std::vector<float>(441, 0.1f), false};
    // Both signs are overwritten by each call of Helicopter(), so they belong to the helicopter
    // built last.
    GameObject* sign = nullptr;
    GameObject* danger = nullptr;

    HelicopterTest() {
        f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        Scene::Construction scope(f.scene);
        // Roster entry 0 is the helicopter's, whichever entry placed it.
        f.units->GameUnits.resize(2);
        f.units->GameUnits[0].Unit_name = "Helicopter";
    }

    // A helicopter as the template builds one, at `at`, listed in roster entry 0.
    UnitHelicopter* Helicopter(const Vec3& at, int32_t capacity = 3, bool cargo = false, float volume = 1.0f) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Helicopter");
        o->SetPosition(at);
        // The 30 degree turn gives the cargo test a rotation to find again on the dropped crate.
        o->SetEulerAngles(Vec3(0, 30, 0));
        auto* h = o->AddComponent<UnitHelicopter>();
        h->HeliCargoHumansMax = capacity;
        h->HeliEvacDistanse = kReach;
        h->cargo_heli = cargo;
        h->animator = o->AddComponent<Animator>();
        auto* source = o->AddComponent<AudioSource>();
        // This volume becomes the ceiling: the rotor test reads it back from audioVolume, while
        // the source itself starts at 0.
        source->volume = volume;
        h->audioSource = source;
        const AssetRef<AudioClip> beep{&clip, "beep"};
        h->audioStart = {beep};
        h->audioAddHuman = beep;
        h->audioZombies = {beep};
        h->audioBeginEvacuation = {beep};
        h->SphereRadius = f.scene.CreateObject("Ring", o)->AddComponent<ParticleEffect>();
        // With playOnAwake off, a playing ring can be taken as the sign that the zone has been
        // set.
        h->SphereRadius->playOnAwake = false;
        sign = f.scene.CreateObject("LandSign", o);
        danger = f.scene.CreateObject("DangerSign", o);
        // Hidden at first, so an active danger sign proves that a zombie ended the evacuation.
        danger->SetActive(false);
        h->LandSign = sign;
        h->LandSignDanger = danger;
        f.units->GameUnits[0].Unit_object_list.push_back(o->ref());
        return h;
    }
    UnitHuman* Civilian(const Vec3& at) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Civilian");
        // The tag alone does not make a passenger: boarding also needs the UnitHuman below, as the
        // tagged poster in the loading test shows.
        o->SetTag("Human");
        o->SetPosition(at);
        o->AddComponent<NavMeshAgent>();
        return o->AddComponent<UnitHuman>();
    }
    UnitZombie* Zombie(const Vec3& at) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Zombie");
        o->SetTag("Zombie");
        o->SetPosition(at);
        o->AddComponent<NavMeshAgent>();
        return o->AddComponent<UnitZombie>();
    }
    // The helicopter's own complaints (the bare civilians here have no clothes, and say so).
    std::string HelicopterErrors() const {
        std::string out;
        for (const std::string& e : f.errors)
            if (e.find("UnitHelicopter") != std::string::npos) out += e + "\n";
        return out;
    }
    // Game time in steps of 0.1 s.
    void Seconds(float s) { f.Frames(static_cast<int>(std::lround(s * 10.0f)), 0.1f); }
    // As the sensing volume reports it.
    void Sense(UnitHelicopter* h, GameObject* obj) { f.scene.SendMessage(&h->gameObject(), "SeeNewObject", obj->ref()); }
};

// The steps bracket the fifteenth second: 0.1 + 14.8 = 14.9 s with no zone yet, then 0.3 s more
// reaches 15.2 s with the zone set.
TEST_F(HelicopterTest, SetsItsZoneFifteenSecondsAfterCreationAndCallsWhoIsWithinReach) {
    UnitHelicopter* h = Helicopter(Vec3(0));
    UnitHuman* near = Civilian(Vec3(6, 0, 0));
    // The offset is exactly 10, since 6 squared plus 8 squared is 100, so the reach is inclusive.
    UnitHuman* atEdge = Civilian(Vec3(0, 6, 8));  // straight-line distance, height counts
    UnitHuman* far = Civilian(Vec3(10.5f, 0, 0));
    UnitZombie* close = Zombie(Vec3(0, 0, -9));
    UnitZombie* away = Zombie(Vec3(0, 0, -11));
    f.Frame(0.1f);
    // The ring has its radius from the first frame, long before it starts to play.
    EXPECT_EQ(h->SphereRadius->radius, kReach);
    EXPECT_FALSE(h->SphereRadius->isPlaying());

    // Before the zone: nothing is loaded, whatever the volume reports.
    Seconds(14.8f);
    Sense(h, &near->gameObject());
    EXPECT_EQ(h->heliState, UnitHelicopter::kApproaching);
    EXPECT_FALSE(h->evacuation);
    EXPECT_EQ(h->HeliCargoHumans, 0);
    EXPECT_FALSE(near->gameObject().destroyed());
    EXPECT_FALSE(near->SeeEvacZone);

    Seconds(0.3f);
    EXPECT_EQ(h->heliState, UnitHelicopter::kLanded);
    EXPECT_TRUE(h->evacuation);
    EXPECT_TRUE(h->SphereRadius->isPlaying());
    EXPECT_TRUE(near->SeeEvacZone);
    EXPECT_TRUE(atEdge->SeeEvacZone);
    EXPECT_FALSE(far->SeeEvacZone);
    // The helicopter stands at the origin, so the bare coordinates of EvacZone are the offsets
    // from it, and each axis may stray by kEvacScatter.
    EXPECT_LE(std::fabs(near->EvacZone.x), UnitHuman::kEvacScatter);
    EXPECT_LE(std::fabs(near->EvacZone.z), UnitHuman::kEvacScatter);
    // Zombies follow the same reach as civilians: the one at 9 turns to the helicopter, the one at
    // 11 does not.
    EXPECT_EQ(close->target, &h->gameObject());
    EXPECT_NE(away->target, &h->gameObject());
    EXPECT_EQ(HelicopterErrors(), "");
}

TEST_F(HelicopterTest, LoadsCiviliansUntilFullAndCreditsThemOnlyAtDeparture) {
    UnitHelicopter* h = Helicopter(Vec3(0), 3);
    std::vector<UnitHuman*> crowd;
    // Four civilians at x = 1 to 4 for three places, so that one is left over once the helicopter
    // is full.
    for (int i = 0; i < 4; ++i) crowd.push_back(Civilian(Vec3(1.0f + static_cast<float>(i), 0, 0)));
    GameObject* prop = nullptr;  // tagged "Human" but nobody's civilian
    GameObject* car = nullptr;
    {
        Scene::Construction scope(f.scene);
        prop = f.scene.CreateObject("Poster");
        prop->SetTag("Human");
        car = f.scene.CreateObject("Car");
        car->SetTag("Vehicle");
    }
    Seconds(15.2f);
    ASSERT_TRUE(h->evacuation);
    // Only the four UnitHuman objects are listed here; the poster's "Human" tag does not add it.
    ASSERT_EQ(f.units->Humans.size(), 4u);

    Sense(h, prop);
    Sense(h, car);
    EXPECT_EQ(h->HeliCargoHumans, 0);
    Sense(h, &crowd[0]->gameObject());
    Sense(h, &crowd[0]->gameObject());  // reported again before it is gone: still one passenger
    Sense(h, &crowd[1]->gameObject());
    EXPECT_EQ(h->HeliCargoHumans, 2);
    EXPECT_EQ(f.game->HumanSaved, 0);
    EXPECT_TRUE(h->evacuation);
    // A passenger leaves the list of living civilians on boarding, although HumanSaved does not
    // move until departure.
    EXPECT_EQ(f.units->Humans.size(), 2u);

    // The third passenger fills the capacity of 3, and departure follows within this same message:
    // no frame runs before the checks below.
    Sense(h, &crowd[2]->gameObject());
    EXPECT_EQ(h->HeliCargoHumans, 3);
    EXPECT_EQ(f.game->HumanSaved, 3);
    // Boarding removes the civilian from the level but must not count as a death.
    EXPECT_EQ(f.game->HumanKilled, 0);
    EXPECT_FALSE(h->evacuation);
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_TRUE(h->animator->IsTriggerSet("FlyOut"));
    // A full helicopter hides its landing sign without raising the danger sign, which is kept for
    // zombies.
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_FALSE(danger->activeSelf());

    Sense(h, &crowd[3]->gameObject());  // full and leaving
    EXPECT_EQ(h->HeliCargoHumans, 3);
    EXPECT_FALSE(crowd[3]->gameObject().destroyed());

    // Gone 15 s after leaving, and out of the roster's list.
    Seconds(14.8f);
    EXPECT_FALSE(h->gameObject().destroyed());
    // 14.8 + 0.3 = 15.1 s since departure, which puts the removal between the two checks.
    Seconds(0.3f);
    EXPECT_EQ(f.Count("Helicopter"), 0);
    EXPECT_TRUE(f.units->GameUnits[0].Unit_object_list.empty());
    EXPECT_EQ(f.game->HumanSaved, 3);
    EXPECT_EQ(HelicopterErrors(), "");
}

TEST_F(HelicopterTest, AZombieEndsTheEvacuationAtOnceAndZombiesAimedAtItAreReleased) {
    UnitHelicopter* h = Helicopter(Vec3(0), 3);
    UnitHuman* passenger = Civilian(Vec3(3, 0, 0));
    UnitHuman* bystander = Civilian(Vec3(30, 0, 0));
    UnitZombie* turned = Zombie(Vec3(0, 0, 8));
    UnitZombie* hunter = Zombie(Vec3(0, 0, 20));
    Seconds(15.2f);
    ASSERT_EQ(turned->target, &h->gameObject());
    // Aimed by hand after the zone is set. The hunter stood at 20, beyond the reach of 10, so the
    // helicopter never became its target and the release must leave this one alone.
    hunter->target = &bystander->gameObject();

    Sense(h, &passenger->gameObject());
    // The hunter's report sends the helicopter off with one passenger out of three, and that one
    // is credited at once.
    Sense(h, &hunter->gameObject());
    EXPECT_TRUE(danger->activeSelf());
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_FALSE(h->evacuation);
    EXPECT_EQ(f.game->HumanSaved, 1);
    EXPECT_EQ(turned->target, nullptr);
    EXPECT_EQ(hunter->target, &bystander->gameObject());
    EXPECT_EQ(HelicopterErrors(), "");
}

TEST_F(HelicopterTest, AZombieWithNobodyOnBoardSavesNobody) {
    UnitHelicopter* h = Helicopter(Vec3(0), 3);
    // At 30 it is far outside the reach, so its report alone, not the zone's call, ends the
    // evacuation.
    UnitZombie* z = Zombie(Vec3(0, 0, 30));
    Seconds(15.2f);
    Sense(h, &z->gameObject());
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_EQ(f.game->HumanSaved, 0);
    EXPECT_TRUE(danger->activeSelf());
}

TEST_F(HelicopterTest, TheCargoVariantDropsItsCrateAndLeavesAtOnce) {
    TemplateRef crate;
    f.TemplateRoot("Crate", crate);
    UnitHelicopter* h = Helicopter(Vec3(5, 0, -5), 3, true);
    // Set after the helicopter is built, which works because the crate is not created until the
    // zone time.
    h->Cargo_prefab = crate;
    h->HeliCargoHumans = 2;  // a template may fly some in
    UnitHuman* near = Civilian(Vec3(5, 0, 0));
    UnitZombie* z = Zombie(Vec3(5, 0, -12));
    // 14.9 s and then 0.2 s more place the drop between the two counts of crates.
    Seconds(14.9f);
    EXPECT_EQ(f.Count("Crate"), 0);
    Seconds(0.2f);
    ASSERT_EQ(f.Count("Crate"), 1);
    for (GameObject* o : f.scene.AllObjects()) {
        // The scene check leaves out objects that AllObjects lists from elsewhere, so only copies
        // dropped into this level are compared.
        if (o->name() != "Crate" || &o->scene() != &f.scene) continue;
        EXPECT_EQ(o->position(), Vec3(5, 0, -5));
        EXPECT_NEAR(o->eulerAngles().y, 30.0f, 1e-3f);
    }
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_FALSE(h->evacuation);
    // The cargo variant credits whoever it carries when it leaves, here the 2 set above, though
    // nobody boarded.
    EXPECT_EQ(f.game->HumanSaved, 2);
    // The call and the turn come after the release: this zombie keeps the helicopter as its target.
    EXPECT_TRUE(near->SeeEvacZone);
    EXPECT_EQ(z->target, &h->gameObject());
    // The civilian was called, but a helicopter that is already leaving takes nobody on board.
    Sense(h, &near->gameObject());
    EXPECT_FALSE(near->gameObject().destroyed());
    Seconds(15.0f);
    EXPECT_EQ(f.Count("Helicopter"), 0);
    // Still 2: the removal does not credit the passengers a second time.
    EXPECT_EQ(f.game->HumanSaved, 2);
}

TEST_F(HelicopterTest, TheRotorSwellsWhileFlyingInAndFadesWhileFlyingOut) {
    struct Case {
        float ceiling;
        float afterApproach;  // volume when the zone is set
        float afterTenLeaving;
    };
    // 0.03 per second up for 15 s, 0.015 per second down, never above the template's volume.
    const Case cases[] = {{1.0f, 0.45f, 0.30f}, {0.2f, 0.2f, 0.05f}, {0.0f, 0.0f, 0.0f}};
    // With a ceiling of 1, 15 s x 0.03 gives 0.45, and 10 s x 0.015 takes off 0.15, leaving 0.30.
    // With a ceiling of 0.2 the rise stops at 0.2 and the same fade leaves 0.05. A ceiling of 0
    // stays silent throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ceiling);
        UnitHelicopter* h = Helicopter(Vec3(0), 3, false, c.ceiling);
        EXPECT_EQ(h->audioSource->volume, 0.0f);
        EXPECT_EQ(h->audioVolume, c.ceiling);
        // 15.05 x 10 = 150.5 rounds up to 151 frames, one past the fifteenth second. One frame
        // changes the volume by 0.003 at most, well inside the tolerance of 0.01.
        Seconds(15.05f);
        ASSERT_EQ(h->heliState, UnitHelicopter::kLanded);
        EXPECT_NEAR(h->audioSource->volume, c.afterApproach, 0.01f);
        Seconds(5.0f);  // landed: unchanged
        EXPECT_NEAR(h->audioSource->volume, c.afterApproach, 0.01f);
        h->EndEvac();
        Seconds(10.0f);
        EXPECT_NEAR(h->audioSource->volume, c.afterTenLeaving, 0.01f);
        // Together with the 10 s above this makes 16 s since departure, so the helicopter is gone
        // before the next case builds its own.
        Seconds(6.0f);
    }
}

// The whole way from the zone to the win panel: two civilians board, the player sends the
// helicopter away with its roster button, and when the time runs out the match is won.
TEST(HelicopterMatch, PassengersFlownOutWinTheMatchWithTheirScore) {
    MatchFixture m;
    m.Build([](MatchFixture& f) {
        f.game->GameForTime = true;
        // The steps below add up to 16 + 0.1 + 30 = 46.1 s, past this limit, so the match ends by
        // time and is judged against the goal of 2.
        f.game->RoundTime = 40.0f;
        f.game->HumanSaveGoal = 2;
        Unit heli;
        heli.Unit_name = "Helicopter";
        heli.Unit_enabled = true;
        f.units->GameUnits = {heli};
    });
    UnitHelicopter* h = nullptr;
    std::vector<GameObject*> crowd;
    {
        Scene::Construction scope(m.scene);
        GameObject* o = m.scene.CreateObject("Helicopter");
        h = o->AddComponent<UnitHelicopter>();
        h->HeliCargoHumansMax = 5;
        h->HeliEvacDistanse = 10.0f;
        h->animator = o->AddComponent<Animator>();
        m.units->GameUnits[0].Unit_object_list.push_back(o->ref());
        for (int i = 0; i < 3; ++i) {
            GameObject* c = m.scene.CreateObject("Civilian");
            c->SetTag("Human");
            // The civilians stand at x = 0, 40 and 80, so only the first is within the reach of
            // 10. The second boards all the same, because boarding goes by the report and not by
            // distance.
            c->SetPosition(Vec3(static_cast<float>(i) * 40.0f, 0, 3));
            c->AddComponent<NavMeshAgent>();
            c->AddComponent<UnitHuman>();
            crowd.push_back(c);
        }
    }
    m.game->StartGame();
    // 160 frames of 0.1 s make 16 s, one second past the moment the zone is set.
    m.Frames(160, 0.1f);
    ASSERT_TRUE(h->evacuation);
    m.scene.SendMessage(&h->gameObject(), "SeeNewObject", crowd[0]->ref());
    m.scene.SendMessage(&h->gameObject(), "SeeNewObject", crowd[1]->ref());
    m.Frame(0.1f);
    // Selecting the roster entry while its helicopter is loading sends it away, and both
    // passengers are credited before another frame runs.
    m.units->UnitSelect(UnitController::kHelicopterEntry);
    EXPECT_EQ(m.game->HumanSaved, 2);
    m.Frames(300, 0.1f);
    ASSERT_TRUE(m.game->GameOver);
    EXPECT_TRUE(m.Shown(m.game->WinPanel));
    EXPECT_FALSE(m.Shown(m.game->LoosePanel));
    // 8 per civilian saved less 3 per civilian of the goal.
    EXPECT_EQ(m.game->currentScore, 8 * 2 - 3 * 2);
    EXPECT_EQ(m.game->StatisticHumanSaved->text, "2");
    EXPECT_EQ(m.Stored("HumansSaved"), 2);
    EXPECT_EQ(m.Stored("GamePoints"), 10);
}

}  // namespace
}  // namespace ls::test
