/*
 * Counts errors first, so the count holds either way, then hands the line to the sink or, without
 * one, prints to stderr.
 */
#include "runtime/core/Log.h"

#include <cstdio>

namespace ls {

void Log::Write(LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) ++errors_;
    if (sink_) {
        sink_(level, line);
        return;
    }
    if (level == LogLevel::Info && !echoInfo_) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

}  // namespace ls
