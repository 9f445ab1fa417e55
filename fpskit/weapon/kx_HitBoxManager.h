#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace fps {
class Animator;
}
struct DamageData;
class kx_HitBoxBase;
class kx_PlayerHealthManagerBase;

// The hit boxes of one body and where their damage goes.
class kx_HitBoxManager : public fps::Component {
    FPS_TYPE(kx_HitBoxManager, fps::Component)
public:
    std::vector<fps::Ref<kx_HitBoxBase>> hitBoxes;
    bool managerPerSegments = true;
    fps::Ref<kx_PlayerHealthManagerBase> healthManager;

    // Hands the damage to the health manager when there is one.
    void OnHit(DamageData& damageData, kx_HitBoxBase& hitbox);
    // Editor tools: one kit hit box per bone of the humanoid body, from the
    // bones' colliders, which move to the layer "Player". `bones` lists the
    // bone objects by humanoid bone number (index = bone id).
    void SetupHitboxes(const std::vector<fps::Ref<fps::SceneObject>>& bones);
    void CreateHitBox(int bone, fps::SceneObject* boneObject);
};
