// The roster buttons' tooltip and small labels: what each kind's status reads in both
// languages as the match moves on, and when the panel shows (the mouse resting, a finger
// holding) and where (over its button, inside the screen).
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "command/RosterButtonLook.h"
#include "command/RosterTooltip.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls {
namespace {

StringLang Both(const std::string& ru, const std::string& en) { return {ru, en}; }

// Adds a roster to the match: one button, one radial image and one status label per kind, then a
// helper object with the tooltip and the label writer. Entry i of `kinds`, `GameUnits` and
// `status` is the same kind, and the tests rely on that shared index.
struct RosterFixture : test::MatchFixture {
    RosterTooltip* tip = nullptr;
    RosterButtonLook* look = nullptr;
    GameObject* panel = nullptr;
    Text* title = nullptr;
    Text* body = nullptr;
    std::vector<Text*> status;

    // `max` is how many of the kind may be placed and `recharge` its charging time in seconds, 0
    // for kinds that do not charge.
    struct Kind {
        std::string name;
        int32_t max;
        float recharge;
    };

    explicit RosterFixture(int32_t language, const std::vector<Kind>& kinds) {
        // Stored before anything is built, so that the components find the language on creation: 1
        // is Russian, 2 English.
        store->SetInt("GameLanguage", language);
        UiSystem::Of(scene);
        Build([&](test::MatchFixture&) {
            GameObject* canvas = scene.CreateObject("HUD");
            canvas->AddComponent<Canvas>();
            for (size_t i = 0; i < kinds.size(); ++i) {
                // Buttons are 176 wide at a step of 180, which leaves a gap of 4. Button 2 starts
                // at 370 and has its centre at 458.
                GameObject* b = Widgetised(scene.CreateObject("Button" + kinds[i].name, canvas), Vec2(10.0f + 180.0f * static_cast<float>(i), 10.0f),
                                           Vec2(176.0f, 150.0f));
                b->AddComponent<Image>();
                Unit u;
                u.Unit_name = kinds[i].name;
                u.Unit_enabled = true;
                u.Unit_max_value = kinds[i].max;
                u.Unit_time_reset_current = kinds[i].recharge;
                u.Unit_button = b->AddComponent<Button>();
                u.Unit_radial = scene.CreateObject("Radial", b)->AddComponent<Image>();
                units->GameUnits.push_back(u);
                status.push_back(Label("Status"));
            }
            panel = Widgetised(scene.CreateObject("RosterTooltip", canvas), Vec2(8.0f, 186.0f), Vec2(580.0f, 230.0f));
            // Qualified because the fixture's Panel method hides the type's name here. With
            // raycastTarget off, the panel does not take the pointer from the button it covers.
            panel->AddComponent<ls::Panel>()->raycastTarget = false;
            title = Label("Title");
            body = Label("Body");
            GameObject* o = scene.CreateObject("Helpers");
            tip = o->AddComponent<RosterTooltip>();
            tip->unitController = units;
            tip->tooltip = panel;
            tip->tooltipTitle = title;
            tip->tooltipText = body;
            for (const Kind& k : kinds)
                tip->tips.push_back({k.name, Both("Т " + k.name, "T " + k.name), Both("о", "about"), Both("приказ", "command"),
                                     Both("занят", "busy")});
            tip->textReady = Both("готово", "ready");
            tip->textLeft = Both("ещё {n}", "{n} left");
            tip->textAfterStart = Both("после старта", "after start");
            tip->textBeforeStartOnly = Both("до старта", "before start only");
            tip->textLimit = Both("все {max}", "all {max} placed");
            tip->textRecharging = Both("ещё {s} с", "{s} s to go");
            tip->textUsed = Both("использовано", "used");
            tip->textNoneLeft = Both("никого", "none left");
            tip->textMatchOver = Both("конец", "over");
            look = o->AddComponent<RosterButtonLook>();
            look->unitController = units;
            // Labels are matched by position, so they go in the same order as the kinds.
            for (Text* t : status) look->labels.push_back(t);
            look->rechargeFormat = Both("{s} с", "{s} s");
        });
        // One frame after the build lets the components start and write their first texts before a
        // test reads them.
        Frame();
    }
    // With both anchors and the pivot at 0, anchoredPosition is the offset of the widget's own
    // corner from the parent's corner, so positions in the tests are plain coordinates.
    static GameObject* Widgetised(GameObject* o, Vec2 at, Vec2 size) {
        auto* w = o->AddComponent<Widget>();
        w->anchorMin = w->anchorMax = w->pivot = Vec2(0.0f);
        w->anchoredPosition = at;
        w->sizeDelta = size;
        return o;
    }
    // The centre of entry i's button in screen pixels.
    Vec2 ButtonCentre(size_t i) const { return units->GameUnits[i].Unit_button->GetComponent<Widget>()->ScreenRect().center(); }
    // Fills the kind's object list directly, without going through the placement controls; the
    // remaining count follows from the list's length.
    void Placed(size_t i, int n) {
        for (int k = 0; k < n; ++k) units->GameUnits[i].Unit_object_list.push_back(scene.CreateObject("placed")->ref());
    }
    // Asks for the text directly, so a status can be checked without hovering over the button.
    std::string Body(size_t i) { return tip->BodyFor(static_cast<int32_t>(i), RosterTooltip::CurrentLanguage(scene)); }
};

// Takes six kinds through three stages, before the start, during the match and after its end, once
// per language.
TEST(RosterTooltip, SaysWhatEachKindCanDoNowInTheInterfacesLanguage) {
    for (const int32_t language : {2, 1}) {
        SCOPED_TRACE(language == 2 ? "English" : "Russian");
        const bool en = language == 2;
        RosterFixture f(language, {{"Helicopter", 1, 12.3f}, {"Soldier", 3, 0.0f}, {"Mines", 2, 0.0f}, {"Hazards", 1, 45.0f},
                                   {"C4", 2, 0.0f}, {"Snipers", 2, 0.0f}});
        // Both mines are placed, which uses up their limit, but just one of the two C4 charges, so
        // one is left.
        f.Placed(2, 2);
        f.Placed(4, 1);
        f.Frame();
        // Before the start.
        EXPECT_EQ(f.Body(0), en ? "about\nafter start" : "о\nпосле старта");
        EXPECT_EQ(f.Body(1), en ? "about\nready\n3 left" : "о\nготово\nещё 3");
        EXPECT_EQ(f.Body(2), en ? "about\nall 2 placed" : "о\nвсе 2");
        EXPECT_EQ(f.Body(4), en ? "about\nready\n1 left" : "о\nготово\nещё 1");
        EXPECT_EQ(f.status[1]->text, "3") << "the soldiers' own count";
        EXPECT_EQ(f.status[2]->text, "") << "mines keep the roster's own count label";

        // Once the match runs: the helicopter charges 12.3 s, the squad 45 s.
        f.game->StartGame();
        // Seconds are rounded up: 12.3 reads as 13, and 45 still reads as 45 one frame into its
        // charge.
        f.Frame();
        EXPECT_EQ(f.Body(0), en ? "about\n13 s to go" : "о\nещё 13 с");
        EXPECT_EQ(f.status[0]->text, en ? "13 s" : "13 с");
        EXPECT_EQ(f.Body(1), en ? "about\nnone left" : "о\nникого") << "no soldier was placed";
        EXPECT_EQ(f.Body(2), en ? "about\nbefore start only" : "о\nдо старта");
        EXPECT_EQ(f.Body(3), en ? "about\n45 s to go" : "о\nещё 45 с");
        EXPECT_EQ(f.Body(4), en ? "about\ncommand" : "о\nприказ") << "the charge waits for its button";
        // 780 frames of 1/60 s make 13 s, which is past the helicopter's 12.3.
        f.Frames(13 * 60);
        EXPECT_EQ(f.Body(0), en ? "about\nready" : "о\nготово");
        EXPECT_EQ(f.status[0]->text, "");

        f.game->EndGame();
        // No frame runs after EndGame: the body is worked out from the match state at the moment
        // of the call.
        EXPECT_EQ(f.Body(1), en ? "about\nover" : "о\nконец");
    }
}

TEST(RosterTooltip, ShowsOverTheButtonTheMouseRestsOnAndGoesWhenItLeaves) {
    RosterFixture f(2, {{"Soldier", 3, 0.0f}, {"Mines", 2, 0.0f}, {"Snipers", 2, 0.0f}});
    f.scene.input().SetMousePosition(f.ButtonCentre(2));
    f.Frame();
    EXPECT_FALSE(f.panel->activeSelf()) << "not at once: the mouse may only be passing";
    // Twenty frames are a third of a second, enough for a resting mouse.
    f.Frames(20);
    ASSERT_TRUE(f.panel->activeSelf());
    EXPECT_EQ(f.tip->shownUnit, 2);
    EXPECT_EQ(f.title->text, "T Snipers");
    EXPECT_EQ(f.body->text, "about\nready\n2 left");
    // Centred over its button as far as the screen allows: the first button's tooltip stops
    // at the left margin.
    const auto* w = f.panel->GetComponent<Widget>();
    // 290 is half the panel's width of 580. From a centre of 458 the left edge comes to 168,
    // inside both margins.
    EXPECT_FLOAT_EQ(w->anchoredPosition.x, f.ButtonCentre(2).x - 290.0f);
    f.scene.input().SetMousePosition(f.ButtonCentre(0));
    f.Frames(20);
    EXPECT_EQ(f.tip->shownUnit, 0);
    // Centring on the first button would put the edge at 98 - 290 = -192, so the left margin of 8
    // applies.
    EXPECT_FLOAT_EQ(w->anchoredPosition.x, 8.0f);
    // The right margin keeps it clear of the bottom-right corner: with 1300 of the 1920 kept
    // free, the third button's tooltip stops at 1920 - 1300 - 580.
    f.tip->marginRight = 1300.0f;
    f.scene.input().SetMousePosition(f.ButtonCentre(2));
    f.Frames(20);
    EXPECT_FLOAT_EQ(w->anchoredPosition.x, 40.0f);
    // Off the roster: gone in the same frame.
    f.scene.input().SetMousePosition(Vec2(1000.0f, 900.0f));
    f.Frame();
    EXPECT_FALSE(f.panel->activeSelf());
    // -1 stands for no kind shown.
    EXPECT_EQ(f.tip->shownUnit, -1);
}

// Follows one finger from touch to release, then a mouse, because the system moves the mouse along
// with a finger and the two must be told apart.
TEST(RosterTooltip, AFingerShowsItOnlyByHoldingTheButton) {
    RosterFixture f(2, {{"Soldier", 3, 0.0f}});
    Touch t;
    t.position = f.ButtonCentre(0);
    t.phase = TouchPhase::Began;
    f.scene.input().UpdateTouch(t);
    f.scene.input().SetMousePosition(t.position);  // as the system moves it along with a finger
    f.Frames(20);  // a third of a second: still a tap
    t.phase = TouchPhase::Stationary;
    f.scene.input().UpdateTouch(t);
    EXPECT_FALSE(f.panel->activeSelf());
    // 35 frames in all, about 0.58 s, which passes the half second that 20 frames did not reach.
    f.Frames(15);
    EXPECT_TRUE(f.panel->activeSelf()) << "held for half a second";
    t.phase = TouchPhase::Ended;
    f.scene.input().UpdateTouch(t);
    f.Frame();
    EXPECT_FALSE(f.panel->activeSelf());
    // The system left its mouse where the finger was: that is no hover.
    f.Frames(30);
    EXPECT_FALSE(f.panel->activeSelf());
    // A real mouse moving onto the button is.
    f.scene.input().SetMousePosition(t.position + Vec2(6.0f, 0.0f));
    f.Frames(30);
    EXPECT_TRUE(f.panel->activeSelf());
}

}  // namespace
}  // namespace ls
