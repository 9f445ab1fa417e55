/*
 * Gathers the transforms of the markers that match its keys, and passes listeners on to its own
 * ChangeTarget list.
 */
#include "game/missions/TakeMissionCondition.h"

#include "engine/core/Transform.h"
#include "game/missions/MissionKey.h"

void TakeMissionCondition::Reflect(fps::TypeBuilder<TakeMissionCondition>& b) {
    b.Field("_targetsKeys", &TakeMissionCondition::_targetsKeys);
}

void TakeMissionCondition::Init(const std::vector<MissionKey*>& targets) {
    // The asset keeps its fields between runs, so targets from an earlier Init are dropped first.
    _targets.clear();
    for (MissionKey* key : InTargetOrder(targets, _targetsKeys))
        _targets.emplace_back(&key->GetTransform());
}

fps::CallbackToken TakeMissionCondition::SubscribeChangeTarget(std::function<void()> handler) {
    return ChangeTarget.Subscribe(std::move(handler));
}

void TakeMissionCondition::UnsubscribeChangeTarget(fps::CallbackToken token) {
    ChangeTarget.Unsubscribe(token);
}
