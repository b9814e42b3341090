/*
 * Collects frame times and turns them into a one-line summary or a table of the slowest frames.
 * Summarise works on a sorted copy of the times, and Format prints what it returns. FormatSlowest
 * needs the phases as well: it builds a list of columns, drops those that stayed near zero, and
 * prints a median row above the slowest frames. times_ and phases_ are matched by index, so
 * neither may be reordered.
 */
#include "runtime/engine/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include <cxxabi.h>

#include "runtime/scene/Scene.h"

namespace ls {

void FrameTimes::Reserve(int64_t frames) {
    // A run of unknown length (a window until closed) grows as it goes; an hour at 60 is plenty.
    if (frames <= 0) return;
    // At most 216000 entries are set aside; a longer run is still recorded, with the vectors
    // growing past that.
    const size_t n = static_cast<size_t>(std::min<int64_t>(frames, int64_t{60} * 60 * 60));
    times_.reserve(n);
    phases_.reserve(n);
}

namespace {

// Takes a copy because nth_element reorders it. With an even count the upper of the two middle
// values is returned: 3 for {1, 2, 3, 4}.
double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::string SystemName(const SceneSystem& s) {
    int status = 0;
    // The demangled name is allocated with malloc and belongs to the caller, hence the free below,
    // which also accepts the null left by a failed call.
    char* name = abi::__cxa_demangle(typeid(s).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(s).name();
    std::free(name);
    if (out.rfind("ls::", 0) == 0) out = out.substr(4);
    return out;
}

}  // namespace

std::string FrameTimes::FormatSlowest(const Scene& scene, size_t count) const {
    // Frames past the last one added with phases have nothing to show and are left out.
    const size_t n = std::min(times_.size(), phases_.size());
    if (n == 0) return {};
    struct Column {
        std::string name;
        std::function<double(const FramePhases&)> get;
    };
    std::vector<Column> all{{"steps", [](const FramePhases& p) { return p.physicsSteps; }},
                            {"starts", [](const FramePhases& p) { return p.startsMs; }},
                            {"fixedUpdate", [](const FramePhases& p) { return p.fixedUpdateMs; }}};
    const size_t systems = std::min(scene.systemCount(), FramePhases::kMaxSystems);
    // When the scene has more systems than there are slots, the last slot is labelled "others"
    // instead of with one system's name.
    auto systemName = [&](size_t i) {
        return i + 1 == FramePhases::kMaxSystems && scene.systemCount() > systems ? std::string("others") : SystemName(scene.systemAt(i));
    };
    for (size_t i = 0; i < systems; ++i)
        all.push_back({systemName(i) + ".step", [i](const FramePhases& p) { return p.systemStepMs[i]; }});
    all.push_back({"update", [](const FramePhases& p) { return p.updateMs; }});
    all.push_back({"routines", [](const FramePhases& p) { return p.routinesMs; }});
    for (size_t i = 0; i < systems; ++i)
        all.push_back({systemName(i) + ".late", [i](const FramePhases& p) { return p.systemLateMs[i]; }});
    all.push_back({"create", [](const FramePhases& p) { return p.createMs; }});
    all.push_back({"created", [](const FramePhases& p) { return p.objectsCreated; }});
    all.push_back({"destroy", [](const FramePhases& p) { return p.destroyMs; }});
    all.push_back({"destroyed", [](const FramePhases& p) { return p.objectsDestroyed; }});
    std::vector<Column> shown;
    for (Column& c : all) {
        double most = 0.0;
        for (size_t i = 0; i < n; ++i) most = std::max(most, c.get(phases_[i]));
        // One frame reaching 0.05 is enough to keep a column. The counts pass the same test, so a
        // single created object shows "created".
        if (most >= 0.05) shown.push_back(std::move(c));
    }
    // Sorts indices instead of the times, so that each time can still be matched with its phases.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times_[a] > times_[b]; });

    std::string out;
    char cell[64];
    auto put = [&](const char* text, size_t width) {
        std::snprintf(cell, sizeof cell, " %*s", static_cast<int>(width), text);
        out += cell;
    };
    auto putNumber = [&](double v, size_t width) {
        std::snprintf(cell, sizeof cell, " %*.2f", static_cast<int>(width), v);
        out += cell;
    };
    // Headings and numbers share this width: 7 for "steps", 11 for "fixedUpdate".
    auto width = [](const Column& c) { return std::max<size_t>(7, c.name.size()); };
    out += "slowest frames (ms)";
    put("frame", 7);
    for (const Column& c : shown) put(c.name.c_str(), width(c));
    out += "\nmedian             ";
    putNumber(MedianOf(std::vector<double>(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(n))), 7);
    for (const Column& c : shown) {
        // Each column has its own median, so the row as a whole need not match a real frame.
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = c.get(phases_[i]);
        putNumber(MedianOf(std::move(v)), width(c));
    }
    out += "\n";
    for (size_t k = 0; k < std::min(count, n); ++k) {
        const size_t i = order[k];
        // Frames are numbered from 1 here. "frame " and the 13-wide number fill the same 19
        // characters as the heading.
        std::snprintf(cell, sizeof cell, "frame %-13zu", i + 1);
        out += cell;
        putNumber(times_[i], 7);
        for (const Column& c : shown) putNumber(c.get(phases_[i]), width(c));
        out += "\n";
    }
    return out;
}

FrameTimes::Summary FrameTimes::Summarise() const {
    Summary s;
    s.frames = times_.size();
    if (times_.empty()) return s;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // The smallest time that at least the share q of the frames do not exceed.
    auto rank = [&](double q) {
        // For 250 frames and q = 0.99, 247.5 rounds up to 248, which is index 247. The clamp keeps
        // the index inside the vector.
        const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
        return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
    };
    s.median = rank(0.5);
    s.p90 = rank(0.9);
    s.p99 = rank(0.99);
    s.worst = sorted.back();
    // upper_bound skips times equal to the budget, so only frames strictly slower are counted.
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
