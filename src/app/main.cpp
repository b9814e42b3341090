// Last Streets: one binary for players (a window), tests and tools (headless).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"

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
    std::fprintf(stderr, "laststreets: this build has no window yet; run with --headless (see --help)\n");
    return 1;
}
