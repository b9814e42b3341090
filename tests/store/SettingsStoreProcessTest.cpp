// The store across processes: what one process saved, the next one reads, and a process killed
// in the middle of saving leaves a file that opens cleanly with one complete set of values.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "TempDir.h"
#include "runtime/store/SettingsStore.h"

using ls::SettingsStore;
using ls::test::TempDir;

namespace {

constexpr int kKeys = 100;

std::string Key(int i) { return "gen_Key" + std::to_string(i); }

// In the child: write generation after generation, telling the parent each one Save committed.
[[noreturn]] void WriteGenerations(const std::string& path, int32_t after, int reportFd) {
    SettingsStore store(path);
    for (int32_t generation = after + 1;; ++generation) {
        for (int i = 0; i < kKeys; ++i) store.SetInt(Key(i), generation);
        if (!store.Save()) std::_Exit(3);
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) std::_Exit(4);
    }
}

}  // namespace

TEST(SettingsStoreProcess, ValuesSavedByAnotherProcessAreRead) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        {
            SettingsStore store(path);
            store.SetInt("TotalGamePlayed", 12);
            store.SetInt("GameLanguage", 2);
            if (!store.Save()) std::_Exit(1);
        }
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    std::string warning;
    SettingsStore store(path, &warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(store.GetInt("TotalGamePlayed"), 12);
    EXPECT_EQ(store.GetInt("GameLanguage"), 2);
}

TEST(SettingsStoreProcess, KilledWhileSavingLeavesOldOrNewValues) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        SettingsStore store(path);
        for (int i = 0; i < kKeys; ++i) store.SetInt(Key(i), 0);
        ASSERT_TRUE(store.Save());
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayMicros(0, 40000);

    int32_t current = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            WriteGenerations(path, current, fds[1]);
        }
        close(fds[1]);
        const long micros = delayMicros(random);
        const timespec delay{0, micros * 1000};
        nanosleep(&delay, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own: " << status;

        int32_t committed = current;  // the last generation whose Save returned true
        int32_t reported = 0;
        while (read(fds[0], &reported, sizeof reported) == sizeof reported) committed = reported;
        close(fds[0]);

        std::string warning;
        SettingsStore store(path, &warning);
        ASSERT_EQ(warning, "");
        ASSERT_TRUE(store.HasKey(Key(0)));
        const int32_t found = store.GetInt(Key(0));
        for (int i = 1; i < kKeys; ++i) {
            ASSERT_TRUE(store.HasKey(Key(i))) << Key(i);
            ASSERT_EQ(store.GetInt(Key(i)), found) << Key(i) << ": a save was cut in half";
        }
        // A save that reported success is in the file; the one in flight may or may not be.
        ASSERT_TRUE(found == committed || found == committed + 1)
            << "found generation " << found << ", last committed " << committed;
        current = found;
    }
    EXPECT_GT(current, 0) << "no child ever got to save; the kills came too early to test anything";
}
