#pragma once

#include <string>

#include "engine/core/Component.h"

// Logs a line at a fixed interval of game time, through a timed routine, so
// a headless run shows the frame loop, the clock and routines at work.
class DemoHeartbeat : public fps::Component {
    FPS_TYPE(DemoHeartbeat, fps::Component)

public:
    float Interval = 1.0f;
    // "{0}" is replaced by the whole seconds of game time.
    std::string Message = "heartbeat {0}";
    int Beats() const { return beats_; }

protected:
    void OnStart() override;

private:
    fps::Routine Beat();
    int beats_ = 0;
};
