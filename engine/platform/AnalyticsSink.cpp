/*
 * Appends analytics events to a file as JSON, one object per line, numbered so that the count
 * carries on across runs. Each write holds the mutex while it opens the file, appends one line and
 * closes it again. The first successful open also reads the end of the file, to find the next
 * number and whether the last line was left unfinished. Failures are logged, not returned to the
 * caller.
 */
#include "engine/platform/AnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Log.h"

namespace fps {

namespace {

// A write may take only part of the text, so this loops over the remainder and retries when a
// signal interrupts.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

AnalyticsSink::AnalyticsSink(std::string path) : path_(std::move(path)) {}

// Only the first failure is logged, so a full disk does not flood the log with a message per
// event.
void AnalyticsSink::Fail(const std::string& why) {
    if (!failureLogged_) Log::Error("analytics: cannot append to " + path_ + ": " + why);
    failureLogged_ = true;
}

int AnalyticsSink::OpenForAppend() {
    // A first run has no preferences folder until its first save.
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // Errors are dropped here because the open below fails and reports them.
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    // Non-blocking, so a FIFO in the file's place cannot stall the game.
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        Fail(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail("not a regular file");
        return -1;
    }
    return fd;
}

void AnalyticsSink::ReadTail(int fd) {
    // Set before reading, so a failed read is not repeated on later writes.
    tailRead_ = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) return;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t start = size > kTailBytes ? size - kTailBytes : 0;
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
        ssize_t n =
            ::pread(fd, tail.data() + got, tail.size() - got, static_cast<off_t>(start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    tail.resize(got);
    endsMidLine_ = !tail.empty() && tail.back() != '\n';
    // The last whole line with a number wins; a torn last line has none.
    std::string_view rest(tail);
    // With no newline at all, npos + 1 wraps to 0 and nothing is left to scan. A tail of
    // {"seq":7}, a newline and {"se keeps only the first line, so the next number is 8.
    if (endsMidLine_) rest = rest.substr(0, rest.find_last_of('\n') + 1);
    while (!rest.empty()) {
        rest.remove_suffix(1);  // its newline
        const std::size_t from = rest.find_last_of('\n') + 1;
        const std::string_view line = rest.substr(from);
        rest = rest.substr(0, from);
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("seq") && j["seq"].is_number_unsigned()) {
            seq_ = j["seq"].get<std::uint64_t>() + 1;
            return;
        }
    }
}

void AnalyticsSink::Write(const std::string& name, const AnalyticsParams* params) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) return;
    const int fd = OpenForAppend();
    if (fd < 0) return;
    if (!tailRead_) ReadTail(fd);
    nlohmann::json line;
    // The number is used up even if the write fails, which leaves a gap.
    line["seq"] = seq_++;
    line["event"] = name;
    if (params) {
        nlohmann::json p = nlohmann::json::object();
        for (const auto& [key, value] : *params)
            std::visit([&](const auto& v) { p[key] = v; }, value);
        line["params"] = std::move(p);
    }
    // Invalid UTF-8 is replaced, as dump would otherwise throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    // After a torn last line, ours starts on a line of its own.
    if (endsMidLine_) text.insert(text.begin(), '\n');
    // A write that failed part way may have left a torn line.
    const bool written = WriteAll(fd, text);
    endsMidLine_ = !written;
    if (!written) Fail(std::strerror(errno));
    ::close(fd);
}

std::string AnalyticsSink::PathBesidePreferences(const std::string& preferencesPath) {
    // An empty result makes Write do nothing. "a/prefs" gives "a/analytics.jsonl", and a bare
    // "prefs" gives "./analytics.jsonl".
    if (preferencesPath.empty()) return {};
    auto slash = preferencesPath.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : preferencesPath.substr(0, slash);
    return dir + "/analytics.jsonl";
}

}  // namespace fps
