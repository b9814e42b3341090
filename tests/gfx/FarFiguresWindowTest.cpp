// Far figures in the window: a crowd twenty times larger costs not one draw call more on any
// quality level, and Low and Medium draw the far ones as pictures, on the shipped data, without
// an error line. Skipped without a window or xvfb-run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/GameProcess.h"

namespace {

using ls::test::RunGameCommand;

struct BenchLine {
    bool found = false;
    int drawCalls = -1, drawCallsMin = -1, drawCallsMax = -1;
    long long instances = -1, impostors = -1;
};

BenchLine Parse(const std::string& output) {
    BenchLine b;
    const size_t at = output.find("draw calls ");
    if (at == std::string::npos) return b;
    b.found = std::sscanf(output.c_str() + at, "draw calls %d (%d..%d)  instances %lld  impostors %lld", &b.drawCalls, &b.drawCallsMin,
                          &b.drawCallsMax, &b.instances, &b.impostors) == 5;
    return b;
}

class FarFiguresWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
        if (RunGameCommand(std::string(LS_BINARY) + " --help").output.find("Window only:") == std::string::npos)
            GTEST_SKIP() << "this build has no window";
    }
    static ls::test::GameRun Run(const std::string& flags) {
        // The display's libraries keep a few allocations to the end; the sanitizers' leak check
        // is the other tests' business.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
        const std::string command = env + "xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(LS_BINARY) + " " + flags;
        return ls::test::RunWindowedCommand(command);
    }
};

TEST_F(FarFiguresWindow, DrawCallsStayTheSameFromAThousandFiguresToTwentyThousand) {
    struct Case {
        int quality;
        bool pictures;  // any far figure drawn as a picture
    };
    // High draws every figure in full, through the same batches as the near figures here. Every
    // run has the same seed: another city shows other materials, and so other batches.
    for (const Case c : {Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        BenchLine lines[2];
        const int counts[2] = {1000, 20000};
        for (int i = 0; i < 2; ++i) {
            const ls::test::GameRun run =
                Run("--bench-figures " + std::to_string(counts[i]) + " --quality " + std::to_string(c.quality) + " --seed 3 --frames 34 --size 480x270");
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
            lines[i] = Parse(run.output);
            ASSERT_TRUE(lines[i].found) << run.output;
            EXPECT_EQ(lines[i].drawCallsMin, lines[i].drawCallsMax) << run.output;
            EXPECT_EQ(lines[i].impostors > 0, c.pictures) << run.output;
        }
        EXPECT_EQ(lines[0].drawCalls, lines[1].drawCalls);
        // The larger crowd is really drawn (and so are its far figures, as pictures on Low).
        EXPECT_GT(lines[1].instances, lines[0].instances * 2);
        if (c.pictures) {
            EXPECT_GT(lines[1].impostors, lines[0].impostors * 2);
        }
    }
}

TEST_F(FarFiguresWindow, TheFirstLevelRunsOnLowWithoutAnError) {
    const std::string png = ls::test::ProcessTempPath("ls-far-", "level1-low.png");
    const std::string db = ls::test::ProcessTempPath("ls-far-", "level1-low.db");
    const ls::test::GameRun run =
        Run("--level 1 --seed 3 --quality 0 --frames 120 --size 640x360 --settings " + db + " --screenshot " + png);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("impostor"), std::string::npos) << run.output;  // no shader log
    FILE* f = std::fopen(png.c_str(), "rb");
    EXPECT_NE(f, nullptr) << "no screenshot";
    if (f) std::fclose(f);
    std::remove(png.c_str());
    std::remove(db.c_str());
}

}  // namespace
