#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's log: plain texts at three levels. By default lines go to the
// standard output (warnings and errors to the standard error); a capture
// collects them instead, for tests.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; an empty function restores the default one.
    static void SetSink(std::function<void(const LogLine&)> sink);
    static void SetQuiet(bool quiet);
};

// Collects every log line while alive and restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    std::function<void(const LogLine&)> previous_;
};

}  // namespace fps
