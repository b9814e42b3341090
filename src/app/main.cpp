// Last Streets: one binary for players (a window), tests and tools (headless).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#if LS_HAVE_WINDOW
#include "runtime/platform/sdl/SdlPlatform.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ls::CommandLine options;
    std::string error;
    if (!ls::CommandLine::Parse(args, options, error)) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("Last Streets %s\n%s", LS_VERSION, ls::CommandLine::Usage().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("Last Streets %s\n", LS_VERSION);
        return 0;
    }

    ls::Engine engine(options);
    if (!engine.Start(error)) {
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
    // A run of a given number of frames is a look check: fixed steps make it repeat exactly,
    // and nobody is waiting for the monitor.
    if (options.frames >= 0) {
        window.fixedDeltaTime = options.dt;
        window.vsync = false;
    }
    ls::SdlPlatform platform(window);
    if (!platform.Open(engine.scene(), error)) {
        std::fprintf(stderr, "laststreets: %s\n", error.c_str());
        return 1;
    }
    return engine.Run(platform);
#else
    std::fprintf(stderr, "laststreets: this build has no window; run with --headless (see --help)\n");
    return 1;
#endif
}
