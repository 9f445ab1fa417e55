/*
 * Decides whether an enemy sees, senses or hears its target, or has a free line of fire to it. The
 * first three pass a radius and a handler to CheckTargetsInRadius, and the handler judges what was
 * found. A successful handler also writes to the controller, above all personalTarget, so these
 * questions have side effects. ClearShotDecision reads that stored position, after first asking a
 * FocusDecision that may refresh it.
 */
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/controller/AiQueries.h"

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {
bool NeedsTarget(const fps::Ref<FocusDecision>& d, const char* field, fps::LoadContext& ctx) {
    return d || ctx.FailAt(field, std::string("a ") + field + " decision is needed");
}
}  // namespace

void LookDecision::Reflect(fps::TypeBuilder<LookDecision>&) {}

bool LookDecision::Decide(StateController& controller) {
    // Cleared first, so a look that fails for whatever reason does not leave an old sighting
    // standing.
    controller.targetInSight = false;
    return CheckTargetsInRadius(
        controller, controller.viewRadius,
        [](StateController& c, bool hasTargets, const std::vector<fps::Collider*>& found) {
            if (!hasTargets) return false;
            fps::Transform& t = c.GetTransform();
            fps::Vector3 to = found.front()->GetTransform().Position() - t.Position();
            float angle = EnemyAnimation::AngleBetween(t.Forward(), to);
            // The view angle is the full cone, so half of it counts to either side: 120 accepts
            // anything under 60 degrees off forward. The sight test runs only for a target inside
            // the cone.
            if (angle < c.viewAngle / 2 && !c.BlockedSight()) {
                c.targetInSight = true;
                c.personalTarget = c.aimTarget->Position();
                return true;
            }
            return false;
        });
}

void FocusDecision::Reflect(fps::TypeBuilder<FocusDecision>& b) {
    b.Field("sense", &FocusDecision::sense)
        .Field("invalidateCoverSpot", &FocusDecision::invalidateCoverSpot);
}

float FocusDecision::Radius(StateController& c) {
    AssetMemory& m = c.Memory(*this);
    // An enemy asked before its entry was handled takes its radius here. Once taken it is kept, so
    // a later change to the controller's radii has no effect until OnEnableDecision runs again.
    if (!m.flag) OnEnableDecision(c);
    return c.Memory(*this).length;
}

void FocusDecision::OnEnableDecision(StateController& c) {
    AssetMemory& m = c.Memory(*this);
    m.flag = true;
    m.length = sense == Sense::NEAR         ? c.nearRadius
               : sense == Sense::PERCEPTION ? c.perceptionRadius
                                            : c.viewRadius;
}

bool FocusDecision::Decide(StateController& controller) {
    // For the two wider senses an alert with free sight is enough, whatever the distance. This
    // early answer leaves targetInSight, personalTarget and the cover spot as they were.
    if (sense != Sense::NEAR && controller.variables.feelAlert && !controller.BlockedSight())
        return true;
    float radius = Radius(controller);
    // The setting is tested out here because the handlers capture nothing and could not read it.
    // The two differ only in dropping the cover spot.
    if (invalidateCoverSpot)
        return CheckTargetsInRadius(
            controller, radius,
            [](StateController& c, bool hasTargets, const std::vector<fps::Collider*>&) {
                if (!hasTargets || c.BlockedSight()) return false;
                c.ClearCoverSpot();
                c.targetInSight = true;
                c.personalTarget = c.aimTarget->Position();
                return true;
            });
    return CheckTargetsInRadius(
        controller, radius,
        [](StateController& c, bool hasTargets, const std::vector<fps::Collider*>&) {
            if (!hasTargets || c.BlockedSight()) return false;
            c.targetInSight = true;
            c.personalTarget = c.aimTarget->Position();
            return true;
        });
}

void HearDecision::Reflect(fps::TypeBuilder<HearDecision>&) {}

void HearDecision::OnEnableDecision(StateController& c) {
    // Both remembered positions are forgotten, so the first one heard after entry is not compared
    // with one from an earlier stay in the state.
    AssetMemory& m = c.Memory(*this);
    m.first = kNoTarget;
    m.second = kNoTarget;
}

bool HearDecision::Decide(StateController& controller) {
    if (controller.variables.hearAlert) {
        // The alert is used up by the answer, so one alert gives one true result.
        controller.variables.hearAlert = false;
        return true;
    }
    // The handler takes no capture: it finds this asset's memory on the controller.
    controller.handlerMemory = &controller.Memory(*this);
    return CheckTargetsInRadius(
        controller, controller.perceptionRadius,
        [](StateController& c, bool hasTargets, const std::vector<fps::Collider*>& found) {
            if (!hasTargets) return false;
            AssetMemory& m = *c.handlerMemory;
            m.second = found.front()->GetTransform().Position();
            // The first position found is only remembered. A target at x = 0 gives false; found
            // later at x = 1 it gives true and becomes personalTarget. The remembered position
            // stays at 0, so the answer remains true for as long as the target is elsewhere.
            if (IsNoTarget(m.first) || m.first == m.second) {
                m.first = m.second;
                return false;
            }
            c.personalTarget = m.second;
            return true;
        });
}

void ClearShotDecision::Reflect(fps::TypeBuilder<ClearShotDecision>& b) {
    b.Field("targetNear", &ClearShotDecision::targetNear)
        .Validate([](ClearShotDecision& d, fps::LoadContext& ctx) {
            return NeedsTarget(d.targetNear, "targetNear", ctx);
        });
}

bool ClearShotDecision::Decide(StateController& c) {
    if (FocusDecision* near = targetNear.Get())
        if (near->Decide(c)) return true;
    const GeneralStats* g = c.generalStats.Get();
    if (!g) return false;
    float agentRadius = c.nav ? c.nav->Radius() : 0.5f;
    // The eye point is raised by the agent's radius on top of the cover height, so that the sphere
    // cast below clears the cover: a height of 1.5 and a radius of 0.5 put it 2 up, with the
    // sphere's underside at 1.5.
    fps::Vector3 origin =
        c.GetTransform().Position() + fps::Vector3::Up() * (g->aboveCoverHeight + agentRadius);
    // The no-target value has to be caught before the subtraction, or the direction and distance
    // would be meaningless.
    if (IsNoTarget(c.personalTarget)) return false;
    fps::Vector3 direction = c.personalTarget - origin;
    float distance = direction.Magnitude();
    if (distance <= 0) return true;
    fps::Vector3 dir = direction / distance;
    fps::LayerMask mask = g->coverMask | g->obstacleMask;
    fps::RaycastHit hit;
    // Two casts with different jobs: the wide sphere looks for anything close in front, up to
    // nearRadius, that would hinder the shot, and the thin ray then checks the whole way to the
    // target.
    if (AiQueries::SphereCast(origin, agentRadius, dir, hit, c.nearRadius, mask)) return false;
    if (!AiQueries::Raycast(origin, dir, hit, distance, mask)) return true;
    fps::Transform* target = c.aimTarget.Get();
    // A hit on the target itself is no obstacle. Comparing the roots accepts any part of its
    // hierarchy.
    return target && hit.transform && &hit.transform->Root() == &target->Root();
}
