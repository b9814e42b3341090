#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ls {

// Everything the one binary can be told; the same options serve players, tests and tools.
struct CommandLine {
    static constexpr double kMinDt = 1e-4;
    bool help = false;
    bool version = false;
    bool headless = false;
    int level = 0;
    std::optional<uint64_t> seed;
    std::string settingsPath;  // empty: the user's data folder
    std::string dataDir;       // empty: the data that ships with the binary
    bool fullscreen = false;
    int quality = -1;          // -1: as stored
    float dt = 1.0f / 60.0f;
    int64_t frames = -1;
    double seconds = -1.0;
    std::string scriptPath;
    std::string dumpPath;
    std::string screenshotPath;
    std::string audioWavPath;
    std::string ads;           // advertising provider: "" (none), "house"
    // Replays and the autoplay player.
    bool autoplay = false;
    std::string autoplayStrategy;  // the strategy's name; checked by the game, which knows them
    std::string replayPath;
    bool dtGiven = false;          // --dt was given (a replay brings its own)
    int width = 1280;
    int height = 720;

    // False with one line in `error` for a bad flag or value.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static std::string Usage();
};

}  // namespace ls
