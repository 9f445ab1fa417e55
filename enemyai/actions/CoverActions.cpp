/*
 * Brings an enemy into cover, keeps it crouched there and moves it sideways for a clear shot.
 * FindCoverAction records the chosen spot on the controller, TakeCoverAction sets its waiting time
 * by whether a spot is held, and FocusMoveAction compares its destination with that spot when the
 * shot opens. Because an action can serve several enemies, FocusMoveAction keeps its saved
 * destination and phase in the controller's Memory for that action.
 */
#include "enemyai/actions/CoverActions.h"

#include <cmath>

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"

namespace {
void AbortAim(StateController& c) {
    if (EnemyAnimation* a = c.enemyAnimation.Get()) a->AbortPendingAim();
}
void Speed(StateController& c, float speed) {
    if (fps::NavAgent* n = c.nav.Get()) n->SetSpeed(speed);
}
// A missing point counts as infinitely far, which also avoids subtracting infinities. So a real
// spot beats holding none, while with no target both sides are infinite, the comparison fails and
// the held spot stays.
float SqrDistance(fps::Vector3 a, fps::Vector3 b) {
    if (IsNoTarget(a) || IsNoTarget(b)) return INFINITY;
    return (a - b).SqrMagnitude();
}
}  // namespace

void FindCoverAction::Reflect(fps::TypeBuilder<FindCoverAction>&) {}

void FindCoverAction::OnEnableAction(StateController& c) {
    c.focusSight = false;
    AbortAim(c);
    if (fps::Animator* a = c.Anim()) a->SetBool("Crouch", false);
    CoverLookup* lookup = c.coverLookup.Get();
    CoverQuery best = lookup ? lookup->GetBestCoverSpot(c) : CoverQuery{};
    fps::Vector3 here = c.GetTransform().Position();
    // With no spot found the enemy stops where it is, and its speed and shot count are left alone.
    if (IsNoTarget(best.spot)) {
        c.SetDestination(here);
        return;
    }
    // A new spot must be strictly nearer the target than the held one: at 5 units against 6, 25 <
    // 36 takes it, while a tie keeps the old spot.
    if (SqrDistance(best.spot, c.personalTarget) < SqrDistance(c.CoverSpot(), c.personalTarget) &&
        !c.IsNearOtherSpot(best.spot, c.nearRadius)) {
        c.coverHash = best.coverHash;
        c.SetCoverSpot(best.spot);
    }
    // Holding no spot after all (the new one was refused): stay put rather
    // than run towards the infinite no-spot vector.
    fps::Vector3 spot = c.CoverSpot();
    c.SetDestination(IsNoTarget(spot) ? here : spot);
    if (c.generalStats) Speed(c, c.generalStats->evadeSpeed);
    // Marks the current burst as fully fired, so no shots of it remain to be made after the run.
    c.variables.currentShots = c.variables.shotsInRound;
}

void TakeCoverAction::Reflect(fps::TypeBuilder<TakeCoverAction>& b) {
    b.Field("coverMin", &TakeCoverAction::coverMin)
        .Field("coverMax", &TakeCoverAction::coverMax)
        .Validate([](TakeCoverAction& a, fps::LoadContext& ctx) {
            if (a.coverMin < 0) return ctx.FailAt("coverMin", "coverMin must not be negative");
            if (a.coverMax < a.coverMin)
                return ctx.FailAt("coverMax", "coverMax must not be below coverMin");
            return true;
        });
}

void TakeCoverAction::OnEnableAction(StateController& c) {
    c.variables.feelAlert = false;
    c.variables.waitInCoverTimer = 0;
    // Without a cover spot there is nothing to crouch behind, so the wait is a token 0.1 s.
    if (IsNoTarget(c.CoverSpot())) {
        c.variables.coverTime = 0.1f;
    } else {
        if (fps::Animator* a = c.Anim()) a->SetBool("Crouch", true);
        c.variables.coverTime = static_cast<float>(
            coverMax > coverMin ? fps::Random::Range(coverMin, coverMax) : coverMin);
    }
    AbortAim(c);
}

