// The menu's rules on small scenes built for them: the unit counter for nine and ten kinds,
// the language behaviour on its own, and the backdrop cycle.
#include <gtest/gtest.h>

#include <memory>

#include "MenuFixture.h"
#include "menu/MenuBackGround.h"
#include "menu/UITextLanguage.h"
#include "runtime/anim/Animator.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace ls::test {
namespace {

// An otherwise empty scene on a fresh store. The member order matters: destruction runs backwards,
// so the scene goes before the store it uses, and the store before its folder is removed.
struct Bare {
    StoreFolder folder;
    SettingsStore store{folder.path()};
    Scene scene;
    std::vector<std::string> errors;
    Bare() {
        scene.SetStore(&store);
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
};

// Builds a menu with nine or ten toggles per case and checks the counter's text and colour and
// what is stored for each kind.
TEST(MenuUnits, CounterColourAndTheKindsFromNineOn) {
    struct Case {
        // The length of this list also decides how many toggles are created.
        std::vector<int> on;  // one per toggle
        const char* label;
        int colour;
        std::vector<int> stored;
    };
    // The stored values differ from the toggles in just one situation: more than eight are on and
    // index 9 is among them. Index 9 is then stored as 0, while the counter still includes it, as
    // in "10/8" and the last row's "9/8". With nine toggles all on, nothing is dropped.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 0}, "8/8", 0, {1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, "9/8", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "10/8", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, "8/8", 0, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        // Eight on, one of them at index 9: not more than eight, so it is kept.
        {{0, 1, 1, 1, 1, 1, 1, 1, 0, 1}, "8/8", 0, {0, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
        // Nine on with index 9 among them: index 9 goes, the eighth index stays.
        {{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "9/8", 1, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    };
    // Index 0 is the colour within the limit, white, and index 1 the one above it, red.
    const Vec4 colours[2] = {Vec4(1, 1, 1, 1), Vec4(1, 0, 0, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on.size()) + " toggles, " + c.label);
        Bare b;
        MenuButtons* menu;
        Text* counter;
        {
            Scene::Construction scope(b.scene);
            GameObject* root = b.scene.CreateObject("Menu");
            menu = root->AddComponent<MenuButtons>();
            counter = b.scene.CreateObject("Counter")->AddComponent<Text>();
            menu->TextUnitsCount = counter;
            menu->ColorTextUnitsCount = {colours[0], colours[1]};
            for (size_t i = 0; i < c.on.size(); ++i) {
                Toggle* t = b.scene.CreateObject("T" + std::to_string(i))->AddComponent<Toggle>();
                t->isOn = c.on[i] == 1;
                // The position in this list is the number in the kind's key, so toggle 3 is stored
                // under unit_UnitEnable3.
                menu->unitsSelect.push_back(t);
            }
        }
        b.Frame();
        EXPECT_EQ(counter->text, c.label);
        EXPECT_EQ(counter->color, colours[c.colour]);
        int on = 0;
        for (int v : c.on) on += v;
        // Counts every toggle that is on, including an index 9 that was stored as 0.
        EXPECT_EQ(menu->unitsCount, on);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(b.store.GetInt("unit_UnitEnable" + std::to_string(i), -1), c.stored[i]) << i;
    }
}

// A stored code wins over the system's language; without one, the locale decides and the result is
// stored. So a German system ends with 2 in the store, while a stored 2 keeps English on a Russian
// system.
TEST(Language, StoreOrSystemLanguageDecidesAndEveryLabelFollows) {
    struct Case {
        const char* lang;
        const char* languageVar;  // LANGUAGE, which comes first
        int stored;               // -1: none
        int code;
        const char* shown;
    };
    const Case cases[] = {
        {"en_US.UTF-8", nullptr, -1, 2, "Start"},
        {"ru_RU.UTF-8", nullptr, -1, 1, "Старт"},
        {"de_DE.UTF-8", nullptr, -1, 2, "Start"},
        {"en_US.UTF-8", "ru:en", -1, 1, "Старт"},
        {"ru_RU.UTF-8", nullptr, 2, 2, "Start"},
        {"en_US.UTF-8", nullptr, 1, 1, "Старт"},
        {"en_US.UTF-8", nullptr, 0, 0, "Старт"},  // unknown codes stay as stored and show Russian
        {"en_US.UTF-8", nullptr, 3, 3, "Старт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " stored " + std::to_string(c.stored));
        SystemLocale locale(c.lang);
        // Set after SystemLocale has cleared it; that object's destructor also puts the old value
        // back.
        if (c.languageVar) setenv("LANGUAGE", c.languageVar, 1);
        Bare b;
        if (c.stored >= 0) b.store.SetInt("GameLanguage", c.stored);
        Text* shown;
        Text* hidden;
        {
            // No frame is run in this test: the language is chosen and the labels filled by the
            // time this scope has closed.
            Scene::Construction scope(b.scene);
            b.scene.CreateObject("Language")->AddComponent<Language>();
            GameObject* label = b.scene.CreateObject("Label");
            shown = label->AddComponent<Text>();
            label->AddComponent<UITextLanguage>()->_Text = {"Старт", "Start"};
            GameObject* panel = b.scene.CreateObject("Panel");
            // The label below is inactive through its parent, so it shows whether a language
            // change also reaches objects that are not active.
            panel->SetActive(false);
            GameObject* inner = b.scene.CreateObject("Inner", panel);
            hidden = inner->AddComponent<Text>();
            inner->AddComponent<UITextLanguage>()->_Text = {"Старт", "Start"};
        }
        EXPECT_EQ(b.store.GetInt("GameLanguage", -1), c.code);
        EXPECT_EQ(shown->text, c.shown);
        EXPECT_EQ(hidden->text, c.shown) << "a label on a hidden panel";
        EXPECT_TRUE(b.errors.empty());
    }
}

// A label takes its text when the language is set, not when it is created. One made later
// therefore keeps what it was given until the next SetLanguage.
TEST(Language, LabelsMadeAfterTheLastChangeKeepTheirText) {
    SystemLocale locale("en_US.UTF-8");
    Bare b;
    Language* lang;
    {
        Scene::Construction scope(b.scene);
        lang = b.scene.CreateObject("Language")->AddComponent<Language>();
    }
    Text* late;
    {
        // A separate scope, opened after the Language object's own has closed, so its initial
        // choice is already past.
        Scene::Construction scope(b.scene);
        GameObject* o = b.scene.CreateObject("Late");
        late = o->AddComponent<Text>();
        late->text = "as made";
        o->AddComponent<UITextLanguage>()->_Text = {"Рус", "Eng"};
    }
    EXPECT_EQ(late->text, "as made");
    lang->SetLanguage(1);
    EXPECT_EQ(late->text, "Рус");
    // A localised object with nothing to show is reported, not skipped silently.
    {
        Scene::Construction scope(b.scene);
        // Has neither a Text nor any other component to write to, so the language change below
        // cannot apply to it.
        b.scene.CreateObject("Bare")->AddComponent<UITextLanguage>();
    }
    lang->SetLanguage(2);
    ASSERT_EQ(b.errors.size(), 1u);
    EXPECT_NE(b.errors[0].find("\"Bare\""), std::string::npos);
}

// Anything that begins with "ru", in either case, gives 1; the other names tried here, including
// "C" and the empty one, give 2.
TEST(Language, LocaleNames) {
    EXPECT_EQ(Language::CodeForLocale("ru"), 1);
    EXPECT_EQ(Language::CodeForLocale("ru_UA.KOI8-U"), 1);
    EXPECT_EQ(Language::CodeForLocale("RU_ru"), 1);
    EXPECT_EQ(Language::CodeForLocale("C"), 2);
    EXPECT_EQ(Language::CodeForLocale("run"), 1);  // "ru*": Rundi is too rare to special-case
    EXPECT_EQ(Language::CodeForLocale(""), 2);
    // Starts with no locale variable set and later restores the ones set below, since all of them
    // are in its list.
    SystemLocale none("");
    EXPECT_EQ(Language::SystemLanguage(), 2);
    setenv("LC_MESSAGES", "ru_RU", 1);
    setenv("LANG", "en_US", 1);
    EXPECT_EQ(Language::SystemLanguage(), 1) << "LC_MESSAGES comes before LANG";
    setenv("LC_ALL", "en_US", 1);
    EXPECT_EQ(Language::SystemLanguage(), 2) << "LC_ALL comes before LC_MESSAGES";
}

// A row of backdrops under one parent and the component that cycles through them. `anims` keeps
// the creation order, while the parent's children are reordered as the cycle brings a backdrop to
// the top.
struct Backdrops {
    Bare b;
    MenuBackGround* cycle = nullptr;
    std::vector<Animator*> anims;
    GameObject* parent = nullptr;

    Backdrops(int n, int first) {
        Scene::Construction scope(b.scene);
        parent = b.scene.CreateObject("Backdrops");
        for (int i = 0; i < n; ++i) {
            GameObject* o = b.scene.CreateObject("B" + std::to_string(i), parent);
            Animator* a = o->AddComponent<Animator>();
            AnimationClip clip;
            clip.name = "Play";
            // Longer than the 20 s turn, so a clip time that falls back to zero within a turn
            // comes from the Reset trigger and not from the clip's end.
            clip.length = 30.0f;
            a->clips.push_back(clip);
            a->defaultClip = "Play";
            a->transitions.push_back({"Reset", "Play", ""});
            anims.push_back(a);
        }
        cycle = b.scene.CreateObject("Cycle")->AddComponent<MenuBackGround>();
        // Taken while the children are still in creation order, so index i in the cycle's list
        // matches index i in `anims`.
        for (GameObject* o : parent->children()) cycle->backgrounds.push_back(o->ref());
        cycle->currentBackgrount = first;
    }
    // Index of the one backdrop playing; -1 if none or several.
    int Playing() const {
        int found = -1;
        for (size_t i = 0; i < anims.size(); ++i) {
            // A backdrop that is not playing is frozen by a speed of 0, not deactivated.
            if (anims[i]->speed == 0.0f) continue;
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
        return found;
    }
    // The last child is drawn last and so covers its siblings.
    std::string Top() const { return parent->children().back()->name(); }
    void Seconds(float s) {
        // Adding a half before the cut rounds to the nearest frame count, so 19.5 s is 195 frames
        // even if the product falls slightly short.
        for (int i = 0; i < static_cast<int>(s * 10.0f + 0.5f); ++i) b.Frame(0.1f);
    }
};

// Starts at the last of three, so the very first step has to wrap round to index 0.
TEST(MenuBackGround, CyclesInListOrderEveryTwentySeconds) {
    Backdrops d(3, 2);
    d.b.Frame();
    EXPECT_EQ(d.Playing(), 2);
    EXPECT_EQ(d.Top(), "B2") << "the playing one is drawn over the others";
    std::vector<int> order{d.Playing()};
    for (int step = 0; step < 4; ++step) {
        d.Seconds(19.5f);
        EXPECT_EQ(d.Playing(), order.back()) << "still the same at 19.5 s";
        // Five more frames complete the 20 s, so the change has to fall within this last half
        // second.
        d.Seconds(0.5f);
        order.push_back(d.Playing());
        EXPECT_EQ(d.Top(), "B" + std::to_string(order.back()));
    }
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 2, 0}));
    // The frozen ones stay where their animation stopped.
    const float frozen = d.anims[1]->clipTime;
    d.Seconds(5.0f);
    EXPECT_EQ(d.anims[1]->clipTime, frozen);
    EXPECT_TRUE(d.b.errors.empty());
}

TEST(MenuBackGround, OneBackdropReplaysAndAZeroTimeScaleHoldsTheCycle) {
    Backdrops one(1, 0);
    one.b.Frame();
    one.Seconds(5.0f);
    EXPECT_GT(one.anims[0]->clipTime, 4.0f);
    // Brings the total to 20 s. The only backdrop is its own successor, so the cycle restarts its
    // clip instead of moving on.
    one.Seconds(15.0f);
    EXPECT_EQ(one.Playing(), 0);
    EXPECT_LT(one.anims[0]->clipTime, 1.0f) << "the Reset trigger restarted it";

    Backdrops d(2, 0);
    d.b.Frame();
    d.b.scene.SetTimeScale(0.0f);
    // Sixty seconds of frames would be three turns at normal speed; at a time scale of 0 none of
    // it counts.
    d.Seconds(60.0f);
    EXPECT_EQ(d.Playing(), 0);
    d.b.scene.SetTimeScale(1.0f);
    // A full turn is still needed after the pause, and it leads to the next backdrop.
    d.Seconds(20.0f);
    EXPECT_EQ(d.Playing(), 1);
}

}  // namespace
}  // namespace ls::test
