/*
 * Moves an enemy along its patrol route, toward the position it attends to, or back to its cover
 * spot. The actions give the controller a destination and the NavAgent a speed, and set
 * focusSight, which EnemyAnimation reads to choose between facing the target and facing the path.
 * PatrolAction, SearchAction and SpotFocusAction renew their orders in each Act, while the others
 * give theirs on entry. Targets and spots are tested with IsNoTarget before use, so the no-target
 * vector is not sent as a destination.
 */
#include "enemyai/actions/MoveActions.h"

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"

namespace {
void AbortAim(StateController& c) {
    if (EnemyAnimation* a = c.enemyAnimation.Get()) a->AbortPendingAim();
}
void Crouch(StateController& c, bool crouch) {
    if (fps::Animator* a = c.Anim()) a->SetBool("Crouch", crouch);
}
void Go(StateController& c, fps::Vector3 destination) {
    c.SetDestination(destination);
}
void Speed(StateController& c, float speed) {
    if (fps::NavAgent* n = c.nav.Get()) n->SetSpeed(speed);
}
}  // namespace

void PatrolAction::Reflect(fps::TypeBuilder<PatrolAction>&) {}

// Patrolling starts from a clean slate: the old target and cover spot are dropped along with any
// pending aim.
void PatrolAction::OnEnableAction(StateController& c) {
    AbortAim(c);
    Crouch(c, false);
    c.personalTarget = kNoTarget;
    c.ClearCoverSpot();
    c.focusSight = false;
}

void PatrolAction::Act(StateController& c) {
    auto& route = c.patrolWayPoints;
    if (route.empty()) return;
    fps::NavAgent* n = c.nav.Get();
    const GeneralStats* g = c.generalStats.Get();
    if (!n || !g) return;
    c.focusSight = false;
    n->SetSpeed(g->patrolSpeed);
    // A path still being worked out does not count as an arrival. The wait adds up at the point
    // until patrolWaitTime, then the index moves on and wraps: on a route of three, 2 becomes 0.
    if (n->RemainingDistance() <= n->StoppingDistance() && !n->PathPending()) {
        c.variables.patrolTimer += c.GetWorld().Clock().DeltaTime();
        if (c.variables.patrolTimer >= g->patrolWaitTime) {
            c.waypointIndex = (c.waypointIndex + 1) % static_cast<int>(route.size());
            c.variables.patrolTimer = 0;
        }
    }
    // The index lives on the controller and the route can change length, so it is checked before
    // it is used.
    if (c.waypointIndex < 0 || c.waypointIndex >= static_cast<int>(route.size()))
        c.waypointIndex = 0;
    fps::Transform* point = route[c.waypointIndex].Get();
    // One empty waypoint replaces the whole route with the enemy's own transform. The next frame
    // then finds a valid point, so the warning is not logged again each frame.
    if (!point) {
        fps::Log::Warning("No waypoints assigned for " + c.Owner().Name() +
                          ", enemy will remain idle");
        route.assign(1, fps::Ref<fps::Transform>(&c.GetTransform()));
        // The old index would point past the one-element route every frame.
        c.waypointIndex = 0;
        c.SetDestination(c.GetTransform().Position());
        return;
    }
    c.SetDestination(point->Position());
}

void SearchAction::Reflect(fps::TypeBuilder<SearchAction>&) {}

void SearchAction::OnEnableAction(StateController& c) {
    c.focusSight = false;
    AbortAim(c);
    Crouch(c, false);
    c.ClearCoverSpot();
}

void SearchAction::Act(StateController& c) {
    if (IsNoTarget(c.personalTarget)) {
        Go(c, c.GetTransform().Position());
        return;
    }
    if (c.generalStats) Speed(c, c.generalStats->chaseSpeed);
    Go(c, c.personalTarget);
}

void GoToShotSpotAction::Reflect(fps::TypeBuilder<GoToShotSpotAction>&) {}

// The destination is set once, so a target that moves later is not followed from here.
void GoToShotSpotAction::OnEnableAction(StateController& c) {
    c.focusSight = false;
    if (!IsNoTarget(c.personalTarget)) Go(c, c.personalTarget);
    if (c.generalStats) Speed(c, c.generalStats->chaseSpeed);
    AbortAim(c);
}

void SpotFocusAction::Reflect(fps::TypeBuilder<SpotFocusAction>&) {}

void SpotFocusAction::Act(StateController& c) {
    if (!IsNoTarget(c.personalTarget)) Go(c, c.personalTarget);
    // Speed 0 holds the enemy in place while its destination stays on the target.
    Speed(c, 0);
}

void ExitFocusAction::Reflect(fps::TypeBuilder<ExitFocusAction>&) {}

void ExitFocusAction::OnEnableAction(StateController& c) {
    c.focusSight = false;
    c.variables.feelAlert = false;
    c.variables.hearAlert = false;
    // With strafing off, NavAnimSetup and OnRootMotion go back to turning the body by angle.
    c.SetStrafing(false);
    if (!IsNoTarget(c.personalTarget)) Go(c, c.personalTarget);
    Speed(c, 0);
}

void ReturnToCoverAction::Reflect(fps::TypeBuilder<ReturnToCoverAction>&) {}

void ReturnToCoverAction::OnEnableAction(StateController& c) {
    fps::Vector3 spot = c.CoverSpot();
    if (IsNoTarget(spot)) {
        Go(c, c.GetTransform().Position());
        return;
    }
    Go(c, spot);
    if (c.generalStats) Speed(c, c.generalStats->chaseSpeed);
    // Within half a unit of the spot the enemy counts as in cover and keeps its aim; farther off
    // it drops it for the run.
    if (fps::Vector3::Distance(spot, c.GetTransform().Position()) > 0.5f) AbortAim(c);
}

void ReturnToCoverAction::Act(StateController& c) {
    // Away from the spot the focus is held off, so the body faces along its path.
    if (!(c.GetTransform().Position() == c.CoverSpot())) c.focusSight = false;
}
