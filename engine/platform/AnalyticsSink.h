#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/platform/AdSdk.h"

namespace fps {

// Appends analytics events to a local file, one JSON object per line:
// {"event": "level_up", "params": {"score": "12"}, "seq": 3}; "params" is
// left out when the event has none. Strings stay strings and numbers stay
// numbers. The folder is made when missing. "seq" is unique in the file: a
// run goes on from the last line's number (read from the file's tail only),
// so lines of several runs count up as one sequence. A path that cannot be
// written (or is not a regular file) is logged once and events are dropped;
// the game goes on.
class AnalyticsSink {
public:
    // How much of the file's end is read to find the last line's number.
    static constexpr std::size_t kTailBytes = 64 * 1024;

    explicit AnalyticsSink(std::string path);
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const AnalyticsParams* params);

    // "analytics.jsonl" in the folder of the stored preferences file; empty
    // when the preferences have no file.
    static std::string PathBesidePreferences(const std::string& preferencesPath);

private:
    // Opens the file for appending, making its folder first; -1 on failure.
    int OpenForAppend();
    // Reads the tail of the open file: the next free "seq", and whether the
    // file ends inside a line (a run that stopped mid-write).
    void ReadTail(int fd);
    void Fail(const std::string& why);

    std::mutex mutex_;
    std::string path_;
    std::uint64_t seq_ = 0;
    bool tailRead_ = false;
    bool endsMidLine_ = false;
    bool failureLogged_ = false;
};

}  // namespace fps
