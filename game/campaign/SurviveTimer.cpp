/*
 * Counts a hold-out down by frame time and raises onSurvived once; a start during or after the
 * count changes nothing.
 */
#include "game/campaign/SurviveTimer.h"

#include "engine/core/Clock.h"
#include "engine/core/LoadContext.h"

void SurviveTimer::Reflect(fps::TypeBuilder<SurviveTimer>& b) {
    b.Field("duration", &SurviveTimer::duration)
        .Field("autoStart", &SurviveTimer::autoStart)
        .Field("onSurvived", &SurviveTimer::onSurvived)
        .Operation("StartCountdown", &SurviveTimer::StartCountdown)
        .Validate([](SurviveTimer& t, fps::LoadContext& ctx) {
            if (t.duration < 0) return ctx.FailAt("duration", "a hold-out lasts 0 s or more");
            return true;
        });
}

void SurviveTimer::StartCountdown() {
    if (running_ || done_) return;
    running_ = true;
    remaining_ = duration;
}

void SurviveTimer::OnStart() {
    if (autoStart) StartCountdown();
}

void SurviveTimer::OnFrame() {
    if (!running_) return;
    remaining_ -= fps::Time::Delta();
    if (remaining_ > 0) return;
    // The state is settled before the event goes out, so a listener that calls StartCountdown is
    // refused and one that reads Remaining gets 0, not a small negative.
    running_ = false;
    done_ = true;
    remaining_ = 0;
    onSurvived.Raise();
}
