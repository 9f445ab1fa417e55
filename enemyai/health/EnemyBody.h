#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// One body part: a capsule round a bone (or a sphere when `height` is 0),
// its hit-box damage multiplier, and the part it hangs from in the ragdoll.
struct BodyPart {
    FPS_RECORD(BodyPart)
    int bone = 0;
    float radius = 0.1f;
    float height = 0;
    // The capsule's axis in the bone's space: 0 x, 1 y, 2 z.
    int direction = 1;
    fps::Vector3 center;
    float mass = 5;
    float damageMultiplier = 1;
    // Bone of the part this one is jointed to; -1: none (the root part).
    int parentBone = -1;
};

// Builds the soldier's body on the model's bones once they exist: a
// collider, a hit box and a rigid body per part, jointed into a ragdoll. The
// bodies stay kinematic (the animation moves them) until death.
class EnemyBody : public fps::Component {
    FPS_TYPE(EnemyBody, fps::Component)
public:
    std::vector<BodyPart> parts;
    // The layer of the part objects (the enemies' layer: alerts and shots find it).
    int layer = 9;

protected:
    void OnCreate() override;
};
