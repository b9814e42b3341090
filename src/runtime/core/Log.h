#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ls {

enum class LogLevel { Info, Warning, Error };

// The runtime's log. Lines go to stderr (warnings and errors) unless a sink is set; tests set
// a sink to see what the game reported.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void Info(const std::string& line) { Write(LogLevel::Info, line); }
    void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
    void Error(const std::string& line) { Write(LogLevel::Error, line); }
    void Write(LogLevel level, const std::string& line);

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    void SetEcho(bool echoInfo) { echoInfo_ = echoInfo; }
    int errorCount() const { return errors_; }

private:
    Sink sink_;
    bool echoInfo_ = false;
    int errors_ = 0;
};

}  // namespace ls
