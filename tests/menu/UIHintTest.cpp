// The menu's hint closes on a release over it, wherever the press began, and only then.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "runtime/input/Input.h"

namespace ls::test {
namespace {

// Each row picks its press and release point from two places, and in all six the expected outcome
// equals releaseOnHint; mouse and finger follow the same rule.
TEST(MenuHint, ClosesOnAReleaseOverItWhereverThePressBegan) {
    struct Case {
        const char* what;
        bool pressOnHint, releaseOnHint, touch;
        bool closes;
    };
    const Case cases[] = {
        {"tap on the hint", true, true, false, true},
        {"press elsewhere, release on the hint", false, true, false, true},
        {"press on the hint, release elsewhere", true, false, false, false},
        {"press and release elsewhere", false, false, false, false},
        {"finger down and up on the hint", true, true, true, true},
        {"finger slides off the hint", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemLocale locale("en_US.UTF-8");
        // A fresh store and scene for each row, so a hint closed in one row is open again in the
        // next.
        StoreFolder folder;
        SettingsStore store(folder.path());
        MenuScene m(store);
        GameObject* hint = m.Object("MenuCanvas/Hint");
        const Vec2 on = m.Centre("Hint");
        const Vec2 off(200.0f, 40.0f);  // the backdrop, bottom left
        // The off point must have no UI under it, or the elsewhere rows would press some other
        // control.
        ASSERT_EQ(UiSystem::Of(m.scene).Raycast(off), nullptr);
        const Vec2 down = c.pressOnHint ? on : off, up = c.releaseOnHint ? on : off;
        Input& in = m.scene.input();
        if (c.touch) {
            in.UpdateTouch(Touch{0, TouchPhase::Began, down, Vec2(0.0f)});
            m.Frame();
            // Press, move and release each get their own frame. The move is sent even when both
            // points are the same; its delta is then zero.
            in.UpdateTouch(Touch{0, TouchPhase::Moved, up, up - down});
            m.Frame();
            in.UpdateTouch(Touch{0, TouchPhase::Ended, up, Vec2(0.0f)});
            m.Frame();
        } else {
            in.SetMousePosition(down);
            in.PressMouse();
            m.Frame();
            in.SetMousePosition(up);
            m.Frame();
            in.ReleaseMouse();
            m.Frame();
        }
        // Gives a close that takes several frames time to finish before the state is read.
        m.Seconds(1.0f);
        EXPECT_EQ(hint->activeSelf(), !c.closes);
        EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    }
}

}  // namespace
}  // namespace ls::test
