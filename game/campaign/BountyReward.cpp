/*
 * Pays an objective into the level's results counter. OnStart looks the counter up, and Pay
 * searches again if the reference is empty.
 */
#include "game/campaign/BountyReward.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/flow/ResultCounter.h"

void BountyReward::Reflect(fps::TypeBuilder<BountyReward>& b) {
    b.Operation("Pay", &BountyReward::Pay);
}

void BountyReward::OnStart() {
    counter_.Reset(GetWorld().FindObjectOfType<ResultCounter>());
}

void BountyReward::Pay() {
    if (paid_) return;
    if (!counter_) counter_.Reset(GetWorld().FindObjectOfType<ResultCounter>());
    ResultCounter* counter = counter_.Get();
    if (!counter) return;
    // Set only when a counter was found, so a call that found none does not use up the reward.
    paid_ = true;
    counter->CounterDollars();
}
