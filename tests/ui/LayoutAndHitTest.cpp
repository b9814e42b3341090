/*
 * Checks three things about the interface: where widgets land on screen, which widget a screen
 * point hits, and what value a slider takes from a press. Each test builds its own scene on
 * UiScene, sets sizes in reference pixels and compares results in screen pixels. HitScene adds a
 * fixed arrangement of overlapping panels that the hit tests share. Where pointer state or a click
 * matters, the test drives whole frames through the kit's helpers; the layout tests query
 * rectangles directly.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace ls::test {
namespace {

// Allows a thousandth of a pixel of rounding, since scale factors such as 2/3 have no exact float
// form. `what` names the screen or widget in the failure text.
void ExpectRect(const UiRect& r, Vec2 min, Vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

TEST(UiLayout, AnchorsAndOneScaleFactorFollowTheScreen) {
    struct Screen {
        int w, h;
    };
    // Reference, smaller 16:9, square, ultra-wide.
    for (Screen sc : {Screen{1920, 1080}, Screen{1280, 720}, Screen{1080, 1080}, Screen{2560, 1080}}) {
        UiScene u;
        u.scene.SetScreenSize(sc.w, sc.h);
        const float W = static_cast<float>(sc.w), H = static_cast<float>(sc.h);
        // The tighter axis decides, so the reference area always fits: 1280x720 gives 2/3,
        // 1080x1080 gives 0.5625 from its width, and 2560x1080 gives 1 from its height.
        const float s = std::min(W / 1920.0f, H / 1080.0f);
        const std::string what = std::to_string(sc.w) + "x" + std::to_string(sc.h);

        // Anchors and pivot at the far corner put that corner of the widget 10 units inside the
        // screen's, so its min is W - (10 + 200) * s.
        GameObject* corner = u.AddWidget("Corner", nullptr, Vec2(1), Vec2(1), Vec2(1), Vec2(-10, -10), Vec2(200, 100));
        // With the anchors spread over the whole parent, the size is added to the parent's own;
        // -40 about a central pivot leaves a margin of 20 on each side.
        GameObject* stretch = u.AddWidget("Stretch", nullptr, Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(-40, -40));
        GameObject* box = u.AddCentered("Box", nullptr, Vec2(100, 50), Vec2(400, 200));
        GameObject* inner = u.AddWidget("Inner", box, Vec2(0), Vec2(0), Vec2(0), Vec2(10, 10), Vec2(50, 50));
        // The anchors cover the left half of Box at full height and the size adds nothing: 200 of
        // its 400 units wide, all 200 high.
        GameObject* half = u.AddWidget("Half", box, Vec2(0, 0), Vec2(0.5f, 1), Vec2(0.5f), Vec2(0), Vec2(0));

        EXPECT_FLOAT_EQ(u.canvas->GetComponent<Canvas>()->scaleFactor(), s) << what;
        ExpectRect(corner->GetComponent<Widget>()->ScreenRect(), Vec2(W - 210 * s, H - 110 * s), Vec2(200 * s, 100 * s), what);
        ExpectRect(stretch->GetComponent<Widget>()->ScreenRect(), Vec2(20 * s, 20 * s), Vec2(W - 40 * s, H - 40 * s), what);
        // The centre of Box is the screen's centre plus the scaled offset, and half the scaled
        // size leads back to its min. At 1920x1080 that is 960 + 100 - 200 = 860 and 540 + 50 -
        // 100 = 490.
        const Vec2 boxMin(W / 2 + 100 * s - 200 * s, H / 2 + 50 * s - 100 * s);
        ExpectRect(box->GetComponent<Widget>()->ScreenRect(), boxMin, Vec2(400 * s, 200 * s), what);
        ExpectRect(inner->GetComponent<Widget>()->ScreenRect(), boxMin + Vec2(10 * s), Vec2(50 * s), what);
        ExpectRect(half->GetComponent<Widget>()->ScreenRect(), boxMin, Vec2(200 * s, 200 * s), what);
    }
}

TEST(UiLayout, ScaleOfAParentScalesItsChildrenAboutItsPivot) {
    UiScene u;
    GameObject* box = u.AddCentered("Box", nullptr, Vec2(0), Vec2(400, 200));
    GameObject* inner = u.AddWidget("Inner", box, Vec2(0), Vec2(0), Vec2(0), Vec2(10, 10), Vec2(50, 50));
    // Box shrinks about its centre (960, 540), from 400x200 at (760, 440) to 200x100 at (860,
    // 490). The child's offset of 10 shrinks as well, to 5, which puts it at (865, 495).
    box->SetLocalScale(Vec3(0.5f, 0.5f, 1));
    ExpectRect(box->GetComponent<Widget>()->ScreenRect(), Vec2(860, 490), Vec2(200, 100), "box");
    ExpectRect(inner->GetComponent<Widget>()->ScreenRect(), Vec2(865, 495), Vec2(25, 25), "inner");
    EXPECT_EQ(inner->GetComponent<Widget>()->ScreenScale(), Vec2(0.5f));
}

// In reference pixels Back spans x 760 to 1160 and Front 860 to 1260, both y 340 to 740. Child and
// Label lie at x 785 to 835, left of Front, so points on them test Back's own subtree alone.
// Moving or resizing any of these changes what the hit tests below mean.
struct HitScene : UiScene {
    GameObject* back = nullptr;
    GameObject* front = nullptr;
    GameObject* child = nullptr;
    GameObject* label = nullptr;
    HitScene() {
        back = AddCentered("Back", nullptr, Vec2(0), Vec2(400, 400));
        back->AddComponent<Panel>();
        front = AddCentered("Front", nullptr, Vec2(100, 0), Vec2(400, 400));  // later sibling, overlaps the right half
        front->AddComponent<Panel>();
        child = AddCentered("Child", back, Vec2(-150, 0), Vec2(50, 50));  // inside Back only
        child->AddComponent<Panel>();
        label = AddCentered("Label", back, Vec2(-150, 150), Vec2(50, 50));  // a Text does not catch the pointer
        label->AddComponent<Text>();
    }
};

TEST(UiHitTest, TopmostIsLaterSiblingThenChildThenHigherCanvas) {
    HitScene u;
    const Vec2 centre(960, 540);
    EXPECT_EQ(u.ui.Raycast(centre), u.front);                    // both panels; the later sibling wins
    EXPECT_EQ(u.ui.Raycast(centre + Vec2(-150, 0)), u.child);    // a child is above its parent
    EXPECT_EQ(u.ui.Raycast(centre + Vec2(-150, 150)), u.back);   // the label lets the pointer through
    EXPECT_EQ(u.ui.Raycast(Vec2(10, 10)), nullptr);

    // A canvas with a higher sorting order is above, even though it came first.
    GameObject* top = u.scene.CreateObject("TopCanvas");
    top->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* over = u.AddCentered("Over", top, Vec2(0), Vec2(10, 10));
    over->AddComponent<Panel>();
    GameObject* low = u.scene.CreateObject("LowCanvas");
    // Created last but sorted below the rest, so creation order can't be what decides between
    // canvases.
    low->AddComponent<Canvas>()->sortingOrder = -1;
    u.AddCentered("Under", low, Vec2(0), Vec2(10, 10))->AddComponent<Panel>();
    EXPECT_EQ(u.ui.Raycast(centre), over);

    std::vector<Widget*> draw;
    u.ui.CollectDrawList(draw);
    // Four widgets from HitScene plus Over and Under; the canvases add no entries. The list runs
    // from bottom to top, the reverse of the order in which a hit is decided.
    ASSERT_EQ(draw.size(), 6u);
    EXPECT_EQ(draw.front()->gameObject().name(), "Under");
    EXPECT_EQ(draw.back()->gameObject().name(), "Over");
}

TEST(UiHitTest, InactiveAndDisabledWidgetsAreNeverHit) {
    HitScene u;
    const Vec2 centre(960, 540);
    u.front->SetActive(false);
    EXPECT_EQ(u.ui.Raycast(centre), u.back);
    // Child doesn't reach the centre point, so once Back stops catching the pointer nothing is
    // left there.
    u.back->GetComponent<Panel>()->raycastTarget = false;
    EXPECT_EQ(u.ui.Raycast(centre), nullptr);
    // Restored so that the misses below can only come from the inactive canvas.
    u.back->GetComponent<Panel>()->raycastTarget = true;
    u.canvas->SetActive(false);  // the whole tree
    EXPECT_EQ(u.ui.Raycast(centre), nullptr);
    EXPECT_EQ(u.ui.Raycast(centre + Vec2(-150, 0)), nullptr);
}

TEST(UiHitTest, PointerOverUiFollowsThePointerEachFrame) {
    HitScene u;
    u.Move(Vec2(960, 540));
    EXPECT_TRUE(u.ui.IsPointerOverUI());
    EXPECT_EQ(u.ui.WidgetUnderPointer(), u.front);
    u.Move(Vec2(10, 10));
    EXPECT_FALSE(u.ui.IsPointerOverUI());
    EXPECT_EQ(u.ui.WidgetUnderPointer(), nullptr);
    // A touch is a pointer too.
    u.scene.input().UpdateTouch(Touch{3, TouchPhase::Began, Vec2(960, 540), Vec2(0)});
    // The mouse still rests at (10, 10), off every widget, so only the touch can make this true.
    u.Frame();
    EXPECT_TRUE(u.ui.IsPointerOverUI());
}

TEST(UiHitTest, WidgetCenterIsInScreenPixelsOfTheActiveWidget) {
    HitScene u;
    u.scene.SetScreenSize(1280, 720);
    Vec2 at;
    ASSERT_TRUE(u.ui.WidgetCenter("Child", at));
    // Child's centre is 150 reference pixels left of the middle; at scale 2/3 that is 100 screen
    // pixels, so x is 540.
    EXPECT_NEAR(at.x, 640 - 150 * (2.0f / 3.0f), 1e-3f);
    EXPECT_NEAR(at.y, 360, 1e-3f);
    // Only the parent is switched off; a child under an inactive parent counts as not found, just
    // like an unknown name.
    u.back->SetActive(false);
    EXPECT_FALSE(u.ui.WidgetCenter("Child", at));
    EXPECT_FALSE(u.ui.WidgetCenter("Nothing", at));
}


// The track is drawn inset by the handle's radius; a press where the track is drawn must give
// what the player sees there, at any window size.
TEST(UiSlider, PressesOnTheDrawnTrackGiveItsValuesAtAnyWindowSize) {
    for (const Vec2 screen : {Vec2(1920, 1080), Vec2(1280, 720)}) {
        UiScene s;
        s.scene.SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        GameObject* o = s.AddCentered("Slider", nullptr, Vec2(0), Vec2(230, 24));
        auto* slider = o->AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->wholeNumbers = true;
        s.Frame();
        const UiRect r = o->GetComponent<Widget>()->ScreenRect();
        const float knob = slider->HandleRadius();
        EXPECT_NEAR(knob, 12.0f * screen.y / 1080.0f, 1e-3f);
        const float y = r.min.y + r.size.y * 0.5f;
        // The track's ends lie one handle radius inside the widget. At 1920x1080 the widget starts
        // at 845 and is 230 wide, so the track runs from 857 to 1063 and 0.3 of the way is 918.8.
        const float x0 = r.min.x + knob, x1 = r.min.x + r.size.x - knob;
        struct Case {
            float x;
            float value;
        } cases[] = {{x1, 10}, {x0, 0}, {x0 + (x1 - x0) * 0.3f, 3}, {r.min.x + 1, 0}, {r.min.x + r.size.x - 1, 10}};
        for (const Case& c : cases) {
            s.Click(Vec2(c.x, y));
            EXPECT_EQ(slider->value, c.value) << "at x " << c.x << " of " << r.min.x << ".." << r.min.x + r.size.x;
        }
    }
}

}  // namespace
}  // namespace ls::test
