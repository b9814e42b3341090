#include <gtest/gtest.h>

#include "MatchFixture.h"

namespace ls::test {
namespace {

// Console timing: each case adds lines at given times (seconds after level load) and checks the
// label at given times. Frames are 0.1 s; a line is added before the frame that ends at its time.
struct Step {
    double at;
    const char* line;      // added at `at`, or nullptr
    const char* expected;  // label after the frame ending at `at`, or nullptr
};
struct TimingCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(GameConsole, TimingCases) {
    const TimingCase cases[] = {
        {"three lines in the window go together, 4 s after the first",
         {{0.5, nullptr, ""}, {4.5, "a", "a\n"}, {5.0, "b", "a\nb\n"}, {6.0, "c", "a\nb\nc\n"}, {8.4, nullptr, "a\nb\nc\n"},
          {8.7, nullptr, ""}}},
        {"the countdown started at load is not restarted by a line within it",
         {{3.9, "early", "early\n"}, {4.2, nullptr, ""}}},
        {"a repeated line is dropped even after a wipe",
         {{5.0, "error - unit is not ready", "error - unit is not ready\n"}, {10.0, nullptr, ""},
          {15.0, "error - unit is not ready", ""}}},
        {"a different line in between re-arms the repeat",
         {{5.0, "x", "x\n"}, {5.5, "y", "x\ny\n"}, {6.0, "x", "x\ny\nx\n"}}},
    };
    for (const TimingCase& c : cases) {
        MatchFixture f;
        f.Build();
        double now = 0.0;
        for (const Step& s : c.steps) {
            while (now + 0.1 < s.at + 1e-6) {
                f.Frame(0.1f);
                now += 0.1;
            }
            if (s.line) f.console->AddMessage(s.line);
            f.Frame(0.1f);
            now += 0.1;
            if (s.expected) {
                EXPECT_EQ(f.consoleLabel->text, s.expected) << c.name << " at " << s.at;
            }
        }
    }
}

TEST(GameConsole, LinesStayWhilePausedAndGoOnceResumed) {
    MatchFixture f;
    f.Build();
    f.Frames(50, 0.1f);  // the load countdown has run out
    f.scene.SetTimeScale(0.0f);
    f.console->AddMessage("paused line");
    f.Frames(100, 0.1f);
    EXPECT_EQ(f.consoleLabel->text, "paused line\n");
    f.scene.SetTimeScale(1.0f);
    f.Frames(42, 0.1f);
    EXPECT_EQ(f.consoleLabel->text, "");
    EXPECT_EQ(f.console->lastMessage, "paused line");
}

}  // namespace
}  // namespace ls::test
