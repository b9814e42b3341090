// The match's interface on the shipped level 1, measured with the interface's own fonts and
// line breaking: in both languages and at 1280 x 720 and 1920 x 1080, every text of the HUD,
// the first match's guide, the pause menu and the end panel fits its box, every tooltip the
// roster can show fits the tooltip, the roster's names stay on one line, the console's longest
// lines stay inside its corner, and no tooltip covers the camera's minimap.
#include <gtest/gtest.h>

#if LS_HAVE_WINDOW

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command/RosterTooltip.h"
#include "command/UnitController.h"
#include "match/GameConsole.h"
#include "menu/Language.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Platform.h"
#include "runtime/gfx/UiTextMetrics.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls {
namespace {

namespace fs = std::filesystem;

// A screen of a chosen size and nothing else.
class SizedScreen final : public Platform {
public:
    SizedScreen(int w, int h) : w_(w), h_(h) {}
    bool BeginFrame(Scene& scene, float& dt) override {
        // The size reaches the scene only here, so a test must run at least one frame on a new
        // screen before it reads any rectangle.
        scene.SetScreenSize(w_, h_);
        // The fixed step makes time countable in frames: 30 of them are half a second.
        dt = 1.0f / 60.0f;
        return true;
    }
    void Render(Scene&) override {}

private:
    int w_, h_;
};

std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    // Climbs from the object to its root and puts each parent's name in front, so a failure names
    // the exact label.
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// One pixel of slack for rounding in the painter.
constexpr float kSlack = 1.0f;

struct Level1Hud : ::testing::Test {
    fs::path folder;
    std::unique_ptr<Engine> engine;
    UiTextMetrics metrics;

