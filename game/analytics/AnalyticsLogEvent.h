#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/analytics/AnalyticsManager.h"

// One parameter of a configured analytics event.
struct ParameterStruct {
    FPS_RECORD(ParameterStruct)
    AnalyticsManager::Parameters Parameter = AnalyticsManager::Parameters::Custom;
    std::string ParameterName;
    std::string Value;
};

// Sends an event configured in content, bound to a callback list (a
// mission's start or finish, a button).
class AnalyticsLogEvent : public fps::Component {
    FPS_TYPE(AnalyticsLogEvent, fps::Component)

public:
    AnalyticsManager::Events _event = AnalyticsManager::Events::Custom;
    std::string _eventName;
    std::vector<ParameterStruct> _parameters;

    // A parameter list whose keys repeat sends nothing and logs the key.
    void LogEvent();
};
