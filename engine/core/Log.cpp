#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace fps {

namespace {
std::function<void(const LogLine&)>& Sink() {
    static std::function<void(const LogLine&)> sink;
    return sink;
}
std::atomic<LogLevel> g_shown{LogLevel::Info};
// The ad SDK's thread logs too; lines must not interleave or race the sink.
std::recursive_mutex g_logMutex;

// The line handed to a sink is built in storage kept from line to line, one
// per nesting level (a sink may log in turn), so that a steady stream of
// lines allocates nothing: per-frame diagnostics go through here.
constexpr int kNestedLines = 4;
// Room each kept line starts with; a longer line grows it once.
constexpr std::size_t kLineRoom = 256;
// A line longer than this (a dump) is built on its own and not kept.
constexpr std::size_t kKeptLineLimit = 4096;
struct KeptLines {
    LogLine lines[kNestedLines];
    int depth = 0;
};
KeptLines& Kept() {
    static KeptLines kept;
    return kept;
}

void ToSink(LogLevel level, std::string_view text) {
    KeptLines& kept = Kept();
    if (kept.depth >= kNestedLines || text.size() > kKeptLineLimit) {
        Sink()(LogLine{level, std::string(text)});
        return;
    }
    LogLine& line = kept.lines[kept.depth++];
    if (line.text.capacity() < kLineRoom) line.text.reserve(kLineRoom);
    line.level = level;
    line.text.assign(text);
    Sink()(line);
    --kept.depth;
}

void DefaultSink(LogLevel level, std::string_view text) {
    std::FILE* out = level <= LogLevel::Info ? stdout : stderr;
    // Both streams often go to one terminal or file: keep the lines in order.
    if (out == stderr) std::fflush(stdout);
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    if (Sink()) {
        ToSink(level, text);
        return;
    }
    // A hidden line costs nothing: debug lines come every frame.
    if (Shown(level)) DefaultSink(level, text);
}

void Log::SetSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    Sink() = std::move(sink);
}
void Log::SetShownLevel(LogLevel level) {
    g_shown = level;
}
LogLevel Log::ShownLevel() {
    return g_shown;
}
void Log::SetQuiet(bool quiet) {
    g_shown = quiet ? LogLevel::Warning : LogLevel::Info;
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
