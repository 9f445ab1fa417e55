#pragma once

#include <cstdint>

namespace fps {

// The game clock of one world. Game time runs at the time scale; the
// unscaled time follows the frames regardless of it. During a physics step
// the frame time reads as the physics step.
class GameClock {
public:
    double Time() const { return inPhysicsStep_ ? fixedTime_ : time_; }
    float DeltaTime() const { return inPhysicsStep_ ? fixedStep_ : deltaTime_; }
    float FixedStep() const { return fixedStep_; }
    void SetFixedStep(float step) { fixedStep_ = step > 0 ? step : fixedStep_; }
    double FixedTime() const { return fixedTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double UnscaledTime() const { return unscaledTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::uint64_t FrameCount() const { return frameCount_; }
    std::uint64_t PhysicsStepCount() const { return physicsSteps_; }
    bool InPhysicsStep() const { return inPhysicsStep_; }

private:
    friend class World;
    double time_ = 0;
    float deltaTime_ = 0;
    float fixedStep_ = 0.02f;
    double fixedTime_ = 0;
    float timeScale_ = 1;
    double unscaledTime_ = 0;
    float unscaledDeltaTime_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t physicsSteps_ = 0;
    bool inPhysicsStep_ = false;
};

// The current world's clock, for game code.
namespace Time {
double Now();
float Delta();
float TimeScale();
void SetTimeScale(float scale);
double Unscaled();
float UnscaledDelta();
float FixedStep();
}  // namespace Time

}  // namespace fps
