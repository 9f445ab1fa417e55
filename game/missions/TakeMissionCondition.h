#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/missions/MissionCondition.h"

// Collects the markers of items to be taken. It never holds and never names
// a target, so a stage that contains one never completes; shipped missions
// do not use it.
class TakeMissionCondition : public MissionCondition {
    FPS_TYPE(TakeMissionCondition, MissionCondition)

public:
    // Never raised.
    fps::CallbackList<> ChangeTarget;

    fps::Transform* CurrentTarget() override { return nullptr; }
    void Init(const std::vector<MissionKey*>& targets) override;
    bool Calculate(kx_PlayerReferences*) override { return false; }
    const std::vector<std::string>& TargetsKeys() const override { return _targetsKeys; }
    fps::CallbackToken SubscribeChangeTarget(std::function<void()> handler) override;
    void UnsubscribeChangeTarget(fps::CallbackToken token) override;

    int ItemCount() const { return static_cast<int>(_targets.size()); }

private:
    std::vector<std::string> _targetsKeys;
    std::vector<fps::Ref<fps::Transform>> _targets;
    int _targetIndex = 0;  // kept with the asset's fields; nothing reads it
};
