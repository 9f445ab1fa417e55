#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/platform/AdSdk.h"

namespace fps {

// Appends analytics events to a local file, one JSON object per line:
// {"seq": 3, "event": "level_up", "params": {"score": "12"}}; "params" is
// left out when the event has none. Strings stay strings and numbers stay
// numbers. A file that cannot be opened is logged once and events are
// dropped; the game goes on.
class AnalyticsSink {
public:
    explicit AnalyticsSink(std::string path);
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const AnalyticsParams* params);

    // "analytics.jsonl" in the folder of the stored preferences file; empty
    // when the preferences have no file.
    static std::string PathBesidePreferences(const std::string& preferencesPath);

private:
    std::mutex mutex_;
    std::string path_;
    std::uint64_t seq_ = 0;
    bool failureLogged_ = false;
};

}  // namespace fps
