// The match's speed control against the pause menu and the end of the match: a pause always
// wins, resuming shows the speed that really runs, and the end brings the city back to x1.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "match/GameSpeed.h"
#include "runtime/ui/Image.h"

namespace ls {
namespace {

struct SpeedFixture : test::MatchFixture {
    GameSpeed* speed = nullptr;
    GameObject* panel = nullptr;
    std::vector<Image*> buttons;

    SpeedFixture() {
        Build([this](test::MatchFixture&) {
            GameObject* o = scene.CreateObject("HUD");
            speed = o->AddComponent<GameSpeed>();
            speed->gameController = game;
            panel = Panel("SpeedPanel");
            speed->panel = panel;
            for (int i = 0; i < 3; ++i) {
                buttons.push_back(scene.CreateObject("Speed" + std::to_string(i))->AddComponent<Image>());
                speed->speedButtons.push_back(buttons.back());
            }
        });
        Frame();
    }
    void Press(Key k) {
        scene.input().PressKey(k);
        Frame();
    }
    float scale() const { return scene.time().timeScale; }
    int Lit() const {
        int lit = -1;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->color == speed->activeColor) lit = static_cast<int>(i);
        return lit;
    }
};

TEST(GameSpeed, KeysAndButtonsPickTheTimeScaleAndLightTheirButton) {
    SpeedFixture f;
    EXPECT_EQ(f.Lit(), 0);
    const struct {
        Key key;
        float scale;
        int lit;
    } cases[] = {{Key::Digit2, 2.0f, 1}, {Key::Digit3, 4.0f, 2}, {Key::Digit1, 1.0f, 0}, {Key::Digit3, 4.0f, 2}};
    for (const auto& c : cases) {
        f.Press(c.key);
        EXPECT_FLOAT_EQ(f.scale(), c.scale);
        EXPECT_EQ(f.Lit(), c.lit);
    }
    // A button passing a position outside the list changes nothing.
    f.speed->SetSpeedIndex(7);
    f.speed->SetSpeedIndex(-1);
    EXPECT_FLOAT_EQ(f.scale(), 4.0f);
    // The frame time follows: one 60th of a second of real time is four of game time.
    f.Frame();
    EXPECT_NEAR(f.scene.time().deltaTime, 4.0f / 60.0f, 1e-6f);
}

TEST(GameSpeed, APauseAlwaysWinsAndResumingShowsWhatRuns) {
    SpeedFixture f;
    f.Press(Key::Digit3);
    f.game->ShowMenu();
    EXPECT_FLOAT_EQ(f.scale(), 0.0f);
    // Neither a key nor a button overrides the pause.
    f.Press(Key::Digit2);
    f.speed->SetSpeedIndex(0);
    f.Frames(3);
    EXPECT_FLOAT_EQ(f.scale(), 0.0f);
    EXPECT_FLOAT_EQ(f.speed->timeScale, 0.0f);
    // The pause menu resumes at 1, and the control shows x1 rather than the x4 picked before.
    f.game->HideMenu();
    f.Frame();
    EXPECT_FLOAT_EQ(f.scale(), 1.0f);
    EXPECT_FLOAT_EQ(f.speed->speed, 1.0f);
    EXPECT_EQ(f.Lit(), 0);
    f.Press(Key::Digit2);
    EXPECT_FLOAT_EQ(f.scale(), 2.0f);
}

TEST(GameSpeed, TheEndOfTheMatchGoesBackToNormalSpeedForGood) {
    SpeedFixture f;
    f.game->GameForTime = true;
    f.game->RoundTime = 0.5f;
    f.game->StartGame();
    f.Press(Key::Digit3);
    ASSERT_FLOAT_EQ(f.scale(), 4.0f);
    for (int i = 0; i < 30 && !f.game->GameOver; ++i) f.Frame();
    ASSERT_TRUE(f.game->GameOver);
    f.Frame();
    EXPECT_FLOAT_EQ(f.scale(), 1.0f);
    EXPECT_FALSE(f.panel->activeSelf());
    f.Press(Key::Digit3);
    f.speed->SetSpeedIndex(1);
    f.Frame();
    EXPECT_FLOAT_EQ(f.scale(), 1.0f);
    EXPECT_EQ(f.Lit(), 0);
}

}  // namespace
}  // namespace ls
