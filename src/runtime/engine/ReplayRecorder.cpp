/*
 * Turns a running match into a list of changes and saves it as one file. LevelLoading closes the
 * match before it and takes the starting state, Frame appends events numbered from firstFrame_,
 * and Finish counts the frames and hands the match to Write, which ends by pruning the folder.
 * Frame and Finish do nothing while recording_ is false, so they may be called outside a match.
 */
#include "runtime/engine/ReplayRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

namespace fs = std::filesystem;

namespace {

bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase || a[i].position != b[i].position ||
            a[i].deltaPosition != b[i].deltaPosition)
            return false;
    }
    return true;
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::string folder, std::string build, std::string data, int quality, std::string ads)
    : folder_(std::move(folder)), build_(std::move(build)), data_(std::move(data)), quality_(quality), ads_(std::move(ads)) {}

// Prune deletes by this test, so it is strict: between head and tail there must be at least one
// character, and only digits and dashes. The length check comes first because it keeps head and
// tail from overlapping and the later subtraction from wrapping. "match-.lsreplay" is refused, and
// so is a name ending in ".partial".
bool ReplayRecorder::IsReplayName(const std::string& name) {
    const std::string head = "match-", tail = ".lsreplay";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (!(name[i] >= '0' && name[i] <= '9') && name[i] != '-') return false;
    return true;
}

void ReplayRecorder::LevelLoading(Scene& scene, int level, int64_t nextFrame) {
    std::string ignored;
    Finish(ignored);
    // The main menu is no match.
    if (level < 1) return;
    recording_ = true;
    spoiled_ = false;
    replay_ = Replay{};
    replay_.build = build_;
    replay_.data = data_;
    replay_.level = level;
    replay_.random = scene.random().state();
    replay_.quality = quality_;
    replay_.ads = ads_;
    if (const SettingsStore* store = scene.store()) replay_.store = store->Entries();
    firstFrame_ = nextFrame;
    // One before the first frame, so a match left before any frame ran counts 0 frames in Finish
    // and is not written.
    lastFrame_ = nextFrame - 1;
    last_ = Input{};
    // Values that no real frame time or screen size has, so the first Frame call records both and
    // playback does not depend on the player's defaults.
    lastDt_ = -1.0f;
    lastW_ = lastH_ = -1;
}

// Frame time, screen, pointer position and touches are compared with the previous frame and
// written only on change. Presses, releases, wheel and keys belong to one frame and are written
// whenever they occur.
void ReplayRecorder::Frame(const Scene& scene, int64_t frame, float dt) {
    if (!recording_) return;
    const int64_t f = frame - firstFrame_;
    lastFrame_ = frame;
    using Kind = Replay::Event::Kind;
    auto add = [&](Kind kind) -> Replay::Event& {
        Replay::Event e;
        e.frame = f;
        e.kind = kind;
        replay_.events.push_back(std::move(e));
        return replay_.events.back();
    };
    if (dt != lastDt_) add(Kind::Dt).amount = lastDt_ = dt;
    if (scene.screenWidth() != lastW_ || scene.screenHeight() != lastH_) {
        lastW_ = scene.screenWidth();
        lastH_ = scene.screenHeight();
        add(Kind::Screen).point = Vec2(static_cast<float>(lastW_), static_cast<float>(lastH_));
    }
    const Input& in = scene.input();
    if (in.touchSupported() != last_.touchSupported()) add(Kind::TouchSupport).flag = in.touchSupported();
    const Vec2 at = in.mousePosition();
    const bool down = in.GetMouseButtonDown(), up = in.GetMouseButtonUp();
    // A press or release carries its own position, so a separate move is needed only without one.
    if (!down && !up && at != last_.mousePosition()) add(Kind::Move).point = at;
    // A release and a new press in one frame leave the button held: the release came first.
    if (up && down && in.GetMouseButton()) add(Kind::Up).point = at;
    if (down) add(Kind::Down).point = at;
    // The remaining releases: a plain one, or a press and release within one frame that leaves the
    // button free, where up must follow down. Playback applies events in list order, so swapping
    // them would leave the button held.
    if (up && !(down && in.GetMouseButton())) add(Kind::Up).point = at;
    if (in.scrollWheel() != 0.0f) add(Kind::Scroll).amount = in.scrollWheel();
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (in.GetKeyDown(static_cast<Key>(k))) add(Kind::Key).key = static_cast<Key>(k);
    // What the next frame starts from, untouched by anyone: the carried state.
    Input carried = in;
    // ReplayPlayer makes the same BeginFrame call before applying a frame's events. Comparing with
    // the input after it means comparing with what playback will hold at that moment.
    carried.BeginFrame();
    if (!SameTouches(in.touches(), last_.touches())) add(Kind::Touches).touches = in.touches();
    last_ = carried;
}

bool ReplayRecorder::Finish(std::string& error) {
    if (!recording_) return true;
    // Cleared before writing, so a second Finish returns true without writing the match again,
    // even if the first write failed.
    recording_ = false;
    // Both ends count: first frame 100 and last frame 159 give 60 frames. A spoiled or empty match
    // is dropped and still reported as success.
    replay_.frames = lastFrame_ - firstFrame_ + 1;
    if (spoiled_ || replay_.frames <= 0) return true;
    return Write(error);
}

bool ReplayRecorder::Write(std::string& error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return error = "replays: cannot make the folder " + folder_ + ": " + ec.message(), false;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // UTC keeps the names in time order across time zone and daylight saving changes.
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char name[96];
    // Fixed widths with leading zeros make name order equal time order, which Prune relies on.
    // Process id and sequence keep apart matches saved in the same millisecond: id 4321 and its
    // first match at 42 ms end in "-042-0000004321-0001.lsreplay".
    std::snprintf(name, sizeof name, "match-%04d%02d%02d-%02d%02d%02d-%03d-%010d-%04d.lsreplay", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis, static_cast<int>(::getpid()),
                  ++sequence_ % 10000);
    const fs::path file = fs::path(folder_) / name;
    const fs::path partial = fs::path(folder_) / (std::string(name) + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << replay_.Write();
        // Closing flushes the buffer, so a write error that shows up only then, such as a full
        // disk, is still caught by the check below.
        out.close();
        if (!out) {
            fs::remove(partial, ec);
            return error = "replays: cannot write " + file.string(), false;
        }
    }
    // Whole or not at all: a reader never sees half a match.
    fs::rename(partial, file, ec);
    if (ec) {
        fs::remove(partial, ec);
        return error = "replays: cannot write " + file.string() + ": " + ec.message(), false;
    }
    lastFile_ = file.string();
    Prune();
    return true;
}

void ReplayRecorder::Prune() const {
    std::error_code ec;
    std::vector<std::string> ours;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        // symlink_status does not follow links, so a link with a matching name is neither counted
        // nor removed.
        if (IsReplayName(name) && fs::is_regular_file(fs::symlink_status(it->path(), sec))) ours.push_back(name);
    }
    if (ours.size() <= static_cast<size_t>(kKeep)) return;
    std::sort(ours.begin(), ours.end());
    // Another run may prune the same folder at the same time: a file already gone is fine.
    for (size_t i = 0; i + kKeep < ours.size(); ++i) fs::remove(fs::path(folder_) / ours[i], ec);
}

}  // namespace ls
