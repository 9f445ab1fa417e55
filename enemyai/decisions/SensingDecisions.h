#pragma once

#include "enemyai/machine/Decision.h"

// The target is inside the view cone and in sight.
class LookDecision : public Decision {
    FPS_TYPE(LookDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

enum class Sense : int { NEAR = 0, PERCEPTION = 1, VIEW = 2 };
inline bool FpsEnumIsValid(Sense, int v) {
    return v >= 0 && v <= 2;
}

// Close contact or a sensed presence, with no view cone.
class FocusDecision : public Decision {
    FPS_TYPE(FocusDecision, Decision)
public:
    Sense sense = Sense::NEAR;
    bool invalidateCoverSpot = false;

    bool Decide(StateController& controller) override;
    void OnEnableDecision(StateController& controller) override;
    // The radius this enemy took on entering the state (per enemy).
    float Radius(StateController& controller);
};

// A gunfire alert, or a target in perception range that moved.
class HearDecision : public Decision {
    FPS_TYPE(HearDecision, Decision)
public:
    bool Decide(StateController& controller) override;
    void OnEnableDecision(StateController& controller) override;
};

// The target is near, or the line of fire to the attended position is clear.
class ClearShotDecision : public Decision {
    FPS_TYPE(ClearShotDecision, Decision)
public:
    fps::Ref<FocusDecision> targetNear;
    bool Decide(StateController& controller) override;
};
