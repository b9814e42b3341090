#include "runtime/engine/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ls {

void FrameTimes::Reserve(int64_t frames) {
    // A run of unknown length (a window until closed) grows as it goes; an hour at 60 is plenty.
    if (frames > 0) times_.reserve(static_cast<size_t>(std::min<int64_t>(frames, int64_t{60} * 60 * 60)));
}

FrameTimes::Summary FrameTimes::Summarise() const {
    Summary s;
    s.frames = times_.size();
    if (times_.empty()) return s;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // The smallest time that at least the share q of the frames do not exceed.
    auto rank = [&](double q) {
        const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
        return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
    };
    s.median = rank(0.5);
    s.p90 = rank(0.9);
    s.p99 = rank(0.99);
    s.worst = sorted.back();
    s.overBudget = static_cast<size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), kBudgetMs));
    return s;
}

std::string FrameTimes::Format(const Summary& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "frame stats: %zu frames, median %.2f ms, p90 %.2f ms, p99 %.2f ms, worst %.2f ms, over %.1f ms: %zu",
                  s.frames, s.median, s.p90, s.p99, s.worst, kBudgetMs, s.overBudget);
    return line;
}

}  // namespace ls
