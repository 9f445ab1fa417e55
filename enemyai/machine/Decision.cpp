/*
 * Answers whether the controller's target lies within a radius, leaving the verdict to a callback
 * that gets the hit flag and the colliders found.
 */
#include "enemyai/machine/Decision.h"
#include "enemyai/controller/AiQueries.h"

#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

void Decision::Reflect(fps::TypeBuilder<Decision>&) {}

bool Decision::CheckTargetsInRadius(StateController& controller, float radius,
                                    HandeTargets handleTargets) {
    if (controller.TargetIsDead()) return false;
    std::vector<fps::Collider*>& found = controller.QueryScratch();
    found.clear();
    fps::LayerMask mask =
        controller.generalStats ? controller.generalStats->targetMask : fps::LayerMask();
    // Only the target's colliders can be on the target layers, so only they are tested.
    int n = AiQueries::OverlapSphereAmong(controller.GetTransform().Position(), radius,
                                          controller.TargetColliders(), found, mask);
    // Called with an empty list too when nothing overlaps, so the callback also decides the result
    // for a miss.
    return handleTargets(controller, n > 0, found);
}
