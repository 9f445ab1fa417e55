/*
 * Declares the movement actions of the enemy state machine. None of them has fields, since what
 * they change is kept on the controller passed in.
 */
#pragma once

#include "enemyai/machine/Action.h"

// Walks the waypoint route, waiting at each point.
class PatrolAction : public Action {
    FPS_TYPE(PatrolAction, Action)
public:
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
};

// Goes to the attended position.
class SearchAction : public Action {
    FPS_TYPE(SearchAction, Action)
public:
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
};

// Sets off toward the attended position on entry, at chase speed, with sight focus and aim
// dropped.
class GoToShotSpotAction : public Action {
    FPS_TYPE(GoToShotSpotAction, Action)
public:
    void Act(StateController&) override {}
    void OnEnableAction(StateController& controller) override;
};

// Holds position facing the attended position.
class SpotFocusAction : public Action {
    FPS_TYPE(SpotFocusAction, Action)
public:
    void Act(StateController& controller) override;
};

// Ends a focus on entry: clears both alerts and strafing, then halts the enemy with its
// destination on the target.
class ExitFocusAction : public Action {
    FPS_TYPE(ExitFocusAction, Action)
public:
    void Act(StateController&) override {}
    void OnEnableAction(StateController& controller) override;
};

// Runs back to the held cover spot, or stays put when there is none.
class ReturnToCoverAction : public Action {
    FPS_TYPE(ReturnToCoverAction, Action)
public:
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
};
