#pragma once
// Runs the game binary as a player or a script would, for the tests that check a whole run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace ls::test {

struct GameRun {
    int status = -1;     // the exit status; -1 when the game did not exit normally or never started
    std::string output;  // stdout and stderr together
};

// `command` is a shell command line that runs the game (environment settings may come first).
inline GameRun RunGameCommand(const std::string& command) {
    GameRun r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The same for a command that starts the game under xvfb-run -a: two runs starting at once may
// pick the same free display number, and the one that loses tries again.
inline GameRun RunWindowedCommand(const std::string& command) {
    GameRun run = RunGameCommand(command);
    for (int attempt = 0; attempt < 3 && run.status != 0 && run.output.find("Xvfb failed to start") != std::string::npos; ++attempt)
        run = RunGameCommand(command);
    return run;
}

// A temporary file name of this process's own, as CTest runs tests side by side.
inline std::string ProcessTempPath(const std::string& prefix, const std::string& name) {
    return testing::TempDir() + prefix + std::to_string(::getpid()) + "_" + name;
}

}  // namespace ls::test
