// Settings store costs: a save after a menu action rewrites many keys; level start-up and the
// interface read keys often. The store file goes to a fresh folder under $TMPDIR (or /tmp);
// point TMPDIR at the disk you care about.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/store/SettingsStore.h"

namespace {

constexpr int kKeys = 100;

// Returns the new folder's path, or an empty string on failure, which each benchmark checks before
// it opens a store. mkdtemp overwrites the six X characters in place, so it needs the writable
// buffer from data().
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ls-store-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

// The error_code overload reports a failed removal through ec instead of throwing, and the result
// is dropped: cleanup must not end the run.
void RemoveDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("unit_UnitEnable" + std::to_string(i));
    return keys;
}

void BM_Save100ChangedKeys(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::vector<std::string> keys = Keys();
    {
        // The inner block destroys the store before RemoveDir deletes the folder that holds its
        // file.
        ls::SettingsStore store(dir + "/settings.db");
        int32_t generation = 0;
        for (auto _ : state) {
            // A new number each round gives all 100 keys a value that differs from the last saved
            // one: 1 in the first round, 2 in the second. With a constant, later rounds would have
            // no changed values to save.
            ++generation;
            for (const std::string& key : keys) store.SetInt(key, generation);
            if (!store.Save()) {
                // Leaves the loop rather than the function, so the folder is still removed below.
                state.SkipWithError(store.lastError().c_str());
                break;
            }
        }
    }
    RemoveDir(dir);
    // Counts keys, not saves: 10 iterations report 1,000 items.
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Save100ChangedKeys);

void BM_SaveOneChangedKey(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        ls::SettingsStore store(dir + "/settings.db");
        // Fills and saves the store before timing, so the loop measures one changed key beside 100
        // unchanged ones.
        for (const std::string& key : Keys()) store.SetInt(key, 1);
        store.Save();
        int32_t generation = 0;
        for (auto _ : state) {
            // This key is not among Keys(), so the first round adds it and later rounds change its
            // value.
            store.SetInt("GameQuality", ++generation);
            if (!store.Save()) {
                state.SkipWithError(store.lastError().c_str());
                break;
            }
        }
    }
    RemoveDir(dir);
}
BENCHMARK(BM_SaveOneChangedKey);

// Opening reads the whole table: the cost paid once when the game starts.
void BM_Open100Keys(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string path = dir + "/settings.db";
    {
        ls::SettingsStore store(path);
        for (const std::string& key : Keys()) store.SetInt(key, 1);
        // Saved and closed before the timed loop, which opens the same path again.
        store.Save();
    }
    for (auto _ : state) {
        // The store lives for one iteration, so its destruction is timed along with the opening
        // and one read.
        ls::SettingsStore store(path);
        benchmark::DoNotOptimize(store.GetInt("unit_UnitEnable0"));
    }
    RemoveDir(dir);
}
BENCHMARK(BM_Open100Keys);

void BM_GetIntHotKey(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        ls::SettingsStore store(dir + "/settings.db");
        for (const std::string& key : Keys()) store.SetInt(key, 1);
        const std::string key = "gen_MapSizeWidth";
        store.SetInt(key, 42);
        // The key string is built outside the loop, so constructing it adds nothing to the
        // measured read.
        for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key, 7));
    }
    RemoveDir(dir);
}
BENCHMARK(BM_GetIntHotKey);

void BM_HasKeyHotKey(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        ls::SettingsStore store(dir + "/settings.db");
        for (const std::string& key : Keys()) store.SetInt(key, 1);
        const std::string key = "gen_MapSizeWidth";
        store.SetInt(key, 42);
        for (auto _ : state) benchmark::DoNotOptimize(store.HasKey(key));
    }
    RemoveDir(dir);
}
BENCHMARK(BM_HasKeyHotKey);

}  // namespace

BENCHMARK_MAIN();
