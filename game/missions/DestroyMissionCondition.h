#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/missions/MissionCondition.h"

// Holds once every listed marker has been destroyed, in any order; points at
// the first marker left, in the order of the key list.
class DestroyMissionCondition : public MissionCondition {
    FPS_TYPE(DestroyMissionCondition, MissionCondition)

public:
    // Raised after each removal of a destroyed marker.
    fps::CallbackList<> ChangeTarget;

    fps::Transform* CurrentTarget() override;
    void Init(const std::vector<MissionKey*>& targets) override;
    bool Calculate(kx_PlayerReferences* player) override;
    const std::vector<std::string>& TargetsKeys() const override { return _targetsKeys; }
    fps::CallbackToken SubscribeChangeTarget(std::function<void()> handler) override;
    void UnsubscribeChangeTarget(fps::CallbackToken token) override;

    void OnDestroying(MissionKey& key);
    // The live markers not yet removed, in target order.
    std::vector<MissionKey*> Targets() const;
    void SetTargetsKeys(std::vector<std::string> keys) { _targetsKeys = std::move(keys); }

private:
    struct Subscription {
        MissionKey* key;  // identity only: the marker may be dead when it is removed
        fps::Ref<MissionKey> live;
        fps::CallbackToken token;
    };
    bool Remove(MissionKey* key);

    std::vector<std::string> _targetsKeys;
    std::vector<fps::Ref<MissionKey>> _targets;
    // Kept until each marker is destroyed, also after the mission stops.
    std::vector<Subscription> m_subscriptions;
};
