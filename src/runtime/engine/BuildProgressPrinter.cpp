/*
 * Turns progress calls into console lines: a fraction of 0 restarts the clock, and later calls
 * print once the delay has passed and a new tenth is reached.
 */
#include "runtime/engine/BuildProgressPrinter.h"

#include <cmath>

namespace ls {

BuildProgressPrinter::BuildProgressPrinter(double afterSeconds, std::FILE* out, Clock clock)
    : after_(afterSeconds), out_(out), clock_(std::move(clock)) {}

double BuildProgressPrinter::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BuildProgressPrinter::operator()(const std::string& what, float fraction) {
    const double now = clock_();
    if (fraction <= 0.0f) {
        start_ = now;
        lastTenth_ = -1;
        printed_ = false;
        // Without a delay the start goes on and prints 0%, as tenth 0 is above -1.
        if (after_ > 0.0) return;
    }
    const bool end = fraction >= 1.0f;
    // The end is printed only after the lines before it; a quick build says nothing at all.
    if (end ? !printed_ && now - start_ < after_ : now - start_ < after_) return;
    // 0.47 gives tenth 4 and prints 40%; 0.49 after it is the same tenth and is skipped.
    const int tenth = static_cast<int>(std::floor(fraction * 10.0f));
    if (!end && tenth <= lastTenth_) return;
    lastTenth_ = tenth;
    printed_ = true;
    std::fprintf(out_, "laststreets: building %s ... %d%%\n", what.c_str(), end ? 100 : tenth * 10);
    std::fflush(out_);
}

}  // namespace ls
