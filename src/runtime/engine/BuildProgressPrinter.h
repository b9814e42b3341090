#pragma once
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace ls {

// The headless runner's view of a level build: nothing while the build is quick, and once it
// has taken longer than `afterSeconds`, a line at every tenth ("laststreets: building level 1
// ... 40%") and at the end, so a long run shows it is working instead of freezing silently.
class BuildProgressPrinter {
public:
    using Clock = std::function<double()>;  // seconds, from any origin

    explicit BuildProgressPrinter(double afterSeconds, std::FILE* out = stderr, Clock clock = SteadySeconds);

    // Fits BuildProgress::Listener.
    void operator()(const std::string& what, float fraction);

    static double SteadySeconds();

private:
    double after_;
    std::FILE* out_;
    Clock clock_;
    double start_ = 0.0;
    int lastTenth_ = -1;  // last tenth printed in this build
    bool printed_ = false;
};

}  // namespace ls
