/*
 * Sends each log line to one process-wide sink, or to the standard streams when none is set. The
 * sink runs under the lock, so lines from several threads reach it one at a time. LogCapture swaps
 * in its own sink and puts the previous one back on destruction, so nested captures must end in
 * reverse order.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace fps {

namespace {
// A function-local static is built on first use, so it is ready whatever the order of static
// initialization.
std::function<void(const LogLine&)>& Sink() {
    static std::function<void(const LogLine&)> sink;
    return sink;
}
bool g_quiet = false;
// The ad SDK's thread logs too; lines must not interleave or race the sink.
std::recursive_mutex g_logMutex;

void DefaultSink(const LogLine& line) {
    // Quiet mode affects only this sink; a capture still receives Info lines.
    if (g_quiet && line.level == LogLevel::Info) return;
    std::FILE* out = line.level == LogLevel::Info ? stdout : stderr;
    const char* prefix = line.level == LogLevel::Error     ? "error: "
                         : line.level == LogLevel::Warning ? "warning: "
                                                           : "";
    std::fprintf(out, "%s%s\n", prefix, line.text.c_str());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    // The mutex is recursive, so a sink may itself log on the same thread without deadlocking.
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    if (Sink())
        Sink()(line);
    else
        DefaultSink(line);
}

void Log::SetSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    Sink() = std::move(sink);
}
void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

LogCapture::LogCapture() {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    previous_ = Sink();
    Sink() = [this](const LogLine& l) { lines_.push_back(l); };
}
LogCapture::~LogCapture() {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    Sink() = std::move(previous_);
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        out.push_back(l.text);
    return out;
}
std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}
bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}
// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace fps
