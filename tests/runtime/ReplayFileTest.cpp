// Replay files as outside input (every damage is one line naming the file and the line, never a
// crash), the recorder's frame-by-frame record and its rotation of the last twenty matches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/engine/Replay.h"
#include "runtime/engine/ReplayPlayer.h"
#include "runtime/engine/ReplayRecorder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using ls::Replay;

// The damage table further down edits the text of this sample by searching for fragments such as
// "frames 10", "store 2", "events 9" and "9 move", so a change to a count, a name or the last
// frame here has to be carried over there.
Replay Sample() {
    Replay r;
    r.build = "0123abcd";
    r.data = "feedbeef";
    r.level = 1;
    r.random = {0x1234567890abcdefull, 42};
    r.quality = 2;
    r.frames = 10;
    // The keys are in byte order, capitals first: "GameLanguage" comes before "gen_MapSizeWidth".
    // The reader insists on that order.
    r.store = {{"GameLanguage", 2}, {"gen_MapSizeWidth", -7}};
    using Kind = Replay::Event::Kind;
    // Callers fill the returned event within the same statement, so no reference is held while the
    // next emplace_back may move the elements.
    auto add = [&](int64_t frame, Kind kind) -> Replay::Event& {
        r.events.emplace_back();
        r.events.back().frame = frame;
        r.events.back().kind = kind;
        return r.events.back();
    };
    // In the text this float becomes 0.0166666675, nine significant digits, which is enough to
    // restore a 32-bit float exactly.
    add(0, Kind::Dt).amount = 1.0f / 60.0f;
    add(0, Kind::Screen).point = {1280, 720};
    // 100.25 has an exact binary form and 0.1 has none, so the pair covers both kinds of
    // coordinate.
    add(1, Kind::Down).point = {100.25f, 0.1f};
    add(2, Kind::Up).point = {100.25f, 0.1f};
    add(3, Kind::Scroll).amount = -0.3f;
    add(3, Kind::Key).key = ls::Key::F11;
    add(4, Kind::TouchSupport).flag = true;
    ls::Touch t;
    t.fingerId = 3;
    t.phase = ls::TouchPhase::Moved;
    t.position = {5.5f, 6.0f};
    // Small enough to turn into zero if it were printed with six fixed decimals.
    t.deltaPosition = {-1.0f, 1e-7f};
    add(5, Kind::Touches).touches = {t};
    // Frame 9 is the last of the ten frames, numbered from 0, so an event one frame later would
    // fall outside the match.
    add(9, Kind::Move).point = {3.0f, 4.0f};
    return r;
}

TEST(ReplayFile, WritesAndReadsBackEveryEventExactly) {
    const Replay a = Sample();
    Replay b;
    std::string error;
    ASSERT_TRUE(Replay::Parse("x.lsreplay", a.Write(), b, error)) << error;
    // Comparing the rewritten text covers every field that Write puts out, without listing them.
    // The checks below look at the values themselves, since a field that Write left out would not
    // show up here.
    EXPECT_EQ(b.Write(), a.Write());
    // The value needs more than the 53 bits a double holds, so a detour through floating point
    // would change it.
    EXPECT_EQ(b.random.a, a.random.a);
    EXPECT_EQ(b.store, a.store);
    ASSERT_EQ(b.events.size(), a.events.size());
    EXPECT_EQ(b.events[0].amount, 1.0f / 60.0f);  // floats come back to the bit
    // Event 7, counting from 0, is the Touches event of the sample.
    EXPECT_EQ(b.events[7].touches[0].deltaPosition.y, 1e-7f);
}

