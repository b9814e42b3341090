/*
 * Plays the match one script event at a time: a call to Think either lets the last move settle,
 * looks at the screen and asks the strategy for moves, or turns the front of the queue into an
 * event. A new look waits until the queue is empty, so the strategy decides only after its earlier
 * moves have gone out and settled. Notes of the moves sent gather in done_ until Report prints and
 * clears them.
 */
#include "autoplay/AutoPlayer.h"

#include <cstdio>

#include "runtime/scene/Scene.h"

namespace ls {

std::unique_ptr<AutoPlayer> AutoPlayer::Create(const std::string& strategy, bool report, std::string& error) {
    std::unique_ptr<AutoStrategy> s = AutoStrategy::Create(strategy);
    if (!s) {
        error = "--autoplay takes a strategy (" + AutoStrategy::Names() + "), not \"" + strategy + "\"";
        return nullptr;
    }
    return std::make_unique<AutoPlayer>(std::move(s), report);
}

bool AutoPlayer::Think(Scene& scene, double runTime, std::vector<ScriptEvent>& out, std::string&) {
    // With kSettleFrames at 3, three calls after a move only count down, so queued moves go out on
    // every fourth call.
    if (settle_ > 0) {
        --settle_;
        return true;
    }
    // The tiny tolerance keeps a run time that rounding left just under nextLook_ from putting the
    // look off by a frame.
    if (moves_.empty() && runTime + 1e-9 >= nextLook_) {
        nextLook_ = runTime + kLookInterval;
        view_.Look(scene);
        std::vector<PlayerAction> decided;
        strategy_->Decide(view_, runTime, decided);
        moves_.insert(moves_.end(), decided.begin(), decided.end());
        // over_ lets the closing line through once and stops the periodic ones after it.
        if (view_.endShown() && !over_) {
            over_ = true;
            Report(runTime, true);
        } else if (report_ && !over_ && runTime + 1e-9 >= nextReport_) {
            Report(runTime, false);
        }
    }
    if (moves_.empty()) return true;
    const PlayerAction move = moves_.front();
    moves_.pop_front();
    ScriptEvent e;
    if (move.kind == PlayerAction::Kind::Click) {
        e.verb = ScriptEvent::Verb::Click;
        e.text = move.widget;
    } else if (move.kind == PlayerAction::Kind::Tap) {
        e.verb = ScriptEvent::Verb::Tap;
        e.point = move.canvas;
    } else {
        e.verb = ScriptEvent::Verb::Scroll;
        e.amount = move.amount;
    }
    out.push_back(e);
    if (!move.note.empty()) done_ += (done_.empty() ? "" : "; ") + move.note;
    settle_ = kSettleFrames;
    return true;
}

void AutoPlayer::Report(double runTime, bool over) {
    if (!report_) return;
    nextReport_ = runTime + kReportInterval;
    if (over) {
        std::printf("autoplay %s %6.1f s: match over, %s: saved %d of %d, zombies killed %d, civilians killed %d%s%s\n",
                    strategy_->name().c_str(), runTime, view_.won() ? "won" : "lost", view_.saved(), view_.goal(),
                    view_.zombiesKilled(), view_.civiliansKilled(), done_.empty() ? "" : "; ", done_.c_str());
    } else {
        std::printf("autoplay %s %6.1f s: time left %.0f, saved %d of %d, zombies killed %d, civilians killed %d, "
                    "in view %zu civilians and %zu zombies%s%s\n",
                    strategy_->name().c_str(), runTime, static_cast<double>(view_.timeLeft()), view_.saved(),
                    view_.goal(), view_.zombiesKilled(), view_.civiliansKilled(), view_.civilians().size(),
                    view_.zombies().size(), done_.empty() ? "" : "; ", done_.c_str());
    }
    // Flushed so that a redirected log shows the line while the run goes on.
    std::fflush(stdout);
    done_.clear();
}

}  // namespace ls
