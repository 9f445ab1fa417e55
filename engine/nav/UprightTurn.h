#pragma once

#include "engine/core/Math.h"

namespace fps {

// Turning an agent about the vertical, every frame for every walking agent.
// Each gives, bit for bit, what the general helper named beside it gives (so
// recorded runs replay the same), with fewer maths library calls.

// Quaternion::Euler(0, degrees, 0).
Quaternion UprightRotation(float degrees);
// mathf::DeltaAngle(current, target).
float UprightDeltaAngle(float current, float target);

}  // namespace fps
