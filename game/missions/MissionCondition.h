#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "game/missions/NonAllocAsset.h"

namespace fps {
class Transform;
}
class MissionKey;
class kx_PlayerReferences;

// One requirement of a mission stage, as a data asset: it names the scene
// markers it is about by key, is handed those markers when its mission
// starts, tells whether it holds and which target the player should head for.
// Conditions are shared per run, so their working state (targets, index,
// subscriptions) is the state of the one mission run that uses them.
class MissionCondition : public NonAllocAsset {
    FPS_TYPE(MissionCondition, NonAllocAsset)

public:
    ~MissionCondition() override = 0;

    // What the player should head for now; null when there is nothing to point at.
    virtual fps::Transform* CurrentTarget() = 0;
    // Receives the markers whose keys this condition lists (already filtered)
    // and rebuilds the condition's targets. Called on each start of a mission
    // that contains the condition.
    virtual void Init(const std::vector<MissionKey*>& targets) = 0;
    // Whether the condition holds now; may advance its state. `player` may be
    // null (no player in the level), which counts as far from everything.
    virtual bool Calculate(kx_PlayerReferences* player) = 0;
    virtual const std::vector<std::string>& TargetsKeys() const = 0;
    virtual fps::CallbackToken SubscribeChangeTarget(std::function<void()> handler) = 0;
    virtual void UnsubscribeChangeTarget(fps::CallbackToken token) = 0;

protected:
    // The markers sorted by the first position of their key in `keys`; stable,
    // so markers with the same key keep the order in which they came.
    static std::vector<MissionKey*> InTargetOrder(const std::vector<MissionKey*>& targets,
                                                  const std::vector<std::string>& keys);
};
