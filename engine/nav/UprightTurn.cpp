#include "engine/nav/UprightTurn.h"

#include <cmath>

namespace fps {

Quaternion UprightRotation(float degrees) {
    // Euler's steps with its two turns by nothing left as the exact values
    // they come to (sin 0 = 0, cos 0 = 1, unit axes): the products stay,
    // since they decide the signs of the zeros.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    const Quaternion yaw{0.0f * s, s, 0.0f * s, std::cos(h)};
    const Quaternion none{0.0f, 0.0f, 0.0f, 1.0f};
    return yaw * none * none;
}

float UprightDeltaAngle(float current, float target) {
    // fmod by 360 returns a smaller magnitude exactly unchanged; two
    // headings are nearly always less than a turn apart.
    float d = target - current;
    if (!(std::fabs(d) < 360.0f)) d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

}  // namespace fps
