#pragma once

#include "engine/core/Asset.h"

class StateController;

// A behaviour of the enemy state machine, shared by every enemy that runs
// it: whatever it has to remember per enemy lives on the controller.
class Action : public fps::Asset {
    FPS_TYPE(Action, fps::Asset)
public:
    // The per-frame work while the owning state is current.
    virtual void Act(StateController& controller) = 0;
    // Once, when the owning state is entered.
    virtual void OnEnableAction(StateController& controller) { (void)controller; }
};
