#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

// In rising order: a sink may show a level and all those above it.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's log: plain texts at four levels. By default lines at the shown
// level and above go to the standard output (warnings and errors to the
// standard error); debug lines (per-frame diagnostics) are hidden unless
// asked for. A capture collects every line instead, whatever is shown.
class Log {
public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; an empty function restores the default one. The
    // line a sink gets lasts for the call only: a sink copies what it keeps.
    static void SetSink(std::function<void(const LogLine&)> sink);
    // The lowest level the default sink prints (Info unless set).
    static void SetShownLevel(LogLevel level);
    static LogLevel ShownLevel();
    static bool Shown(LogLevel level) { return level >= ShownLevel(); }
    // Quiet shows warnings and errors only; not quiet shows Info and above.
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