    void SetUp() override {
        std::string why;
        // Without usable fonts there is nothing to measure, so the test is skipped. TearDown still
        // runs then, with a null engine and an empty folder.
        if (!metrics.ready(why)) GTEST_SKIP() << why;
        char pattern[] = "/tmp/ls-hudfit-XXXXXX";
        // mkdtemp writes the final name into the array it is given, so the pattern must be
        // writable.
        folder = mkdtemp(pattern);
        CommandLine options;
        options.headless = true;
        options.level = 1;
        options.seed = 3;
        // Each test gets a new settings file in its own folder, which is what makes the first
        // match's guide appear.
        options.settingsPath = (folder / "settings.db").string();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Start(error)) << error;
    }
    void TearDown() override {
        // The engine goes first, so nothing is still using the settings file when its folder is
        // deleted.
        engine.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    Scene& scene() { return engine->scene(); }
    void Frames(Platform& screen, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(engine->Tick(screen)) << engine->error();
    }
    // Gives the first object of that name that is not destroyed, whether or not it is active, or
    // null if there is none.
    GameObject* Named(const std::string& name) {
        for (GameObject* o : scene().AllObjects())
            if (o->name() == name && !o->destroyed()) return o;
        return nullptr;
    }
    // The font size in screen pixels: size 20 on a widget scaled by 1.5 is measured at 30.
    static float Pixels(const Text& t) { return static_cast<float>(t.fontSize) * t.GetComponent<Widget>()->ScreenScale().y; }

    // Every active, non-empty label fits its rectangle.
    void ExpectLabelsFit(const std::string& where) {
        std::vector<Widget*> widgets;
        UiSystem::Of(scene()).CollectDrawList(widgets);
        int checked = 0;
        for (Widget* w : widgets) {
            const Text* t = w->GetComponent<Text>();
            if (!t || !t->enabled() || t->text.empty()) continue;
            ++checked;
            const UiRect r = w->ScreenRect();
            // The text is wrapped at the box's own width and limited to the label's maxLines, so
            // the height is that of the lines that can show. The width check then catches a single
            // word too long to wrap.
            const auto size = metrics.Measure(t->text, Pixels(*t), t->bold, r.size.x, t->maxLines);
            EXPECT_LE(size.height, r.size.y + kSlack) << where << ": " << PathOf(w->gameObject()) << " \"" << t->text << "\" needs "
                                                      << size.height << " px of " << r.size.y;
            EXPECT_LE(size.width, r.size.x + kSlack) << where << ": " << PathOf(w->gameObject()) << " \"" << t->text << "\"";
        }
        // Guards against an empty pass: with no labels collected, every check in the loop would be
        // skipped and the test would succeed.
        EXPECT_GT(checked, 20) << where << ": the HUD's labels were measured";
    }
};

const struct {
    int w, h;
} kScreens[] = {{1280, 720}, {1920, 1080}};

TEST_F(Level1Hud, EveryTextFitsItsBoxInBothLanguagesAtBothSizes) {
    Language* language = scene().FindFirst<Language>(true);
    ASSERT_NE(language, nullptr);
    GameObject* guide = Named("GuideOverlay");
    ASSERT_NE(guide, nullptr);
    for (const auto& screen : kScreens) {
        SizedScreen platform(screen.w, screen.h);
        for (const int32_t lang : {1, 2}) {
            const std::string where = std::to_string(screen.w) + "x" + std::to_string(screen.h) + (lang == 2 ? " English" : " Russian");
            language->SetLanguage(lang);
            // The frames run after both changes and before any measuring, so the labels are laid
            // out for this screen and this language.
            Frames(platform, 2);
            ASSERT_TRUE(guide->activeInHierarchy()) << "a fresh store shows the guide";
            ExpectLabelsFit(where + ", the match before the start");
            // The pause menu and the end panel, which a match shows later.
            for (const char* panel : {"UI_Menu", "EndPanel", "WinPanel"}) Named(panel)->SetActive(true);
            ExpectLabelsFit(where + ", the pause menu and the end panel");
            // The win and defeat panels take turns inside the same end panel, which stays shown
            // for both.
            Named("WinPanel")->SetActive(false);
            Named("LoosePanel")->SetActive(true);
            ExpectLabelsFit(where + ", the defeat panel");
            // Hides everything again, so that the next language or size starts from the state
            // before the match.
            for (const char* panel : {"UI_Menu", "EndPanel", "LoosePanel"}) Named(panel)->SetActive(false);
        }
    }
}

TEST_F(Level1Hud, EveryTooltipFitsAndTheRosterNamesKeepToOneLine) {
    auto* tooltip = scene().FindFirst<RosterTooltip>(true);
    auto* units = scene().FindFirst<UnitController>(true);
    ASSERT_TRUE(tooltip && units);
    // The tips and the roster must match in number, as the tooltip test below also expects one tip
    // per position.
    ASSERT_EQ(tooltip->tips.size(), units->GameUnits.size()) << "a tip for every roster kind";
    GameObject* panel = tooltip->tooltip.get();
    ASSERT_NE(panel, nullptr);
    // Shown by hand, since no pointer rests on a button here. The texts are measured straight from
    // the data and never put into the panel.
    panel->SetActive(true);
    const Text* body = tooltip->tooltipText.get();
    const Text* title = tooltip->tooltipTitle.get();
    // Puts 999 in place of each number key to get a wide value: "{n}/{max}" becomes "999/999". The
    // search ends because the replacement holds no key itself.
    const auto fill = [](std::string s) {
        for (const char* key : {"{n}", "{s}", "{max}"})
            for (size_t at = s.find(key); at != std::string::npos; at = s.find(key)) s.replace(at, std::string(key).size(), "999");
        return s;
    };
    for (const auto& screen : kScreens) {
        SizedScreen platform(screen.w, screen.h);
        Frames(platform, 1);
        for (const int32_t lang : {1, 2}) {
            const auto pick = [&](const StringLang& s) { return lang == 2 ? s.LangEN : s.LangRU; };
            const std::string where = std::to_string(screen.w) + (lang == 2 ? " English" : " Russian");
            const UiRect bodyRect = body->GetComponent<Widget>()->ScreenRect();
            const UiRect titleRect = title->GetComponent<Widget>()->ScreenRect();
            const StringLang* lines[] = {&tooltip->textReady,   &tooltip->textAfterStart, &tooltip->textBeforeStartOnly,
                                         &tooltip->textLimit,   &tooltip->textRecharging, &tooltip->textUsed,
                                         &tooltip->textNoneLeft, &tooltip->textMatchOver};
            for (const RosterTip& tip : tooltip->tips) {
                // No line limit is passed, so a title that wraps is reported as two lines instead
                // of being cut to fit.
                const auto t = metrics.Measure(pick(tip.title), Pixels(*title), title->bold, titleRect.size.x);
                EXPECT_EQ(t.lines, 1) << where << ": " << tip.Unit_name;
                EXPECT_LE(t.height, titleRect.size.y + kSlack) << where << ": " << tip.Unit_name;
                // Each tip has two lines of its own, and the eight shared ones are added, so ten
                // statuses are tried per kind and language.
                std::vector<std::string> statuses = {pick(tip.command), pick(tip.busy)};
                for (const StringLang* s : lines) statuses.push_back(pick(*s));
                for (const std::string& status : statuses) {
                    // Every status with the count line under it: more than any real tooltip shows.
                    const std::string text = pick(tip.about) + "\n" + fill(status) + "\n" + fill(pick(tooltip->textLeft));
                    const auto b = metrics.Measure(text, Pixels(*body), body->bold, bodyRect.size.x);
                    EXPECT_LE(b.height, bodyRect.size.y + kSlack) << where << ": " << tip.Unit_name << ": \"" << text << "\"";
                }
            }
            // The roster's own names, which the menu shares.
            for (const Unit& u : units->GameUnits) {
                const GameObject* button = &u.Unit_button->gameObject();
                for (const GameObject* c : button->children()) {
                    if (c->name() != "Label") continue;
                    const Text* label = c->GetComponent<Text>();
                    const UiRect r = c->GetComponent<Widget>()->ScreenRect();
                    const std::string name = lang == 2 ? "English" : "Russian";
                    Language* language = scene().FindFirst<Language>(true);
                    // The button's label holds only the current language, so the switch must come
                    // before its text is read. The tooltip strings above carry both languages and
                    // need no switch.
                    language->SetLanguage(lang);
                    const auto m = metrics.Measure(label->text, Pixels(*label), label->bold, r.size.x);
                    EXPECT_EQ(m.lines, 1) << where << ": the " << u.Unit_name << " button reads \"" << label->text << "\"";
                }
            }
        }
    }
}

TEST_F(Level1Hud, TheConsoleKeepsItsNewestLinesInsideItsCorner) {
    auto* console = scene().FindFirst<GameConsole>(true);
    ASSERT_NE(console, nullptr);
    Text* label = console->consoleText.get();
    ASSERT_NE(label, nullptr);
    // A burst longer than the box holds, of the longest lines the roster writes.
    const char* lines[] = {"TouchDown", "TouchHold", "TouchUp", "error - enablePlacementUI = false",
                           "error - enablePlacement = false", "error - restricted tag LevelBorder", "unit selected Helicopter",
                           "error - no space for unit", "error - unit restricted place", "placed unit AirStrike",
                           "remove unit Artillery", "error - unit is not ready"};
    // Twelve messages arrive before the first frame, so the label already holds the full burst
    // when it is measured.
    for (const char* line : lines) console->AddMessage(line);
    for (const auto& screen : kScreens) {
        SizedScreen platform(screen.w, screen.h);
        Frames(platform, 1);
        const UiRect r = label->GetComponent<Widget>()->ScreenRect();
        const auto all = metrics.Measure(label->text, Pixels(*label), label->bold, r.size.x, label->maxLines);
        EXPECT_LE(all.height, r.size.y + kSlack) << screen.w;
        // Reaching exactly maxLines shows that the burst did overflow; with fewer lines the height
        // check above would prove little.
        EXPECT_EQ(all.lines, label->maxLines) << "only the newest lines show";
        // Measured one by one without a limit, because a line that wraps would push another
        // message out of the box.
        for (const char* line : lines)
            EXPECT_EQ(metrics.Measure(line, Pixels(*label), label->bold, r.size.x).lines, 1) << screen.w << ": \"" << line << "\" wraps";
        // The corner: right of the guide card and under the top-right buttons, clear of the roster.
        for (const char* other : {"GuideOverlay", "SpeedPanel", "PauseButton", "HelpButton", "UnitPanel", "GameInfoPanel",
                                  "MinimapFrame", "ZoomButton"}) {
            const GameObject* o = Named(other);
            ASSERT_NE(o, nullptr) << other;
            const UiRect b = o->GetComponent<Widget>()->ScreenRect();
            // Two boxes are apart if one ends before the other begins on either axis. Edges that
            // just touch count as apart.
            const bool apart = r.max().x <= b.min.x || b.max().x <= r.min.x || r.max().y <= b.min.y || b.max().y <= r.min.y;
            EXPECT_TRUE(apart) << screen.w << ": the console covers " << other;
        }
        // Away from the middle of the map.
        const Vec2 middle(static_cast<float>(screen.w) * 0.5f, static_cast<float>(screen.h) * 0.5f);
        // The distance must exceed 30% of the screen's width: 384 pixels at 1280 and 576 at 1920.
        EXPECT_GT(glm::distance(r.center(), middle), static_cast<float>(screen.w) * 0.3f);
    }
}

// True when a gap, or a shared edge, separates the boxes on at least one axis: a box ending at x =
// 100 is apart from one that starts at 100.
bool Apart(const UiRect& a, const UiRect& b) {
    return a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y || b.max().y <= a.min.y;
}

TEST_F(Level1Hud, NoTooltipCoversTheMinimapOrLeavesTheScreen) {
    auto* tooltip = scene().FindFirst<RosterTooltip>(true);
    auto* units = scene().FindFirst<UnitController>(true);
    GameObject* minimap = Named("MinimapFrame");
    ASSERT_TRUE(tooltip && units && minimap);
    // A 4:3 screen and a very wide one join the two usual sizes, since the tooltip and the minimap
    // come to lie differently with the shape of the screen.
    for (const auto& screen : {kScreens[0], kScreens[1], {1024, 768}, {2560, 1080}}) {
        SizedScreen platform(screen.w, screen.h);
        // One frame applies the new size, so the button's centre below is taken from the current
        // layout.
        Frames(platform, 1);
        for (size_t i = 0; i < units->GameUnits.size(); ++i) {
            const Widget* button = units->GameUnits[i].Unit_button->GetComponent<Widget>();
            scene().input().SetMousePosition(button->ScreenRect().center());
            // Half a second of frames with the pointer at rest gives the tooltip time to appear
            // and take its place.
            Frames(platform, 30);
            // Confirms that the tooltip has moved on to this button. Otherwise the rectangle below
            // could still belong to the one before.
            ASSERT_EQ(tooltip->shownUnit, static_cast<int32_t>(i)) << screen.w << ": " << units->GameUnits[i].Unit_name;
            const UiRect r = tooltip->tooltip->GetComponent<Widget>()->ScreenRect();
            const std::string where = std::to_string(screen.w) + "x" + std::to_string(screen.h) + ": " + units->GameUnits[i].Unit_name;
            EXPECT_TRUE(Apart(r, minimap->GetComponent<Widget>()->ScreenRect())) << where;
            EXPECT_GE(r.min.x, 0.0f) << where;
            EXPECT_LE(r.max().x, static_cast<float>(screen.w)) << where;
        }
    }
}

}  // namespace
}  // namespace ls

#endif  // LS_HAVE_WINDOW
