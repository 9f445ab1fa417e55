/*
 * Limits angles in degrees, either as one axis of a quaternion or as a plain angle whose range may
 * cross zero.
 */
#include "fpskit/player/kx_MathUtility.h"

#include <cmath>

fps::Quaternion kx_MathUtility::ClampRotationAroundAxis(Axis axis, fps::Quaternion q, float min,
                                                        float max) {
    // A half turn has w = 0 and no pitch to speak of; leave it alone.
    if (std::fabs(q.w) < 1e-6f) return q;
    // Dividing by w leaves tan(half angle) in each part. A 90 degree pitch gives x = 1, atan gives
    // 45, doubled 90; a limit of 60 writes back tan(30), about 0.577.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    float& part = axis == Axis::X ? q.x : q.y;
    float a = 2 * std::atan(part) * fps::kRad2Deg;
    a = fps::mathf::Clamp(a, min, max);
    part = std::tan(0.5f * a * fps::kDeg2Rad);
    return q.Normalized();
}

float kx_MathUtility::Clamp360Angle(float angle, float min, float max) {
    if (min <= max) return fps::mathf::Clamp(angle, min, max);
    if (angle >= min || angle <= max) return angle;
    // Only angles in the gap get here and go to the nearer limit: with min 300 and max 60, 100
    // becomes 60.
    return std::fabs(angle - min) < std::fabs(angle - max) ? min : max;
}