TEST(ReplayFile, DamagedOrForeignFilesAreOneLineNamingTheFile) {
    const std::string good = Sample().Write();
    // Changes the first match only. If the fragment is gone from the sample, the expectation
    // reports it and the text comes back unchanged, because std::string::replace throws when given
    // npos as a position.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string says;
    };
    // Each row breaks one rule. With "store 3" the line "events 9" is taken for a setting, and
    // "events" sorts before "gen_MapSizeWidth". 2147483648 is one more than a signed 32-bit
    // integer holds. "0 move" follows an event of frame 5, and "10 move" lies past frames 0 to 9.
    // "touches 2" calls for twelve values where the line has six. "held F11" stands at frame 3,
    // though held lines belong to frame 0.
    const Case cases[] = {
        {"SQLite format 3\0\0\0", "x.lsreplay: is not a replay of this game"},
        {"", "x.lsreplay: is not a replay of this game"},
        {replace("replay 1\n", "replay 7\n"), "is a replay in another format (7)"},
        {good.substr(0, good.size() / 2), "x.lsreplay: damaged replay (line"},
        {replace("level 1", "level -1"), "(line 4: expected a level index)"},
        {replace("frames 10", "frames 99999999999999999999"), "expected the number of frames"},
        // The event count line is read as a third setting, out of order.
        {replace("store 2", "store 3"), "damaged replay (line 12: expected the settings keys in sorted order"},
        {replace("store 2", "store 100001"), "at most 100000"},
        {replace("GameLanguage 2", "../etc/passwd 2"), "a settings key of letters"},
        {replace("GameLanguage 2", "zz 2"), "sorted order"},
        {replace("GameLanguage 2", "GameLanguage 2147483648"), "expected a stored setting"},
        {replace("events 9", "events 900000000"), "expected the number of events"},
        {replace("9 move", "0 move"), "never before the one above"},
        {replace("9 move", "10 move"), "within the match"},
        {replace("dt 0.0166666675", "dt 0"), "dt SECONDS"},
        {replace("dt 0.0166666675", "dt nan"), "dt SECONDS"},
        {replace("screen 1280 720", "screen 1280 0"), "screen WIDTH HEIGHT"},
        {replace("down 100.25", "down inf"), "down X Y"},
        {replace("touches 1", "touches 2"), "six values per touch"},
        {replace("key F11", "key F13"), "key NAME"},
        {replace("key F11", "keyup"), "keyup NAME"},
        {replace("key F11", "held F11"), "held only in frame 0"},
        {replace("end\n", ""), "\"end\" after the events"},
        {good + "more\n", "nothing after \"end\""},
        {replace("build 0123abcd", "build /tmp/x"), "the build's fingerprint"},
    };
    for (const Case& c : cases) {
        Replay r;
        // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(Replay::Parse("x.lsreplay", c.text, r, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(ReplayFile, LoadRefusesFoldersAndOversizedFiles) {
    // The process id keeps test processes that run side by side out of each other's folders.
    const fs::path folder = fs::path(testing::TempDir()) / ("ls_replayfile_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Replay r;
    std::string error;
    EXPECT_FALSE(Replay::Load(folder.string(), r, error));
    EXPECT_NE(error.find("is a folder, not a replay"), std::string::npos) << error;
    const fs::path big = folder / "big.lsreplay";
    {
        // The inner scope closes the stream, so the whole file is on disk before Load looks at it.
        std::ofstream out(big, std::ios::binary);
        const std::string piece(1 << 20, 'x');
        // The <= writes one piece more than the limit has whole MiB: a limit of N MiB gets N + 1
        // pieces, which is too large even if the limit is not a whole number of MiB.
        for (size_t i = 0; i <= (Replay::kMaxBytes >> 20); ++i) out << piece;
    }
    EXPECT_FALSE(Replay::Load(big.string(), r, error));
    // The contents are no replay either, so this message shows that the size is judged before the
    // text.
    EXPECT_NE(error.find("too large for a replay"), std::string::npos) << error;
    EXPECT_FALSE(Replay::Load((folder / "missing").string(), r, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    fs::remove_all(folder);
}

// What the recorder writes is what the player puts back: the input of every frame, however
// the platform filled it (both edges in one frame, a press held across frames, touches).
TEST(ReplayRecorder, RecordedInputComesBackFrameByFrame) {
    const fs::path folder = fs::path(testing::TempDir()) / ("ls_recorder_io_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left. The folder is not made
    // again here, so the recorder has to create it.
    fs::remove_all(folder);
    ls::Scene scene;
    ls::ReplayRecorder recorder(folder.string(), "ab", "cd", -1, "");
    // Held from the menu when the level loads: the left arrow (pans the view) and the button.
    scene.input().PressKey(ls::Key::Left);
    scene.input().PressMouse();
    // Ends the frame in which the key and the button went down, so the recorder meets them as
    // already held, without a press in frame 0.
    scene.input().BeginFrame();
    recorder.LevelLoading(scene, 1, 0);
    std::vector<ls::Input> seen;
    // The order matters: the input is filled, recorded and copied before BeginFrame, which drops
    // the presses and releases of the frame. A copy taken after it would have no edges left to
    // compare.
    auto frame = [&](int64_t f, auto fill) {
        fill(scene.input());
        recorder.Frame(scene, f, 0.02f);
        seen.push_back(scene.input());
        scene.input().BeginFrame();
    };
    frame(0, [](ls::Input& in) { in.SetMousePosition({10, 20}); in.SetMouseInside(true); });
    // The button held since the menu goes up and down again within this frame, so both edges and
    // the held state have to survive together.
    frame(1, [](ls::Input& in) {
        in.SetMousePosition({11, 20});
        in.ReleaseMouse();
        in.ReleaseKey(ls::Key::Left);
        in.PressMouse();
    });
    frame(2, [](ls::Input& in) { in.SetMousePosition({30, 20}); });  // held, dragged
    frame(3, [](ls::Input& in) { in.ReleaseMouse(); in.PressMouse(); });  // up and down again
    // Escape is not released again, so it has to stay held through frame 8 in the replay too.
    frame(4, [](ls::Input& in) { in.ReleaseMouse(); in.AddScroll(0.2f); in.PressKey(ls::Key::Escape); });
    frame(5, [](ls::Input& in) { in.PressMouse(); in.ReleaseMouse(); });  // a click within one frame
    frame(6, [](ls::Input& in) {
        ls::Touch t;
        t.fingerId = 1;
        t.position = {5, 5};
        in.SetTouchSupported(true);
        in.UpdateTouch(t);
        in.PressKey(ls::Key::W);
    });
    frame(7, [](ls::Input&) {});  // the touch stands still, W stays held
    // The touch goes from x 5 to x 9 with no deltaPosition given, so whatever UpdateTouch leaves
    // in the input is what the replay has to reproduce.
    frame(8, [](ls::Input& in) {
        ls::Touch t;
        t.fingerId = 1;
        t.phase = ls::TouchPhase::Ended;
        t.position = {9, 5};
        in.UpdateTouch(t);
        in.ReleaseKey(ls::Key::W);
        in.PressKey(ls::Key::Q);  // tapped within the frame
        in.ReleaseKey(ls::Key::Q);
        in.SetMouseInside(false);
    });
    std::string error;
    ASSERT_TRUE(recorder.Finish(error)) << error;
    EXPECT_EQ(recorder.last().frames, 9);

    ls::Replay back;
    std::ifstream in(recorder.lastFile(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ls::Replay::Parse(recorder.lastFile(), text, back, error)) << error;
    ls::ReplayPlayer player(back);
    // A new scene has nothing pressed, so the arrow key and button held in frame 0 can only come
    // from the file.
    ls::Scene replayed;
    for (int64_t f = 0; f < 9; ++f) {
        float dt = 0.0f;
        // No BeginFrame is called on this scene, so clearing the edges of the frame before is left
        // to Apply. dt starts at zero each time round, so Apply has to set it for every frame.
        player.Apply(replayed, f, dt);
        const ls::Input& a = seen[static_cast<size_t>(f)];
        const ls::Input& b = replayed.input();
        EXPECT_EQ(dt, 0.02f);
        EXPECT_EQ(a.mousePosition(), b.mousePosition()) << "frame " << f;
        EXPECT_EQ(a.GetMouseButtonDown(), b.GetMouseButtonDown()) << "frame " << f;
        EXPECT_EQ(a.GetMouseButton(), b.GetMouseButton()) << "frame " << f;
        EXPECT_EQ(a.GetMouseButtonUp(), b.GetMouseButtonUp()) << "frame " << f;
        EXPECT_EQ(a.scrollWheel(), b.scrollWheel()) << "frame " << f;
        for (int k = 0; k < static_cast<int>(ls::Key::Count); ++k) {
            EXPECT_EQ(a.GetKeyDown(static_cast<ls::Key>(k)), b.GetKeyDown(static_cast<ls::Key>(k))) << "frame " << f << " key " << k;
            EXPECT_EQ(a.GetKey(static_cast<ls::Key>(k)), b.GetKey(static_cast<ls::Key>(k))) << "frame " << f << " key " << k;
        }
        EXPECT_EQ(a.mouseInside(), b.mouseInside()) << "frame " << f;
        EXPECT_EQ(a.touchSupported(), b.touchSupported()) << "frame " << f;
        // An assertion that stops the test, because the loop below reads the touches of both
        // inputs by index.
        ASSERT_EQ(a.touchCount(), b.touchCount()) << "frame " << f;
        for (int t = 0; t < a.touchCount(); ++t) {
            EXPECT_EQ(a.GetTouch(t).phase, b.GetTouch(t).phase) << "frame " << f;
            EXPECT_EQ(a.GetTouch(t).position, b.GetTouch(t).position) << "frame " << f;
            EXPECT_EQ(a.GetTouch(t).deltaPosition, b.GetTouch(t).deltaPosition) << "frame " << f;
        }
    }
    fs::remove_all(folder);
}

TEST(ReplayRecorder, KeepsTheLastTwentyMatchesAndOnlyItsOwnFiles) {
    const fs::path folder = fs::path(testing::TempDir()) / ("ls_recorder_keep_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Not ours: a file of the player's, and a link with our kind of name pointing at one.
    std::ofstream(folder / "notes.txt") << "mine";
    std::ofstream(folder / "target.txt") << "linked";
    // The zeros sort before the name of a real match, so a cleanup that counted this link would
    // take it for the oldest replay and drop it first.
    fs::create_symlink(folder / "target.txt", folder / "match-00000000-000000-000-0000000000-0000.lsreplay");

    ls::Scene scene;
    ls::ReplayRecorder recorder(folder.string(), "ab", "cd", -1, "");
    std::vector<std::string> written;
    std::string error;
    for (int match = 0; match < 25; ++match) {
        recorder.LevelLoading(scene, 1, match * 10);  // ends the match before, writes it
        // Frame numbers run on across matches: the first has 0 to 2, the second 10 to 12, the last
        // 240 to 242.
        for (int f = 0; f < 3; ++f) recorder.Frame(scene, match * 10 + f, 0.02f);
        ASSERT_TRUE(recorder.Finish(error)) << error;
        written.push_back(fs::path(recorder.lastFile()).filename().string());
    }
    // A level load into the menu ends a match and records nothing more.
    recorder.LevelLoading(scene, 0, 300);
    recorder.Frame(scene, 300, 0.02f);
    // Finish succeeds with no match under way, and the comparison below shows that no further file
    // came of it.
    ASSERT_TRUE(recorder.Finish(error));

    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(folder))
        if (fs::is_regular_file(fs::symlink_status(e.path())) && ls::ReplayRecorder::IsReplayName(e.path().filename().string()))
            kept.push_back(e.path().filename().string());
    // A directory is listed in no fixed order. The expected list stays in the order of writing, so
    // names have to sort by age even for matches written in quick succession.
    std::sort(kept.begin(), kept.end());
    // Of the 25 names, those at index 5 to 24.
    const std::vector<std::string> newest(written.end() - 20, written.end());
    EXPECT_EQ(kept, newest);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "target.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "match-00000000-000000-000-0000000000-0000.lsreplay"));
    // A name that merely begins like a replay, or has a path separator inside, does not count as
    // one.
    EXPECT_FALSE(ls::ReplayRecorder::IsReplayName("match-1.lsreplay.partial"));
    EXPECT_FALSE(ls::ReplayRecorder::IsReplayName("match-../x.lsreplay"));
    fs::remove_all(folder);
}

}  // namespace
