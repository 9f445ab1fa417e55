#pragma once

#include "engine/core/Math.h"

// Rotation helpers shared by the player's look and the weapons.
class kx_MathUtility {
public:
    enum class Axis { X, Y };
    // Limits the rotation of `q` about the X (pitch) or Y (yaw) axis to
    // [min, max] degrees, leaving the other parts as they are.
    static fps::Quaternion ClampRotationAroundAxis(Axis axis, fps::Quaternion q, float min,
                                                   float max);
    // Clamps an angle in [0, 360) to a range that may wrap through 0 (min > max).
    static float Clamp360Angle(float angle, float min, float max);
};
