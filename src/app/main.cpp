// Last Streets: one binary for players (a window), tests and tools (headless).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#if LS_HAVE_WINDOW
#include "BenchWalker.h"
#include "runtime/gfx/FrameRenderer.h"
#include "runtime/platform/sdl/FrameBench.h"
#include "runtime/platform/sdl/GameIcon.h"
#include "runtime/platform/sdl/SdlPlatform.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/data/DataFolder.h"
#include "runtime/render/Camera.h"
#include "runtime/store/SettingsStore.h"
#endif

namespace {

// The frame benchmark's own flag, read before the common ones: --bench-figures N draws the level
// with N walking figures more and prints what the frames cost.
int TakeBenchFigures(std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--bench-figures") continue;
        if (i + 1 >= args.size()) {
            error = "--bench-figures takes a number of figures";
            return -2;
        }
        char* end = nullptr;
        const long n = std::strtol(args[i + 1].c_str(), &end, 10);
        if (end == args[i + 1].c_str() || *end != '\0' || n < 0 || n > 1000000) {
            error = "--bench-figures takes a number of figures (0 to 1000000), not \"" + args[i + 1] + "\"";
            return -2;
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return static_cast<int>(n);
    }
    return -1;
}

// --hide-interface: the world alone (the look test compares the picture with and without it).
bool TakeHideInterface(std::vector<std::string>& args) {
    const auto it = std::find(args.begin(), args.end(), "--hide-interface");
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

#if LS_HAVE_WINDOW
// --write-icon SIZE FILE: the game's icon as a PNG (the install's build step writes the desktop's
// icons with it). 0: not asked; -1: asked wrongly (the error says how).
int TakeWriteIcon(std::vector<std::string>& args, std::string& path, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--write-icon") continue;
        char* end = nullptr;
        const long size = i + 2 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
        if (i + 2 >= args.size() || end == args[i + 1].c_str() || *end != '\0' || size < 16 || size > 1024 ||
            args[i + 2].empty()) {
            error = "--write-icon takes a size in pixels (16 to 1024) and a PNG file to write";
            return -1;
        }
        path = args[i + 2];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        return static_cast<int>(size);
    }
    return 0;
}

// The benchmark's own level in a folder of its own beside the shipped data: the shipped world
// (sun, weather, the city generator) seen from a camera over the middle of the city. The city is
// 40 x 40 cells with no civilians or spawners of its own (the figures are the benchmark's), on
// Medium. Its settings file is the run's own, never the player's.
bool PrepareBench(ls::CommandLine& options, std::filesystem::path& folder, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path shipped = options.dataDir.empty() ? ls::DataFolder::Default(nullptr) : fs::path(options.dataDir);
    folder = fs::temp_directory_path() / ("last-streets-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(folder / "levels", ec);
    if (ec) return error = folder.string() + ": " + ec.message(), false;
    nlohmann::json index;
    {
        std::ifstream in(shipped / "levels" / "index.json");
        if (!in) return error = (shipped / "levels" / "index.json").string() + ": cannot read it", false;
        try {
            in >> index;
        } catch (const std::exception& e) {
            return error = (shipped / "levels" / "index.json").string() + ": " + e.what(), false;
        }
    }
    index["levels"] = {"levels/bench.json"};
    const nlohmann::json camera = {
        {"name", "Main Camera"},
        {"tag", "MainCamera"},
        {"position", {0, 80, -56}},
        {"rotation", {55, 0, 0}},
        {"components", {{{"class", "Camera"}, {"fieldOfView", 50}, {"farClipPlane", 500}, {"backgroundColor", "#6f8fb0"}}}}};
    // The generator puts a civilian on every street and hands the match its saving goal: both
    // want the match's controllers, as every level of the game has them.
    const nlohmann::json controllers = {
        {"name", "GameController"}, {"components", {{{"class", "GameController"}}, {{"class", "UnitController"}}}}};
    const nlohmann::json level = {
        {"name", "Frame benchmark"}, {"parts", {"levels/world-objects.json"}}, {"objects", {camera, controllers}}};
    std::ofstream(folder / "levels" / "index.json") << index.dump(1);
    std::ofstream(folder / "levels" / "bench.json") << level.dump(1);
    // Copies, not links: the loader keeps every read inside its data folder.
    const auto overwrite = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    fs::copy(shipped / "levels" / "world-objects.json", folder / "levels" / "world-objects.json", overwrite, ec);
    if (!ec) fs::copy(shipped / "templates", folder / "templates", overwrite, ec);
    // The index names the material files the level's renderers refer to.
    if (index.contains("materials") && index["materials"].is_array())
        for (const auto& m : index["materials"])
            if (!ec && m.is_string()) fs::copy(shipped / m.get<std::string>(), folder / m.get<std::string>(), overwrite, ec);
    if (ec) return error = folder.string() + ": " + ec.message(), false;
    options.dataDir = folder.string();
    options.level = 0;

    if (options.settingsPath.empty()) options.settingsPath = (folder / "settings.db").string();
    if (options.quality < 0) options.quality = 1;
    if (options.frames < 0) options.frames = 300;
    // One city for every run, so that two runs' figures compare (--seed still picks another).
    if (!options.seed) options.seed = 1;
    ls::SettingsStore store(options.settingsPath);
    store.SetInt("gen_MapSizeWidth", 40);
    store.SetInt("gen_MapSizeHeight", 40);
    store.SetInt("gen_MapRoadIterations", 24);
    store.SetInt("gen_CurentChunkSet", 0);
    store.SetInt("gen_HumansValue", 0);
    store.SetInt("gen_ZombiesValue", 0);
    store.SetInt("gen_ZombiesSpawnerCount", 0);
    store.Save();
    return true;
}

// Where the main camera looks at the ground: the crowd stands there, in view.
ls::Vec3 CameraFocus(ls::Scene& scene) {
    const ls::Camera* camera = ls::Camera::Main(scene);
    if (!camera) return ls::Vec3(0.0f);
    const ls::Vec3 p = camera->gameObject().position();
    const ls::Vec3 f = camera->gameObject().forward();
    if (f.y > -0.05f) return ls::Vec3(p.x, 0.0f, p.z);
    return p + f * (-p.y / f.y);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ls::CommandLine options;
    std::string error;
    const int benchFigures = TakeBenchFigures(args, error);
    if (benchFigures == -2) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    const bool hideInterface = TakeHideInterface(args);
#if LS_HAVE_WINDOW
    {
        std::string iconPath;
        const int iconSize = TakeWriteIcon(args, iconPath, error);
        if (iconSize != 0) {
            if (iconSize > 0 && ls::GameIcon::WritePng(iconPath, iconSize, error)) return 0;
            std::fprintf(stderr, "laststreets: %s%s\n", iconSize > 0 ? ("--write-icon " + iconPath + ": ").c_str() : "", error.c_str());
            return 2;
        }
    }
#endif
    if (!ls::CommandLine::Parse(args, options, error)) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("Last Streets %s\n%s", LS_VERSION, ls::CommandLine::Usage().c_str());
#if LS_HAVE_WINDOW
        std::printf("Window only:\n"
                    "  --bench-figures N   frame benchmark: a 40x40 city on Medium, N walking figures in view;\n"
                    "                      prints frame times and draw calls (300 frames unless --frames)\n"
                    "  --hide-interface    draw the world without the interface\n"
                    "  --write-icon SIZE FILE  write the game's icon, SIZE pixels square, as a PNG and exit\n");
#endif
        return 0;
    }
    if (options.version) {
        std::printf("Last Streets %s\n", LS_VERSION);
        return 0;
    }

#if LS_HAVE_WINDOW
    // The benchmark's folder goes however the run ends, after the engine that reads from it.
    struct RemoveAtExit {
        std::filesystem::path folder;
        ~RemoveAtExit() {
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    } benchCleanup;
    std::filesystem::path& benchFolder = benchCleanup.folder;
    if (benchFigures >= 0) {
        if (options.headless) {
            std::fprintf(stderr, "laststreets: --bench-figures measures the window; leave out --headless\n");
            return 2;
        }
        if (!PrepareBench(options, benchFolder, error)) {
            std::fprintf(stderr, "laststreets: --bench-figures: %s\n", error.c_str());
            return 2;
        }
    }
#endif
    ls::Engine engine(options);
    if (options.autoplay) {
        // Headless, it tells the match as it goes; in a window the player watches it.
        std::unique_ptr<ls::AutoPlayer> player = ls::AutoPlayer::Create(options.autoplayStrategy, options.headless, error);
        if (!player) {
            std::fprintf(stderr, "laststreets: %s\n", error.c_str());
            return 2;
        }
        engine.SetAgent(std::move(player));
    }
    // In a window the first level is built once the window is open, behind the loading screen.
    if (!(options.headless ? engine.Start(error) : engine.Prepare(error))) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    if (options.headless) {
        ls::HeadlessPlatform platform(options.dt);
        return engine.Run(platform);
    }
#if LS_HAVE_WINDOW
    ls::SdlPlatform::Options window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    // Flags given for this run win over the window the player left last time.
    window.sizeGiven = std::find(args.begin(), args.end(), "--size") != args.end();
    window.fullscreenGiven = options.fullscreen;
    window.keepOffscreen = !options.screenshotPath.empty();
    // A run of a given number of frames is a look check: fixed steps make it repeat exactly,
    // and nobody is waiting for the monitor.
    if (options.frames >= 0) {
        window.fixedDeltaTime = options.dt;
        window.vsync = false;
    }
    ls::SdlPlatform platform(window);
    if (!platform.Open(engine.scene(), error)) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    if (hideInterface) platform.renderer().SetInterfaceShown(false);
    if (!engine.LoadFirstLevel(error)) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    if (benchFigures >= 0) {
        // About 6 m^2 a figure: a dense crowd that still fills the screen.
        const float side = std::sqrt(static_cast<float>(std::max(benchFigures, 1)) * 6.0f);
        BenchWalker::Populate(engine.scene(), benchFigures, CameraFocus(engine.scene()), side);
        ls::FrameBench bench(platform, benchFigures, 30);
        return engine.Run(bench);
    }
    return engine.Run(platform);
#else
    (void)hideInterface;
    if (benchFigures >= 0) {
        std::fprintf(stderr, "laststreets: --bench-figures needs a build with the window\n");
        return 1;
    }
    std::fprintf(stderr, "laststreets: this build has no window; run with --headless (see --help)\n");
    return 1;
#endif
}
