/*
 * Runs the menu inside the test process, from the language environment through to clicks and
 * recorded level requests. The locale variables and any stored settings have to be in place before
 * MenuScene is built, because its constructor already loads the menu and runs a frame. A click
 * looks up a widget's position by name and goes through the scene's input, so it takes the same
 * path as a real pointer. MenuScene only refers to its store, which the test must keep alive
 * longer.
 */
#pragma once
// The shipped main menu loaded into a scene with a settings store in a fresh folder, a chosen
// system language and a level loader that records what was asked for; pointer helpers click
// widgets by name like the headless runner's script does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menu/Language.h"
#include "menu/MenuButtons.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"

namespace ls::test {

// Sets the locale variables for one test and puts the old ones back.
class SystemLocale {
public:
    // Clears all four variables before setting LANG, so nothing from the machine running the tests
    // can take precedence. An empty `lang` leaves none of them set.
    explicit SystemLocale(const std::string& lang) {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            // Null records a variable that was not set, which differs from one set to an empty
            // string.
            saved_.push_back(v ? std::make_unique<std::string>(v) : nullptr);
            unsetenv(n);
        }
        if (!lang.empty()) setenv("LANG", lang.c_str(), 1);
    }
    // Also undoes values a test set itself meanwhile, provided the variable is in kNames.
    ~SystemLocale() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }
    SystemLocale(const SystemLocale&) = delete;
    SystemLocale& operator=(const SystemLocale&) = delete;

    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::unique_ptr<std::string>> saved_;
};

class StoreFolder {
public:
    StoreFolder() {
        char pattern[] = "/tmp/ls-menu-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~StoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path() const { return (folder_ / "settings.db").string(); }

private:
    std::filesystem::path folder_;
};

struct MenuScene {
    Scene scene;
    SettingsStore& store;
    // Declared after `scene`, which it is built on: members are initialised in declaration order.
    DataLoader loader{scene, DataFolder(LS_SOURCE_DATA_DIR)};
    std::vector<int> loadedLevels;
    std::vector<std::string> errors;
    MenuButtons* menu = nullptr;

    explicit MenuScene(SettingsStore& s) : store(s) {
        // Installed before the menu is loaded, so errors from loading are recorded too.
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        scene.SetStore(&store);
        UiSystem::Of(scene);
        scene.AddSystem(std::make_unique<AudioSystem>(scene));
        loader.LoadLevelList();
        scene.SetLevelLoader([this](Scene&, int index) { loadedLevels.push_back(index); }, 2);
        loader.LoadLevelFile("levels/menu.json");
        menu = scene.FindFirst<MenuButtons>();
        Frame();  // the menu's start runs before its first frame
    }

    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    // Runs steps of 0.1 s and rounds a part step up: 0.25 s takes three frames.
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += 0.1f) Frame(0.1f);
    }
    Vec2 Centre(const std::string& widget) {
        Vec2 at(0.0f);
        // A missing widget is recorded as a failure but does not stop the test.
        EXPECT_TRUE(UiSystem::Of(scene).WidgetCenter(widget, at)) << "no active widget " << widget;
        return at;
    }
    // Press and release each get a frame of their own, so the interface handles them as two
    // events.
    void ClickAt(Vec2 at) {
        scene.input().SetMousePosition(at);
        scene.input().PressMouse();
        Frame();
        scene.input().SetMousePosition(at);
        scene.input().ReleaseMouse();
        Frame();
    }
    void Click(const std::string& widget) { ClickAt(Centre(widget)); }

    // "MenuCanvas/GeneratorPanel/Title": a top-level object, then a path below it.
    GameObject* Object(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string top = path.substr(0, slash);
        for (GameObject* o : scene.AllObjects()) {
            // Several top-level objects may share a name; when the rest of the path is not below
            // one, the search goes on to the next.
            if (o->parent() || o->name() != top) continue;
            GameObject* found = slash == std::string::npos ? o : o->Find(path.substr(slash + 1));
            if (found) return found;
        }
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }
    template <class T>
    T* Get(const std::string& name) const {
        GameObject* o = Object(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string TextOf(const std::string& path) const {
        const Text* t = Get<Text>(path);
        // The placeholder lets a comparison fail readably where a null Text would crash.
        return t ? t->text : "<no text>";
    }
};

}  // namespace ls::test
