// How the levels play: N seeded headless matches per level and autoplay strategy, in parallel
// processes of the game itself, and per pair the win rate, the score's median and spread and the
// civilians saved against the goal. The level data is tuned with this table.
//
//   balance_bench [--seeds N] [--jobs J] [--levels 1,2,3] [--strategies none,sensible]
//                 [--first-seed S] [--game PATH] [--data DIR] [--extra "ARGS"] [--matches]
//
// Defaults: 50 seeds from 1, 6 matches at a time, every playable level, every strategy (none,
// sensible, evacuate, defend), the game built beside this program. A match that does not end in
// its time, or whose run fails, is reported and counted as lost.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Parse fills this once at the start; after that the worker threads only read it. The empty `game`
// and `data` mean "not given" and are resolved at the end of Parse, so later code can rely on both
// being set.
struct Options {
    int seeds = 50;
    int firstSeed = 1;
    int jobs = 6;
    std::vector<int> levels;  // empty: every playable level
    std::vector<std::string> strategies = {"none", "sensible", "evacuate", "defend"};
    std::string game;
    std::string data;
    std::string extra;
    bool listMatches = false;  // a line per match too, to pick seeds for tests
};

// One run, in two stages: main sets level, strategy and seed, then Play fills in the rest from the
// dump. The defaults describe a loss, so a run that leaves no result still counts as one.
struct Match {
    int level = 0;
    std::string strategy;
    int seed = 0;
    // Filled by the run.
    bool ran = false;
    bool over = false;
    bool won = false;
    int saved = 0;
    int goal = 0;
    int score = 0;
    int killedZombies = 0;
    int killedCivilians = 0;
    // Empty when the run went well. Also set for a match that ran but did not end, so test `ran`
    // and `over` to tell the two apart.
    std::string problem;
};

// Empty items are dropped: "1,,3" gives 1 and 3, and "," gives an empty list. For --levels that
// means every playable level; for --strategies Parse refuses it.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, sep);)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Never returns, so callers need no fallback value after it. main uses it too, for an unreadable
// index or a level that does not exist.
[[noreturn]] void Usage(const std::string& why) {
    std::cerr << "balance_bench: " << why
              << "\nusage: balance_bench [--seeds N] [--first-seed S] [--jobs J] [--levels 1,2] "
                 "[--strategies none,sensible] [--game PATH] [--data DIR] [--extra \"ARGS\"] [--matches]\n";
    std::exit(2);
}

int Number(const std::string& flag, const char* text, int low, int high) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // `*end` rejects trailing text such as "12x". A number too large for long comes back from
    // strtol as its limit, which the range test then refuses.
    if (!end || *end || v < low || v > high)
        Usage(flag + " expects a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(v);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on to the value, so the loop does not take it for the next option. Call it
        // only once per option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--seeds") o.seeds = Number(a, value(), 1, 100000);
        else if (a == "--first-seed") o.firstSeed = Number(a, value(), 0, 1000000000);
        else if (a == "--jobs") o.jobs = Number(a, value(), 1, 64);
        else if (a == "--levels") {
            o.levels.clear();
            for (const std::string& l : Split(value(), ',')) o.levels.push_back(Number("--levels", l.c_str(), 1, 1000));
        } else if (a == "--strategies") o.strategies = Split(value(), ',');
        else if (a == "--game") o.game = value();
        else if (a == "--data") o.data = value();
        else if (a == "--extra") o.extra = value();
        else if (a == "--matches") o.listMatches = true;
        else Usage("unknown option " + a);
    }
    if (o.strategies.empty()) Usage("--strategies names none");
    // Two steps up from the executable, then into src: /build/bench/balance_bench finds
    // /build/src/laststreets.
    if (o.game.empty()) {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        o.game = (self.parent_path().parent_path() / "src" / "laststreets").string();
    }
    if (o.data.empty()) o.data = LS_SOURCE_DATA_DIR;
    return o;
}

// Makes one shell word of the text. A single quote cannot stand inside single quotes, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Does not throw: a missing or malformed file gives a discarded value, for which is_object() is
// false. Callers test that before looking inside.
json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// Finds the first component of that class in document order, or null. The pointer leads into
// `dump`, so the dump must outlive it.
const json* Component(const json& dump, const std::string& cls) {
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["class"] == cls) return &c;
    return nullptr;
}

// The match's time from the level data, so every run goes a little past its end.
double RoundTime(const fs::path& data, const std::string& levelFile) {
    const json level = ReadJson(data / levelFile);
    if (const json* gc = level.is_object() ? Component(level, "GameController") : nullptr)
        if (gc->contains("RoundTime")) return (*gc)["RoundTime"].get<double>();
    // Also the answer when the level file cannot be read or has no GameController.
    return 180.0;
}

