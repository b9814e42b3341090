#pragma once
#include <deque>
#include <memory>
#include <string>

#include "autoplay/AutoStrategy.h"
#include "autoplay/PlayerView.h"
#include "runtime/engine/InputAgent.h"

namespace ls {

// The autoplay player: looks at the screen a few times a second, lets its strategy decide, and
// carries the moves out one by one as taps and clicks, a few frames apart, so that the interface
// and the console have answered each before the next. With `report` on it prints the match as it
// goes: every few seconds the time, the counters and what it did since the last line.
class AutoPlayer final : public InputAgent {
public:
    // Null, with a one-line reason, for a name that is not a strategy.
    static std::unique_ptr<AutoPlayer> Create(const std::string& strategy, bool report, std::string& error);

    AutoPlayer(std::unique_ptr<AutoStrategy> strategy, bool report) : strategy_(std::move(strategy)), report_(report) {}
    bool Think(Scene& scene, double runTime, std::vector<ScriptEvent>& out, std::string& error) override;

    static constexpr double kLookInterval = 0.25;  // seconds between looks
    static constexpr int kSettleFrames = 3;        // frames after a move before the next
    static constexpr double kReportInterval = 5.0;

private:
    void Report(double runTime, bool over);

    std::unique_ptr<AutoStrategy> strategy_;
    bool report_;
    PlayerView view_;
    std::deque<PlayerAction> moves_;
    double nextLook_ = 0.0;
    int settle_ = 0;
    double nextReport_ = kReportInterval;
    std::string done_;  // what was done since the last report line
    bool over_ = false;
};

}  // namespace ls
