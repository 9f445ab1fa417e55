#pragma once

#include <vector>

#include "engine/core/Asset.h"

namespace fps {
class Collider;
}
class StateController;

// The condition of a transition, shared by every enemy that runs it: whatever
// it has to remember per enemy lives on the controller.
class Decision : public fps::Asset {
    FPS_TYPE(Decision, fps::Asset)
public:
    using HandeTargets = bool (*)(StateController& controller, bool hasTargets,
                                  const std::vector<fps::Collider*>& targetsInRadius);

    virtual bool Decide(StateController& controller) = 0;
    // Reset work done when the owning state is entered.
    virtual void OnEnableDecision(StateController& controller) { (void)controller; }

    // False at once, with no query, when the target is dead; otherwise a
    // sphere overlap on the target layers around the enemy, handed to
    // `handleTargets`. The overlap is asked of the target's own colliders
    // (StateController::TargetColliders): a level puts nothing else on the
    // target layers, and the answer is the same as over the whole arena.
    static bool CheckTargetsInRadius(StateController& controller, float radius,
                                     HandeTargets handleTargets);
};