void Play(const Options& o, const fs::path& work, double seconds, Match& m) {
    // Level, strategy and seed together name the run, as in 2_evacuate_17, so matches running side
    // by side do not share a dump, settings file or log.
    const std::string tag = std::to_string(m.level) + "_" + m.strategy + "_" + std::to_string(m.seed);
    const fs::path dump = work / (tag + ".json"), db = work / (tag + ".db"), log = work / (tag + ".log");
    std::ostringstream cmd;
    cmd << Quote(o.game) << " --headless --data " << Quote(o.data) << " --level " << m.level << " --seed " << m.seed
        << " --autoplay " << Quote(m.strategy) << " --seconds " << seconds << " --dump " << Quote(dump.string())
        << " --settings " << Quote(db.string()) << " " << o.extra << " > " << Quote(log.string()) << " 2>&1";
    // Blocks this worker until the game exits, so the number of workers is the number of games
    // running at once.
    const int raw = std::system(cmd.str().c_str());
    if (raw != 0) {
        std::ifstream in(log);
        // The log holds both output streams; its first line serves as the reason in the report.
        std::string first;
        std::getline(in, first);
        m.problem = "exit " + std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) + ": " + first;
        // `ran` stays false, which keeps this match out of the score and saved figures. Its files
        // stay until main removes the whole folder.
        return;
    }
    const json d = ReadJson(dump);
    const json* gc = d.is_object() ? Component(d, "GameController") : nullptr;
    if (!gc) {
        m.problem = "no GameController in the dump";
        return;
    }
    m.ran = true;
    m.over = (*gc)["GameOver"].get<bool>();
    m.saved = (*gc)["HumanSaved"];
    m.goal = (*gc)["HumanSaveGoal"];
    m.score = (*gc)["currentScore"];
    m.killedZombies = (*gc)["ZombiesKilled"];
    m.killedCivilians = (*gc)["HumanKilled"];
    // Reaching the goal is not enough: 12 saved of 10 in a match still running is no win.
    m.won = m.over && m.saved >= m.goal;
    if (!m.over) m.problem = "not over after " + std::to_string(static_cast<int>(seconds)) + " s";
    std::error_code ec;
    fs::remove(dump, ec);
    // The database may leave -wal and -shm files beside it. Errors are ignored, since these need
    // not exist.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix, ec);
    fs::remove(log, ec);
}

// Interpolates between neighbours in a sorted copy. With 50 values and q = 0.1, `at` is 4.9, so
// the result lies nine tenths of the way from v[4] to v[5]. An empty list gives 0.
double Quantile(std::vector<int> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (at - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const json index = ReadJson(fs::path(o.data) / "levels" / "index.json");
    if (!index.is_object() || !index.contains("levels")) Usage(o.data + "/levels/index.json cannot be read");
    std::vector<int> levels = o.levels;
    // Entry 0 of the index is not counted as playable, so numbering starts at 1.
    if (levels.empty())
        for (int i = 1; i < static_cast<int>(index["levels"].size()); ++i) levels.push_back(i);

    // Complete before any worker starts: the workers hold references into it, which a later
    // push_back could invalidate.
    std::vector<Match> matches;
    std::map<int, double> seconds;
    for (int level : levels) {
        if (level >= static_cast<int>(index["levels"].size())) Usage("there is no level " + std::to_string(level));
        // The autoplay player may take its time before the start; the margin covers it.
        seconds[level] = RoundTime(o.data, index["levels"][level]) + 30.0;
        for (const std::string& s : o.strategies)
            for (int seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed) {
                Match m;
                m.level = level;
                m.strategy = s;
                m.seed = seed;
                matches.push_back(m);
            }
    }

    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/ls-balance-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) Usage("cannot make a folder in /tmp");
    const fs::path work = made;

    const bool tty = ::isatty(2);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex print;
    std::vector<std::thread> workers;
    for (int j = 0; j < o.jobs; ++j)
        workers.emplace_back([&] {
            // The post-increment hands each index to exactly one worker, so no two threads write
            // the same Match and `matches` needs no lock.
            for (size_t i; (i = next++) < matches.size();) {
                Play(o, work, seconds[matches[i].level], matches[i]);
                // Counted before the lock is taken, so a higher number may be printed before a
                // lower one.
                const size_t n = ++done;
                std::lock_guard<std::mutex> lock(print);
                if (tty) std::cerr << "\r" << n << "/" << matches.size() << " matches" << std::flush;
                if (!matches[i].problem.empty())
                    std::cerr << "\nlevel " << matches[i].level << " " << matches[i].strategy << " seed "
                              << matches[i].seed << ": " << matches[i].problem << "\n";
            }
        });
    // The results may be read only after this, when no worker can still be writing.
    for (std::thread& w : workers) w.join();
    if (tty) std::cerr << "\n";
    std::error_code ec;
    fs::remove_all(work, ec);

    if (o.listMatches)
        for (const Match& m : matches)
            std::printf("level %d %s seed %d: %s, saved %d of %d, score %d%s\n", m.level, m.strategy.c_str(), m.seed,
                        m.won ? "won" : "lost", m.saved, m.goal, m.score, m.problem.empty() ? "" : (" (" + m.problem + ")").c_str());
    std::printf("%-5s %-10s %6s %8s %7s %13s %11s %6s %8s\n", "level", "strategy", "seeds", "win rate", "score",
                "score p10-p90", "saved", "goal", "failed");
    for (int level : levels)
        for (const std::string& s : o.strategies) {
            std::vector<int> scores, saved;
            int wins = 0, failed = 0, goal = 0;
            for (const Match& m : matches) {
                if (m.level != level || m.strategy != s) continue;
                // An unfinished match counts as failed, yet its score and saved civilians still
                // enter the figures below; a run without a result adds nothing to them.
                if (!m.ran || !m.over) ++failed;
                if (!m.ran) continue;
                scores.push_back(m.score);
                saved.push_back(m.saved);
                goal = m.goal;
                wins += m.won;
            }
            // The win rate divides by every seed, failed ones included: 20 wins in 50 seeds with 5
            // failures is 40%.
            const int n = o.seeds;
            char spread[32], savedText[32];
            std::snprintf(spread, sizeof spread, "%.0f-%.0f", Quantile(scores, 0.1), Quantile(scores, 0.9));
            std::snprintf(savedText, sizeof savedText, "%.0f (%.0f-%.0f)", Quantile(saved, 0.5), Quantile(saved, 0.1),
                          Quantile(saved, 0.9));
            std::printf("%-5d %-10s %6d %7.0f%% %7.0f %13s %11s %6d %8d\n", level, s.c_str(), n, 100.0 * wins / n,
                        Quantile(scores, 0.5), spread, savedText, goal, failed);
        }
    return 0;
}
