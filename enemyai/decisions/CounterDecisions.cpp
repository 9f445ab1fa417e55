/*
 * Answers yes-or-no questions for an enemy's state machine from counters, timers and flags. What
 * changes during play is kept on the controller, in its variables or its memory for the decision,
 * while the decision's own fields hold settings. OnEnableDecision prepares values and Decide reads
 * them, but some Decide calls also reset a counter or timer, so asking twice can give two
 * different answers.
 */
#include "enemyai/decisions/CounterDecisions.h"

#include <string>

#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "game/combat/HealthManager.h"

namespace {
template <class D>
bool Needs(const fps::Ref<D>& d, const char* field, fps::LoadContext& ctx) {
    return d || ctx.FailAt(field, std::string("a ") + field + " decision is needed");
}
}  // namespace

void AdvanceCoverDecision::Reflect(fps::TypeBuilder<AdvanceCoverDecision>& b) {
    b.Field("waitRounds", &AdvanceCoverDecision::waitRounds)
        .Field("targetNear", &AdvanceCoverDecision::targetNear)
        .Validate([](AdvanceCoverDecision& d, fps::LoadContext& ctx) {
            if (d.waitRounds < 0)
                return ctx.FailAt("waitRounds", "waitRounds must not be negative");
            return Needs(d.targetNear, "targetNear", ctx);
        });
}

void AdvanceCoverDecision::OnEnableDecision(StateController& c) {
    c.variables.waitRounds += 1;
    // The chance is a percentage: 25 succeeds for draws below 0.25. The draw is made once per
    // entry and stored, so repeated Decide calls do not roll again.
    int chance = c.classStats ? c.classStats->changeCoverChance : 0;
    c.variables.advanceCoverDecision = fps::Random::Value() < chance / 100.0f;
}

bool AdvanceCoverDecision::Decide(StateController& c) {
    // With waitRounds at 1, the first entry counts to 1 and is refused, and the second counts to 2
    // and passes. The counter then restarts even if the roll was lost, so a lost roll costs
    // another full wait.
    if (c.variables.waitRounds <= waitRounds) return false;
    c.variables.waitRounds = 0;
    if (!c.variables.advanceCoverDecision) return false;
    FocusDecision* near = targetNear.Get();
    return !(near && near->Decide(c));
}

void EndBurstDecision::Reflect(fps::TypeBuilder<EndBurstDecision>&) {}

bool EndBurstDecision::Decide(StateController& c) {
    return c.variables.currentShots >= c.variables.shotsInRound;
}

void EngageDecision::Reflect(fps::TypeBuilder<EngageDecision>& b) {
    b.Field("isViewing", &EngageDecision::isViewing)
        .Field("targetNear", &EngageDecision::targetNear)
        .Validate([](EngageDecision& d, fps::LoadContext& ctx) {
            return Needs(d.isViewing, "isViewing", ctx) && Needs(d.targetNear, "targetNear", ctx);
        });
}

bool EngageDecision::Decide(StateController& c) {
    bool seen = isViewing && isViewing->Decide(c);
    if (seen || (targetNear && targetNear->Decide(c))) {
        c.variables.blindEngageTimer = 0;
        return true;
    }
    // Without contact the enemy stays engaged until the timer reaches the limit. The timer is only
    // compared and cleared here, and clearing it on giving up lets the next engagement start with
    // the full time.
    if (c.variables.blindEngageTimer >= c.blindEngageTime) {
        c.variables.blindEngageTimer = 0;
        return false;
    }
    return true;
}

void FeelAlertDecision::Reflect(fps::TypeBuilder<FeelAlertDecision>&) {}

bool FeelAlertDecision::Decide(StateController& c) {
    return c.variables.feelAlert;
}

void ReachedPointDecision::Reflect(fps::TypeBuilder<ReachedPointDecision>&) {}

bool ReachedPointDecision::Decide(StateController& c) {
    fps::NavAgent* n = c.nav.Get();
    // A pending path counts as not arrived, since the remaining distance does not yet describe the
    // new route.
    return n && n->RemainingDistance() <= n->StoppingDistance() && !n->PathPending();
}

void TakeCoverDecision::Reflect(fps::TypeBuilder<TakeCoverDecision>&) {}

bool TakeCoverDecision::Decide(StateController& c) {
    // The burst must be spent, the wait must not have passed coverTime (equal still counts), and a
    // cover spot must be set.
    return c.variables.currentShots >= c.variables.shotsInRound &&
           c.variables.waitInCoverTimer <= c.variables.coverTime && !IsNoTarget(c.CoverSpot());
}

void TargetDeadDecision::Reflect(fps::TypeBuilder<TargetDeadDecision>&) {}

bool TargetDeadDecision::Decide(StateController& c) {
    if (!c.aimTarget) {
        c.WarnNoHealthManager();
        return false;
    }
    HealthManager* h = c.TargetHealth();
    // A target without a health component counts as alive.
    return h && h->dead;
}

void WaitedDecision::Reflect(fps::TypeBuilder<WaitedDecision>& b) {
    b.Field("maxTimeToWait", &WaitedDecision::maxTimeToWait)
        .Validate([](WaitedDecision& d, fps::LoadContext& ctx) {
            return d.maxTimeToWait >= 0 ||
                   ctx.FailAt("maxTimeToWait", "maxTimeToWait must not be negative");
        });
}

void WaitedDecision::OnEnableDecision(StateController& c) {
    AssetMemory& m = c.Memory(*this);
    m.length = fps::Random::Range(0.0f, maxTimeToWait);
    m.start = c.GetWorld().Clock().Time();
    m.flag = true;
}

bool WaitedDecision::Decide(StateController& c) {
    AssetMemory& m = c.Memory(*this);
    // If the wait was never drawn for this enemy, it is drawn now and starts now. With a draw of
    // 2.5 at time 10, the answer turns true at 12.5.
    if (!m.flag) OnEnableDecision(c);
    AssetMemory& now = c.Memory(*this);
    return c.GetWorld().Clock().Time() - now.start >= now.length;
}
