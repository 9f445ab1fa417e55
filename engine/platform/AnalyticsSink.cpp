/*
 * Turns each analytics event into a line of JSON and appends it to a file that is opened and
 * closed per event. The mutex covers the numbering and the append together, so lines from several
 * threads stay whole and in sequence.
 */
#include "engine/platform/AnalyticsSink.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace fps {

AnalyticsSink::AnalyticsSink(std::string path) : path_(std::move(path)) {}

void AnalyticsSink::Write(const std::string& name, const AnalyticsParams* params) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) return;
    nlohmann::json line;
    line["seq"] = seq_++;
    // The number is used up even if the append fails.
    line["event"] = name;
    if (params) {
        nlohmann::json p = nlohmann::json::object();
        for (const auto& [key, value] : *params)
            std::visit([&](const auto& v) { p[key] = v; }, value);
        line["params"] = std::move(p);
    }
    // Invalid UTF-8 is replaced; the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        if (!failureLogged_) Log::Error("analytics: cannot append to " + path_);
        failureLogged_ = true;
    }
    if (f) std::fclose(f);
}

std::string AnalyticsSink::PathBesidePreferences(const std::string& preferencesPath) {
    if (preferencesPath.empty()) return {};
    auto slash = preferencesPath.find_last_of('/');
    // "save/prefs.json" gives "save/analytics.jsonl"; a bare "prefs.json" gives
    // "./analytics.jsonl".
    std::string dir = slash == std::string::npos ? "." : preferencesPath.substr(0, slash);
    return dir + "/analytics.jsonl";
}

}  // namespace fps
