#pragma once

#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Object.h"
#include "game/missions/MissionCondition.h"

// Holds once the player has reached each waypoint in turn: closer than the
// distance, or farther than it, by the condition type. At most one waypoint
// is taken per evaluation.
class DistanceMissionCondition : public MissionCondition {
    FPS_TYPE(DistanceMissionCondition, MissionCondition)

public:
    enum class ConditionType { CloserThan = 0, NoFurtherThan = 1 };

    // Raised each time a waypoint is reached.
    fps::CallbackList<> ChangeTarget;

    fps::Transform* CurrentTarget() override;
    void Init(const std::vector<MissionKey*>& targets) override;
    bool Calculate(kx_PlayerReferences* player) override;
    const std::vector<std::string>& TargetsKeys() const override { return _targetsKeys; }
    fps::CallbackToken SubscribeChangeTarget(std::function<void()> handler) override;
    void UnsubscribeChangeTarget(fps::CallbackToken token) override;

    int TargetIndex() const { return _targetIndex; }
    int WaypointCount() const { return static_cast<int>(_targets.size()); }
    void Configure(float distance, ConditionType type, std::vector<std::string> keys);

private:
    bool Reached(float d) const;

    float _distance = 0;
    ConditionType _conditionType = ConditionType::CloserThan;
    std::vector<std::string> _targetsKeys;
    std::vector<fps::Ref<fps::Transform>> _targets;
    int _targetIndex = 0;
};
FPS_ENUM_RANGE(DistanceMissionCondition::ConditionType, CloserThan, NoFurtherThan)
