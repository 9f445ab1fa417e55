/*
 * Turns an event set up in content into one call on the analytics manager. LogEvent resolves the
 * event's name, gathers the parameters into a map under their resolved keys, and only then looks
 * up the manager, so a repeated key is reported even in a game without one.
 */
#include "game/analytics/AnalyticsLogEvent.h"

#include "engine/core/Log.h"

void ParameterStruct::Reflect(fps::TypeBuilder<ParameterStruct>& b) {
    b.Field("Parameter", &ParameterStruct::Parameter)
        .Field("ParameterName", &ParameterStruct::ParameterName)
        .Field("Value", &ParameterStruct::Value);
}

void AnalyticsLogEvent::Reflect(fps::TypeBuilder<AnalyticsLogEvent>& b) {
    b.Field("_event", &AnalyticsLogEvent::_event)
        .Field("_eventName", &AnalyticsLogEvent::_eventName)
        .Field("_parameters", &AnalyticsLogEvent::_parameters)
        .Operation("LogEvent", &AnalyticsLogEvent::LogEvent);
}

void AnalyticsLogEvent::LogEvent() {
    // _eventName counts only for Custom; with any other value it is ignored.
    std::string name =
        _event == AnalyticsManager::Events::Custom ? _eventName : Extensions::ToName(_event);
    fps::AnalyticsParams map;
    for (const ParameterStruct& p : _parameters) {
        std::string key = p.Parameter == AnalyticsManager::Parameters::Custom
                              ? p.ParameterName
                              : Extensions::ToName(p.Parameter);
        // emplace refuses a key already in the map. A Custom entry spelled like a standard name
        // clashes with that standard parameter too.
        if (!map.emplace(key, p.Value).second) {
            fps::Log::Error("AnalyticsLogEvent " + name + ": the parameter \"" + key +
                            "\" is given twice; the event is not sent");
            return;
        }
    }
    AnalyticsManager* manager = AnalyticsManager::Instance();
    if (!manager) {
        fps::Log::Error("AnalyticsLogEvent " + name + ": no AnalyticsManager in the game");
        return;
    }
    // The map lives in this call's frame, so the pointer is good only until LogEvent returns.
    manager->LogEvent(name, _parameters.empty() ? nullptr : &map);
}