void TakeCoverAction::Act(StateController& c) {
    float dt = c.GetWorld().Clock().DeltaTime();
    // The wait stands still during a reload, so reloading does not use up time in cover.
    if (!c.reloading) c.variables.waitInCoverTimer += dt;
    c.variables.blindEngageTimer += dt;
    fps::Animator* a = c.Anim();
    if (!a || !a->GetBool("Crouch") || IsNoTarget(c.personalTarget)) return;
    fps::Transform& t = c.GetTransform();
    fps::Quaternion target = fps::Quaternion::LookRotation(c.personalTarget - t.Position());
    // Within 5 degrees the body is left alone. Beyond that each frame closes a share of the gap:
    // at 0.02 s the share is 0.2, so 40 degrees become 32. The direction keeps its height, so a
    // raised target tips the body.
    if (fps::Quaternion::Angle(t.Rotation(), target) > 5)
        t.SetRotation(fps::Quaternion::Slerp(t.Rotation(), target, 10 * dt));
}

void FocusMoveAction::Reflect(fps::TypeBuilder<FocusMoveAction>& b) {
    b.Field("clearShotDecision", &FocusMoveAction::clearShotDecision)
        .Validate([](FocusMoveAction& a, fps::LoadContext& ctx) {
            return a.clearShotDecision ||
                   ctx.FailAt("clearShotDecision", "a clearShotDecision decision is needed");
        });
}

void FocusMoveAction::OnEnableAction(StateController& c) {
    // Both flags start false, so the first clear shot counts as a change and switches aiming on.
    c.hadClearShot = false;
    c.haveClearShot = false;
    AssetMemory& m = c.Memory(*this);
    fps::NavAgent* n = c.nav.Get();
    // Saves where the enemy was heading, because the turning phase overwrites the destination.
    m.first = n ? n->Destination() : c.GetTransform().Position();
    c.focusSight = true;
    m.flag = false;
}

void FocusMoveAction::Act(StateController& c) {
    AssetMemory& m = c.Memory(*this);
    fps::Vector3 currentDest = m.first;
    // First phase: the destination is the target but the speed is 0, so the enemy turns on the
    // spot. Once angularSpeed is 0, which NavAnimSetup brings about inside the dead zone, strafing
    // starts and the saved destination and speed are put back.
    if (!m.flag) {
        if (!IsNoTarget(c.personalTarget)) c.SetDestination(c.personalTarget);
        Speed(c, 0);
        EnemyAnimation* ea = c.enemyAnimation.Get();
        if (ea && ea->angularSpeed != 0) return;
        c.SetStrafing(true);
        c.Memory(*this).flag = true;
        c.SetDestination(currentDest);
        if (c.generalStats) Speed(c, c.generalStats->evadeSpeed);
        return;
    }
    ClearShotDecision* clear = clearShotDecision.Get();
    c.haveClearShot = clear && clear->Decide(c);
    // Aiming is switched on a change of the answer and not on every frame. When the shot clears
    // the enemy stops where it stands, unless it was heading for its cover spot, in which case it
    // goes on there.
    if (c.haveClearShot != c.hadClearShot) {
        c.SetAiming(c.haveClearShot);
        if (c.haveClearShot && !(currentDest == c.CoverSpot()))
            c.SetDestination(c.GetTransform().Position());
    }
    c.hadClearShot = c.haveClearShot;
    // A sidestep that has come to its end with the shot still blocked (often
    // it had nowhere to go: the old destination was the cover spot it stands
    // on) would hold there for good; it steps on toward the target instead,
    // facing it, and stops where the shot clears.
    fps::NavAgent* n = c.nav.Get();
    if (c.haveClearShot || !n || IsNoTarget(c.personalTarget) || n->PathPending() ||
        n->RemainingDistance() > n->StoppingDistance())
        return;
    // Saving the new destination matters for the test above: it no longer equals the cover spot,
    // so the next clear shot stops the enemy.
    c.Memory(*this).first = c.personalTarget;
    c.SetDestination(c.personalTarget);
}
