#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/scene/FramePhases.h"

namespace ls {

class Scene;

// The frame-time distribution of a run (`--frame-stats`): the engine adds each frame's wall time
// and prints the summary at the end, so anyone can measure a seeded match without a debugger.
class FrameTimes {
public:
    struct Summary {
        size_t frames = 0;
        double median = 0.0, p90 = 0.0, p99 = 0.0, worst = 0.0;  // milliseconds
        size_t overBudget = 0;  // frames slower than kBudgetMs
    };
    // A frame at sixty frames a second.
    static constexpr double kBudgetMs = 1000.0 / 60.0;

    // Room for `frames` frames, so that recording a run allocates nothing per frame.
    void Reserve(int64_t frames);
    void Add(double milliseconds) { times_.push_back(milliseconds); }
    // With the frame's phases, for the table of the slowest frames.
    void Add(double milliseconds, const FramePhases& phases) {
        times_.push_back(milliseconds);
        phases_.resize(times_.size() - 1);
        phases_.push_back(phases);
    }
    size_t size() const { return times_.size(); }

    // Nearest-rank percentiles of the frames added so far.
    Summary Summarise() const;
    // One line: "frame stats: N frames, median M ms, p90 A ms, p99 B ms, worst W ms, over 16.7 ms: K".
    static std::string Format(const Summary& s);
    // The `count` slowest frames' phases (milliseconds, the systems named from the scene's) under
    // each phase's median over the run, one frame a line; only the phases that took any time.
    // This is how a spike is found: which phase grew, and whether the frame ran two physics steps
    // or built or destroyed many objects.
    std::string FormatSlowest(const Scene& scene, size_t count) const;

private:
    std::vector<double> times_;
    std::vector<FramePhases> phases_;  // beside times_, when added with them
};

}  // namespace ls
