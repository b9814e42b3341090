// The windowed frame benchmark out of the box: it runs on the shipped data, the level it builds
// has what the city's civilians and generator ask for (no error lines), and its temporary data
// folder is gone afterwards, however the run ends; two runs build the same city, so their figures
// compare. Skipped without a window or xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"

namespace {

using ls::test::RunGameCommand;

// The bench folders in `dir`.
size_t BenchFolders(const std::filesystem::path& dir) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("last-streets-bench-", 0) == 0) ++n;
    return n;
}

TEST(BenchFigures, RunsCleanlyAndLeavesNoFolderBehind) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    if (RunGameCommand(std::string(LS_BINARY) + " --help").output.find("Window only:") == std::string::npos)
        GTEST_SKIP() << "this build has no window";
    // A temporary folder of the test's own: other benchmark runs on the machine (the tests run side
    // by side) make and remove theirs meanwhile.
    const std::filesystem::path tmp = ls::test::ProcessTempPath("ls_bench_figures_", "tmp");
    std::filesystem::create_directories(tmp);
    // The display's libraries (dbus, the GL driver) keep a few allocations to the end of the
    // process; under the sanitizers only the game's own leaks are this test's business.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string env = "TMPDIR='" + tmp.string() + "' ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    // The generated map of each run, as its dump shows it.
    nlohmann::json maps[2];
    ls::test::GameRun run;
    for (nlohmann::json& map : maps) {
        const std::string dump = (tmp / "dump.json").string();
        run = ls::test::RunWindowedCommand(env + "xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(LS_BINARY) +
                                           " --bench-figures 40 --frames 36 --size 480x270 --dump " + dump);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("bench: figures 40"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
        std::ifstream in(dump);
        const nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
        for (const auto& o : d["objects"])
            for (const auto& c : o["components"])
                if (c["class"] == "GameMapGenerator") map = c["map"];
        std::filesystem::remove(dump);
    }
    ASSERT_TRUE(maps[0].is_object());
    EXPECT_EQ(maps[0], maps[1]) << "without --seed both runs build the same city";
    // A run that cannot start removes its folder as well.
    const ls::test::GameRun bad =
        RunGameCommand("TMPDIR='" + tmp.string() + "' " + std::string(LS_BINARY) + " --bench-figures 5 --dump /nonexistent-folder/d.json");
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(BenchFolders(tmp), 0u) << run.output << bad.output;
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
}

}  // namespace
