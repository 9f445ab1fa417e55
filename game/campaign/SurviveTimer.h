#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

// A hold-out: once started (a trigger, a mission event, or the level's start
// with `autoStart`), raises `onSurvived` after `duration` seconds of game
// time; a paused game holds the count. Bound to a mission marker's Destroy,
// it ends a "survive" stage; bound to a spawner's Spawn, it sends a wave.
class SurviveTimer : public fps::Component {
    FPS_TYPE(SurviveTimer, fps::Component)

public:
    float duration = 20;
    // Counts from the level's first frame, with nothing to start it.
    bool autoStart = false;
    fps::EventList onSurvived;

    void StartCountdown();
    bool Running() const { return running_; }
    float Remaining() const { return remaining_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool running_ = false;
    bool done_ = false;
    float remaining_ = 0;
};
