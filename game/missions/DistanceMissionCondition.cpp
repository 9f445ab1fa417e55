/*
 * Walks the player through a list of waypoints with a single index, _targetIndex. Init fills the
 * list and rewinds the index, Calculate moves it on by at most one per call, and CurrentTarget
 * reads the entry it points at. An index equal to the list size means the condition holds, so with
 * no waypoints it holds at once.
 */
#include "game/missions/DistanceMissionCondition.h"

#include "engine/core/Transform.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/MissionKey.h"

void DistanceMissionCondition::Reflect(fps::TypeBuilder<DistanceMissionCondition>& b) {
    b.Field("_distance", &DistanceMissionCondition::_distance)
        .Field("_conditionType", &DistanceMissionCondition::_conditionType)
        .Field("_targetsKeys", &DistanceMissionCondition::_targetsKeys);
}

void DistanceMissionCondition::Configure(float distance, ConditionType type,
                                         std::vector<std::string> keys) {
    _distance = distance;
    _conditionType = type;
    _targetsKeys = std::move(keys);
}

fps::Transform* DistanceMissionCondition::CurrentTarget() {
    // Past the last waypoint there is nothing to point at. A destroyed waypoint also gives null
    // until Calculate passes it over.
    if (_targetIndex >= WaypointCount()) return nullptr;
    return _targets[static_cast<std::size_t>(_targetIndex)].Get();
}

void DistanceMissionCondition::Init(const std::vector<MissionKey*>& targets) {
    _targets.clear();
    for (MissionKey* key : InTargetOrder(targets, _targetsKeys))
        _targets.emplace_back(&key->GetTransform());
    _targetIndex = 0;
}

// Both comparisons are strict: with a distance of 5, a player exactly 5 away satisfies neither
// type.
bool DistanceMissionCondition::Reached(float d) const {
    switch (_conditionType) {
        case ConditionType::CloserThan:
            return d < _distance;
        case ConditionType::NoFurtherThan:
            return d > _distance;
    }
    return false;  // any other stored value never counts
}

bool DistanceMissionCondition::Calculate(kx_PlayerReferences* player) {
    if (_targetIndex >= WaypointCount()) return true;
    fps::Transform* waypoint = _targets[static_cast<std::size_t>(_targetIndex)].Get();
    if (waypoint) {
        // Tested only for a live waypoint, so destroyed ones are passed over even without a
        // player.
        if (!player) return false;
        float d = fps::Vector3::Distance(player->Position(), waypoint->Position());
        if (!Reached(d)) return false;
    }
    // A waypoint whose object is gone can no longer be reached; it is passed
    // over so that the mission can still be won.
    ++_targetIndex;
    // Raised after the index has moved, so a listener asking for CurrentTarget() gets the next
    // waypoint, or null after the last.
    ChangeTarget.Raise();
    return _targetIndex >= WaypointCount();
}

fps::CallbackToken DistanceMissionCondition::SubscribeChangeTarget(std::function<void()> handler) {
    return ChangeTarget.Subscribe(std::move(handler));
}

void DistanceMissionCondition::UnsubscribeChangeTarget(fps::CallbackToken token) {
    ChangeTarget.Unsubscribe(token);
}
