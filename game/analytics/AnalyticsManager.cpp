/*
 * Forwards events to the current ad SDK and keeps no state of its own. The LogEvent overloads pass
 * the caller's name on as given, while the level, tutorial and rating methods fix the event name
 * and the keys and go through Send. Only the overload with a parameter map writes the event to the
 * log.
 */
#include "game/analytics/AnalyticsManager.h"

#include "engine/core/Log.h"

namespace {
// The reference lets callers pass a braced list; that temporary map lives until Send returns.
void Send(const std::string& name, const fps::AnalyticsParams& params) {
    fps::AdSdk::Current().LogEvent(name, &params);
}
}  // namespace

void AnalyticsManager::Reflect(fps::TypeBuilder<AnalyticsManager>&) {}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    fps::AdSdk::Current().LogEvent(eventName, nullptr);
}

void AnalyticsManager::LogEvent(const std::string& eventName,
                                const fps::AnalyticsParams* keyValues) {
    fps::Log::Info("AnalyticsManager LogEvent " + eventName);
    fps::AdSdk::Current().LogEvent(eventName, keyValues);
}

void AnalyticsManager::LevelStart(const std::string& level, int difficult) {
    // The three level events share the keys level_name and level_difficult, so renaming one here
    // alone would split their data.
    Send("level_start", {{"level_name", level}, {"level_difficult", difficult}});
}
void AnalyticsManager::LevelEnd(const std::string& level, int difficult) {
    Send("level_end", {{"level_name", level}, {"level_difficult", difficult}});
}
void AnalyticsManager::LevelStatus(const std::string& level, int difficult,
                                   const std::string& status) {
    Send("level_status",
         {{"level_name", level}, {"level_difficult", difficult}, {"level_status", status}});
}
void AnalyticsManager::TutorialBegin(const std::string& name) {
    Send("tutorial_begin", {{"tutorial_name", name}});
}
void AnalyticsManager::TutorialSkip(const std::string& name, int step) {
    Send("tutorial_complete", {{"tutorial_name", name}, {"tutorial_step", step}});
}
void AnalyticsManager::TutorialComplete(const std::string& name) {
    Send("tutorial_complete", {{"tutorial_name", name}});
}
void AnalyticsManager::RateUs(const std::string& location) {
    Send("rate_us", {{"location", location}});
}
