#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace fps {
class Collider;
}

// One body part of a hit-box set.
struct HitBoxInfo {
    FPS_RECORD(HitBoxInfo)
    // Humanoid bone numbers as the animation layer counts them.
    static constexpr int kHead = 10;

    int Bone = 0;
    float DamageMultiplier = 1;
    fps::Ref<fps::Collider> collider;
};
