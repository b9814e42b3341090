/*
 * Tests own or derive from this fixture, call Build once to assemble the controller object, then
 * step the scene with Frame or Frames and read the results. Construction opens the store and
 * routes error lines and level requests into vectors, so a test can check them without a real
 * level change. Build wires the panels and labels into the controllers inside one construction
 * scope, which is still open while the test's own configure step runs. The controller and console
 * pointers stay null until Build has run.
 */
#pragma once
// A level with just the match objects: the controller object (match controller, roster
// controller, console), the panels and labels it drives, a settings store in a fresh folder
// and a level loader that only records what was asked for.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command/UnitController.h"
#include "match/GameConsole.h"
#include "match/GameController.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls::test {

class MatchFixture {
public:
    Scene scene;
    std::filesystem::path folder;
    std::unique_ptr<SettingsStore> store;
    std::vector<int> loadedLevels;
    std::vector<std::string> errors;
    GameController* game = nullptr;
    UnitController* units = nullptr;
    GameConsole* console = nullptr;
    Text* consoleLabel = nullptr;

    MatchFixture() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/ls-match-XXXXXX";
        folder = mkdtemp(pattern);
        store = std::make_unique<SettingsStore>((folder / "settings.db").string());
        scene.SetStore(store.get());
        // This lambda and the level loader's capture `this`. That holds because the fixture cannot
        // change address: the unique_ptr member rules out a copy, and the declared destructor
        // suppresses the implicit move.
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        scene.SetLevelLoader([this](Scene&, int index) { loadedLevels.push_back(index); }, 3);
    }
    ~MatchFixture() {
        store.reset();
        // The error_code overload reports a failed removal here; an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    GameObject* Panel(const std::string& name, bool active = true) {
        GameObject* o = scene.CreateObject(name);
        o->SetActive(active);
        return o;
    }
    Text* Label(const std::string& name) { return scene.CreateObject(name)->AddComponent<Text>(); }

    // Builds the controller object; `configure` fills level data before the creation hooks run.
    template <class F>
    void Build(F&& configure) {
        Scene::Construction scope(scene);
        GameObject* root = scene.CreateObject("GameController");
        game = root->AddComponent<GameController>();
        units = root->AddComponent<UnitController>();
        console = root->AddComponent<GameConsole>();
        consoleLabel = Label("ConsoleText");
        console->consoleText = consoleLabel;
        units->gameConsole = console;
        units->enablePlacementUI = true;
        game->UI_Menu = Panel("UI_Menu", false);
        game->UI_Game = Panel("UI_Game");
        game->StartPanel = Panel("StartPanel", false);
        game->StartButton = Panel("StartButton");
        game->UnitPanel = Panel("UnitPanel");
        game->GameInfoPanel = Panel("GameInfoPanel");
        game->EndPanel = Panel("EndPanel", false);
        game->WinPanel = Panel("WinPanel", false);
        game->LoosePanel = Panel("LoosePanel", false);
        game->TextTimeLeft = Label("TextTimeLeft");
        game->TextHumanSaveGoal = Label("TextHumanSaveGoal");
        game->TextHumanSaved = Label("TextHumanSaved");
        game->TextZombiesKilled = Label("TextZombiesKilled");
        game->TextHumanKilled = Label("TextHumanKilled");
        game->StatisticHumanSaveGoal = Label("StatisticHumanSaveGoal");
        game->StatisticHumanSaved = Label("StatisticHumanSaved");
        game->StatisticZombiesKilled = Label("StatisticZombiesKilled");
        game->StatisticHumanKilled = Label("StatisticHumanKilled");
        game->StatisticScore = Label("StatisticScore");
        // Runs last, so it sees every pointer already wired and can replace any of them before the
        // scope closes at the end of this function.
        configure(*this);
    }
    void Build() {
        Build([](MatchFixture&) {});
    }

    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    bool Shown(const ObjectRef& panel) const { return panel.get() && panel->activeSelf(); }
    // A missing key reads as -1, so a test cannot tell it from a stored -1.
    int32_t Stored(const std::string& key) const { return store->HasKey(key) ? store->GetInt(key) : -1; }
};

}  // namespace ls::test
