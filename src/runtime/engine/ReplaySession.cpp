/*
 * Decides for each frame whether the input is recorded, replaced by a replay file's, or replaced
 * by that of the match just played. Prepare picks between a recorder and a player, and SceneReady
 * loads a replay file's starting state into the scene. After that Frame runs before the game's
 * frame and AfterFrame behind it, where watching starts and stops. playback_ and watching_ steer
 * all of this, and recording pauses while either is set.
 */
#include "runtime/engine/ReplaySession.h"

#include <cstdlib>

#include "runtime/engine/Fingerprint.h"
#include "runtime/engine/ReplayDesk.h"
#include "runtime/engine/ReplayPlayer.h"
#include "runtime/engine/ReplayRecorder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

namespace fs = std::filesystem;

ReplaySession::ReplaySession() = default;

ReplaySession::~ReplaySession() {
    // The store's file lies in ownFolder_, so the store is closed before the folder is removed.
    ownStore_.reset();
    std::error_code ec;
    if (!ownFolder_.empty()) fs::remove_all(ownFolder_, ec);
}

// The options are changed only after the file has loaded and both fingerprints match. From then on
// the run uses the replay's level, quality, ads and a settings path in the temporary folder.
bool ReplaySession::Prepare(CommandLine& options, const fs::path& dataFolder, std::string& error) {
    const std::string build = Fingerprint::Build();
    const std::string data = Fingerprint::Data(dataFolder);
    if (options.replayPath.empty()) {
        const std::string storePath = options.settingsPath.empty() ? SettingsStore::DefaultPath() : options.settingsPath;
        const fs::path folder = fs::path(storePath).parent_path() / "replays";
        recorder_ = std::make_unique<ReplayRecorder>(folder.string(), build, data, options.quality, options.ads);
        return true;
    }
    Replay replay;
    if (!Replay::Load(options.replayPath, replay, error)) return false;
    if (replay.build != build)
        return error = options.replayPath + ": was recorded by another build of the game (" + replay.build.substr(0, 12) +
                       ", this is " + build.substr(0, 12) + "), which this one cannot reproduce exactly",
               false;
    if (replay.data != data)
        return error = options.replayPath + ": was recorded with other game data (" + replay.data + ", these are " + data +
                       "), which this build cannot reproduce exactly",
               false;
    playback_ = true;
    if (!MakeOwnFolder(error)) return false;
    options.settingsPath = (ownFolder_ / "settings.db").string();
    options.level = replay.level;
    options.quality = replay.quality;
    options.ads = replay.ads;
    // The recorded length is the upper limit. For a 600-frame replay, -1 or 1000 becomes 600,
    // while 100 stays and ends the run early.
    if (options.frames < 0 || options.frames > replay.frames) options.frames = replay.frames;
    // The player takes a copy, so this has to come before the move into pending_, which SceneReady
    // reads later.
    player_ = std::make_unique<ReplayPlayer>(replay);
    pending_ = std::move(replay);
    return true;
}

// Makes the folder once and reuses it, so watching several matches in one run shares it.
// ownFolder_ is set only on success, which keeps the destructor from removing anything else.
bool ReplaySession::MakeOwnFolder(std::string& error) {
    if (ownFolder_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "last-streets-replay-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data())) return error = "replays: cannot make a temporary folder in " + fs::temp_directory_path().string(), false;
        ownFolder_ = pattern;
    }
    return true;
}

void ReplaySession::SceneReady(Scene& scene, SettingsStore& store) {
    if (!playback_) return;
    // What the match started with, on a store of its own: the level reads it as the player's.
    store.DeleteAll();
    for (const auto& [key, value] : pending_.store) store.SetInt(key, value);
    scene.random().SetState(pending_.random);
}

void ReplaySession::LevelLoading(Scene& scene, int level, int64_t nextFrame) {
    // Loading the level for watching must not begin a new recording of the replayed match.
    if (recorder_ && !watching_) recorder_->LevelLoading(scene, level, nextFrame);
}

void ReplaySession::Frame(Scene& scene, int64_t frame, float& dt, bool scriptCalled) {
    ReplayDesk& desk = ReplayDesk::Of(scene);
    if (playback_) {
        player_->Apply(scene, frame, dt);
        return;
    }
    if (watching_) {
        // The viewer's Escape ends the watching; nothing else of theirs reaches the match.
        if (scene.input().GetKeyDown(Key::Escape)) playFrame_ = player_->replay().frames;
        else player_->Apply(scene, playFrame_++, dt);
        return;
    }
    if (!recorder_) return;
    if (scriptCalled) recorder_->Spoil();
    recorder_->Frame(scene, frame, dt);
    desk.SetRecording(recorder_->recording());
}

bool ReplaySession::AfterFrame(Scene& scene, SettingsStore& playerStore, int64_t frame) {
    ReplayDesk& desk = ReplayDesk::Of(scene);
    // Taken before any return, so a request made during playback or watching is dropped instead of
    // firing later.
    const bool request = desk.TakeWatchRequest();
    // Asks about the next frame: with 600 frames, the run ends after frame 599.
    if (playback_) return !player_->finished(frame + 1);
    if (watching_) {
        if (player_->finished(playFrame_)) StopWatching(scene, playerStore);
        return true;
    }
    if (request && recorder_ && recorder_->recording()) StartWatching(scene);
    return true;
}

// The recording is finished first, since that sets its frame count. Store, generator state and
// watching_ are all in place before LoadLevelNow, so the level starts from the recorded values. A
// failed write is only logged and does not prevent watching.
void ReplaySession::StartWatching(Scene& scene) {
    std::string error;
    recorder_->Finish(error);
    if (!error.empty()) scene.log().Warning(error);
    const Replay& replay = recorder_->last();
    if (replay.frames <= 0) return;
    if (!MakeOwnFolder(error)) {
        scene.log().Warning(error);
        return;
    }
    std::string warning;
    ownStore_ = std::make_unique<SettingsStore>((ownFolder_ / "settings.db").string(), &warning);
    ownStore_->DeleteAll();
    for (const auto& [key, value] : replay.store) ownStore_->SetInt(key, value);
    player_ = std::make_unique<ReplayPlayer>(replay);
    playFrame_ = 0;
    watching_ = true;
    ReplayDesk::Of(scene).SetWatching(true);
    ReplayDesk::Of(scene).SetRecording(false);
    scene.SetStore(ownStore_.get());
    scene.random().SetState(replay.random);
    scene.LoadLevelNow(replay.level);
}

void ReplaySession::StopWatching(Scene& scene, SettingsStore& playerStore) {
    watching_ = false;
    ReplayDesk::Of(scene).SetWatching(false);
    // The scene holds a plain pointer to ownStore_, so it gets the player's store back before
    // ownStore_ is destroyed below.
    scene.SetStore(&playerStore);
    // Back to the main menu: the match watched is over, and so was the one it repeated.
    scene.LoadLevelNow(0);
    ownStore_.reset();
    player_.reset();
}

std::string ReplaySession::Finish() {
    std::string error;
    // While watching there is nothing left to write, because StartWatching has already finished
    // the match.
    if (recorder_ && !watching_) recorder_->Finish(error);
    return error;
}

std::string ReplaySession::lastFile() const { return recorder_ ? recorder_->lastFile() : std::string(); }

}  // namespace ls
