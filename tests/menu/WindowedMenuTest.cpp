// The settings panel and the loading screen in the real window, under a virtual display: the
// window takes the size and fullscreen chosen in the panel at once and opens with them at the
// next start (unless the command line says otherwise), and starting a level shows the loading
// screen while the city is built. Skipped when the build has no window or there is no xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "common/GameProcess.h"
#include "runtime/platform/PlayerSettings.h"
#include "runtime/store/SettingsStore.h"

namespace ls::test {
namespace {

namespace fs = std::filesystem;

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::string output;
};

class WindowedMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run (scripts/setup.sh --tests)";
        if (RunGameCommand(std::string(LS_BINARY) + " --help").output.find("Window only:") == std::string::npos)
            GTEST_SKIP() << "this build has no window";
        dir_ = ProcessTempPath("ls_menu_window_", "");
        fs::create_directories(dir_);
        // An English store made by the menu itself.
        settings_ = dir_ + "/settings.db";
        RunGameCommand(std::string(LS_BINARY) + " --headless --level 0 --frames 1 --settings " + settings_);
        SettingsStore store(settings_);
        store.SetInt("GameLanguage", 2);
        store.Save();
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // The menu in a window on a 1920 x 1080 screen, the script's taps, the last frame.
    Shot Run(const std::string& name, int frames, const std::string& script, const std::string& flags = "", int level = 0) {
        const std::string png = dir_ + "/" + name + ".png", scriptPath = dir_ + "/" + name + ".script";
        std::ofstream(scriptPath) << script;
        // The GL driver's own allocations at exit are not ours to check (see tests/gfx/LookTest.cpp).
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string command = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' xvfb-run -a -s '-screen 0 1920x1080x24' " +
                                    LS_BINARY + " --level " + std::to_string(level) + " --seed 3 --frames " + std::to_string(frames) + " --settings " + settings_ +
                                    " --screenshot " + png + " --script " + scriptPath + flags;
        GameRun run = RunWindowedCommand(command);
        Shot s;
        s.output = run.output;
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        int channels = 0;
        if (unsigned char* data = stbi_load(png.c_str(), &s.width, &s.height, &channels, 4)) {
            s.rgba.assign(data, data + static_cast<size_t>(s.width) * s.height * 4);
            stbi_image_free(data);
        }
        return s;
    }
    int32_t Stored(const char* key) const { return SettingsStore(settings_).GetInt(key, -1); }

    std::string dir_, settings_;
};

TEST_F(WindowedMenu, WindowFollowsThePanelAndReopensAsLeft) {
    // The window-size list opens below its header: 1280, 1600, 1920, 2560 wide, 44 pixels a row.
    Shot picked = Run("pick", 60, "0.3 click ButtonSettings\n0.6 click DropdownWindowSize\n0.8 tap 1680 557\n");
    EXPECT_EQ(picked.width, 1600) << picked.output;
    EXPECT_EQ(picked.height, 900);
    EXPECT_EQ(Stored(PlayerSettings::kWindowWidth), 1600);
    EXPECT_EQ(Stored(PlayerSettings::kWindowHeight), 900);

    Shot again = Run("again", 5, "");
    EXPECT_EQ(again.width, 1600) << "the next start opens the window as it was left";
    Shot told = Run("told", 5, "", " --size 1024x576");
    EXPECT_EQ(told.width, 1024) << "--size wins for the run";
    EXPECT_EQ(Stored(PlayerSettings::kWindowWidth), 1600) << "and does not replace what the player chose";

    Shot full = Run("full", 60, "0.3 click ButtonSettings\n0.6 click ToggleFullscreen\n");
    EXPECT_EQ(full.width, 1920) << full.output;
    EXPECT_EQ(full.height, 1080);
    EXPECT_EQ(Stored(PlayerSettings::kFullscreen), 1);
    EXPECT_EQ(Run("fullAgain", 5, "").width, 1920);
}

TEST_F(WindowedMenu, StartingALevelShowsTheLoadingScreen) {
    // From the menu: the start button's release at 0.3 s loads level 1 at the end of that frame;
    // the run ends right after it, so the last picture drawn is the loading screen from inside
    // the build. From the command line: the window opens before the first level is built, so a
    // run of no frames ends on the loading screen too.
    const struct {
        const char* how;
        Shot shot;
    } starts[] = {{"from the menu", Run("loading", 20, "0.3 click ButtonStart\n")},
                  {"--level 1", Run("direct", 0, "", "", 1)}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        const Shot& s = start.shot;
        ASSERT_EQ(s.width, 1280) << s.output;
        auto amber = [&](size_t i) {
            const int r = s.rgba[i], g = s.rgba[i + 1], b = s.rgba[i + 2];
            return r > 230 && g > 190 && g < 230 && b < 110;  // the title's and the bar's colour
        };
        size_t background = 0, title = 0;
        for (size_t i = 0; i + 3 < s.rgba.size(); i += 4) {
            const int r = s.rgba[i], g = s.rgba[i + 1], b = s.rgba[i + 2];
            if (std::abs(r - 0x0b) < 8 && std::abs(g - 0x15) < 8 && std::abs(b - 0x26) < 8) ++background;
            if (amber(i) && i / 4 / static_cast<size_t>(s.width) < static_cast<size_t>(s.height) / 2) ++title;
        }
        const size_t pixels = s.rgba.size() / 4;
        EXPECT_GT(background, pixels * 6 / 10) << "the loading screen's night blue fills the window";
        EXPECT_GT(title, pixels / 1000) << "the game's name above the bar";
        // How far the bar has filled depends on how far the build got when the picture was taken,
        // so only its start is looked at: the track is 900 x 30 canvas pixels, 60 below the
        // middle, on a 1920-wide canvas.
        const float k = static_cast<float>(s.width) / 1920.0f;
        const int row = s.height / 2 + static_cast<int>(60.0f * k);
        const int left = s.width / 2 - static_cast<int>(450.0f * k);
        int filled = 0;
        for (int x = left + 2; x < left + 12; ++x) filled += amber((static_cast<size_t>(row) * s.width + x) * 4) ? 1 : 0;
        EXPECT_GE(filled, 8) << "the bar has begun to fill";
    }
}

}  // namespace
}  // namespace ls::test
