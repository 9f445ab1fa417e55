/*
 * Repeats a log message on game time, stamping it with the current second.
 */
#include "app/DemoHeartbeat.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

void DemoHeartbeat::Reflect(fps::TypeBuilder<DemoHeartbeat>& b) {
    b.Field("Interval", &DemoHeartbeat::Interval);
    b.Field("Message", &DemoHeartbeat::Message);
}

void DemoHeartbeat::OnStart() {
    // With an interval of zero or less nothing is logged.
    if (Interval > 0) StartRoutine(Beat());
}

fps::Routine DemoHeartbeat::Beat() {
    while (true) {
        co_await fps::WaitSeconds{Interval};
        ++beats_;
        std::string text = Message;
        auto at = text.find("{0}");
        // Only the first marker is replaced: at 2.6 s, "heartbeat {0}" becomes "heartbeat 3".
        if (at != std::string::npos)
            text.replace(at, 3,
                         std::to_string(static_cast<long long>(std::lround(fps::Time::Now()))));
        fps::Log::Info(text);
    }
}
