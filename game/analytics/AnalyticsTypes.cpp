/*
 * Registers the analytics manager, the event component and the parameter record that its list
 * holds.
 */
#include "game/analytics/AnalyticsTypes.h"

#include "game/analytics/AnalyticsLogEvent.h"
#include "game/analytics/AnalyticsManager.h"

void RegisterAnalyticsTypes() {
    fps::Register<ParameterStruct>();
    fps::Register<AnalyticsManager>();
    fps::Register<AnalyticsLogEvent>();
}
