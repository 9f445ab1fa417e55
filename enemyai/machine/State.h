#pragma once

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

class Action;
class Decision;
class State;
class StateController;

struct Transition {
    FPS_RECORD(Transition)
    fps::Ref<Decision> decision;
    fps::Ref<State> trueState;
    fps::Ref<State> falseState;
};

// A state of the enemy machine: the actions it runs each frame and the
// transitions it tests after them.
class State : public fps::Asset {
    FPS_TYPE(State, fps::Asset)
public:
    std::vector<fps::Ref<Action>> actions;
    std::vector<Transition> transitions;
    fps::Color sceneGizmoColor{0.5f, 0.5f, 0.5f, 1};

    void DoActions(StateController& controller);
    // Actions in order, then the decisions from the last transition to the first.
    void OnEnableActions(StateController& controller);
    // Stops at the first transition that moves the machine; the new state is entered.
    void CheckTransitions(StateController& controller);
};
