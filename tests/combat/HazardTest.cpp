// A hazard squad member from its shipped template: the chase, fire and fall-back bands, the
// nearest reported zombie or civilian as target, and the counters its hits raise.
#include <gtest/gtest.h>

#include "MarksmenFixture.h"
#include "population/UnitHuman.h"

namespace ls::test {
namespace {

class HazardTest : public ::testing::Test, public MarksmenFixture {
protected:
    HazardTest() { Square(60.0f); }
    // A member standing at the origin, started, that will not fire unless a test lets it.
    UnitHazard* Member() {
        UnitHazard* h = Hazard(Vec3(0));
        f.Frame();
        h->shoot_speed = 100.0f;
        return h;
    }
    static Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
};

TEST_F(HazardTest, StandsAndFiresInsideTwoThirdsOfItsRangeChasesBeyondAndBacksOffWhenClose) {
    const struct {
        float distance;
        const char* band;
    } cases[] = {{16.7f, "chase"}, {16.6f, "fire"}, {10.0f, "fire"}, {9.99f, "back off"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        SCOPED_TRACE(c.distance);
        MarksmenFixture m;
        m.Square(60.0f);
        UnitHazard* h = m.Hazard(Vec3(0));
        m.f.Frame();
        h->shoot_speed = 100.0f;
        const Vec3 p = h->gameObject().position();
        GameObject* t = m.Still(m.zombie, p + Vec3(0, 0, c.distance));
        h->SetTarget(t);
        m.f.Frame();
        const Vec3 asked = h->agent->destination();
        const bool firing = h->shoot_speed < 100.0f;
        if (std::string(c.band) == "chase") {
            EXPECT_FALSE(firing);
            EXPECT_NEAR(glm::distance(Flat(asked), Flat(t->position() + h->tagretPositionShift)), 0.0f, 0.2f);
        } else if (std::string(c.band) == "fire") {
            EXPECT_TRUE(firing);
            EXPECT_NEAR(glm::distance(Flat(asked), Flat(p)), 0.0f, 0.2f);
        } else {
            EXPECT_TRUE(firing);
            // Straight away from the target, three times its distance from the unit.
            EXPECT_NEAR(glm::distance(Flat(asked), Flat(p + 3.0f * (p - t->position()))), 0.0f, 0.3f);
        }
        EXPECT_TRUE(m.f.errors.empty()) << m.f.errors.front();
    }
}

TEST_F(HazardTest, TakesTheStrictlyNearestZombieOrCivilianWithANewOffsetButNeverASquadMember) {
    UnitHazard* h = Member();
    GameObject* zombieAt6 = Still(zombie, Vec3(6, 0, 0));
    GameObject* civilianAt5 = Still(civilian, Vec3(0, 0, 5));
    GameObject* zombieAt5 = Still(zombie, Vec3(-5, 0, 0));
    GameObject* untagged = Still(zombie, Vec3(1, 0, 0));
    untagged->SetTag("Untagged");
    GameObject* mate = Put(hazard, Vec3(0, 0, -1));
    mate->SetTag("Human");

    EXPECT_EQ(h->tagretPositionShift, Vec3(0.0f));
    h->SeeNewObject(zombieAt6);
    ASSERT_EQ(h->target.get(), zombieAt6);
    const Vec3 firstShift = h->tagretPositionShift;
    h->SeeNewObject(civilianAt5);  // nearer: a civilian is as good a target as a zombie
    EXPECT_EQ(h->target.get(), civilianAt5);
    EXPECT_NE(h->tagretPositionShift, firstShift);
    const Vec3 secondShift = h->tagretPositionShift;
    h->SeeNewObject(zombieAt5);  // a tie keeps the target and its offset
    h->SeeNewObject(civilianAt5);
    h->SeeNewObject(untagged);
    h->SeeNewObject(mate);
    EXPECT_EQ(h->target.get(), civilianAt5);
    EXPECT_EQ(h->tagretPositionShift, secondShift);
    for (const Vec3& s : {firstShift, secondShift}) {
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_LE(std::abs(s.x), 2.0f);
        EXPECT_LE(std::abs(s.z), 2.0f);
    }
}

TEST_F(HazardTest, HitsCountCiviliansAndZombiesDuringTheMatchOnlyButAlwaysKill) {
    const struct {
        bool civilianTarget;
        bool over;
        int humanKilled, zombiesKilled;
    } cases[] = {{true, false, 1, 0}, {false, false, 0, 1}, {true, true, 0, 0}, {false, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.civilianTarget ? "civilian" : "zombie") << (c.over ? ", match over" : ""));
        MarksmenFixture m;
        m.Square(60.0f);
        UnitHazard* h = m.Hazard(Vec3(0));
        m.f.Frame();
        m.f.game->GameOver = c.over;
        GameObject* t = m.Still(c.civilianTarget ? m.civilian : m.zombie, Vec3(0, 0, 12));
        const ObjectRef target = t->ref();
        h->SetTarget(t);
        h->accuracy = 100;
        h->shoot_speed = 0.0f;
        m.f.Frame();
        EXPECT_EQ(target.get(), nullptr);  // killed, and freed with the frame
        EXPECT_EQ(m.f.game->HumanKilled, c.humanKilled);
        EXPECT_EQ(m.f.game->ZombiesKilled, c.zombiesKilled);
        EXPECT_EQ(m.f.Count("BloodMark"), 1);
        // The next interval lies between the base and 5/3 of it.
        EXPECT_GE(h->shoot_speed, h->shoot_speed_static);
        EXPECT_LE(h->shoot_speed, h->shoot_speed_static * (1.0f + 1.0f / 1.5f));
        if (c.civilianTarget) EXPECT_TRUE(m.f.units->Humans.empty());
        else EXPECT_TRUE(m.f.units->Zombies.empty());
        EXPECT_TRUE(m.f.errors.empty()) << m.f.errors.front();
    }
}

TEST_F(HazardTest, MissesStillBleedAndATargetAlreadyDyingIsNotCountedTwice) {
    UnitHazard* h = Member();
    GameObject* t = Still(zombie, Vec3(0, 0, 12));
    f.Frame();
    h->accuracy = 0;
    h->shoot_speed = 0.0f;
    h->SetTarget(t);
    f.Frame();
    EXPECT_FALSE(t->destroyed());
    EXPECT_EQ(f.Count("BloodMark"), 1);

    h->accuracy = 100;
    h->shoot_speed = 0.0f;
    f.scene.SendMessage(t, "DestroyObject");  // someone else's hit, earlier in the frame
    h->Shooting();
    EXPECT_EQ(f.game->ZombiesKilled, 0);
}

TEST_F(HazardTest, WithoutATargetItStandsAndAfterOneItWalksOnAlongItsLastOffset) {
    UnitHazard* h = Member();
    const Vec3 start = h->gameObject().position();
    f.Frames(60);
    EXPECT_LT(glm::distance(h->gameObject().position(), start), 0.1f);

    GameObject* t = Still(zombie, start + Vec3(0, 0, 12));
    h->SetTarget(t);
    h->tagretPositionShift = Vec3(2, 0, 0);
    f.Frame();
    f.scene.SendMessage(t, "DestroyObject");
    f.Frame();
    const Vec3 from = h->gameObject().position();
    f.Frames(120);
    const Vec3 walked = h->gameObject().position() - from;
    EXPECT_GT(walked.x, 3.0f);  // two seconds on, well past the 2 of the offset itself
    EXPECT_LT(std::abs(walked.z), 1.0f);
}

}  // namespace
}  // namespace ls::test
