#pragma once

#include "enemyai/machine/Action.h"

class ClearShotDecision;

// Chooses a cover spot and runs to it.
class FindCoverAction : public Action {
    FPS_TYPE(FindCoverAction, Action)
public:
    void Act(StateController&) override {}
    void OnEnableAction(StateController& controller) override;
};

// Crouches behind cover for a few seconds, turned to the target.
class TakeCoverAction : public Action {
    FPS_TYPE(TakeCoverAction, Action)
public:
    int coverMin = 2;
    int coverMax = 5;
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
};

// Turns to the target, then sidesteps until the shot is clear.
class FocusMoveAction : public Action {
    FPS_TYPE(FocusMoveAction, Action)
public:
    fps::Ref<ClearShotDecision> clearShotDecision;
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
};
