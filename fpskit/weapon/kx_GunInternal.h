#pragma once

// Small helpers shared by the kx_Gun sources; not part of the weapon's face.

#include <algorithm>
#include <climits>

#include "engine/core/Clock.h"

namespace kx_gun_detail {
inline double Now() {
    return fps::Time::Now();
}
inline float FrameTime() {
    return fps::Time::Delta();
}
// Ammunition counts multiply and add in 64 bits, then saturate.
inline int ClampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
}  // namespace kx_gun_detail
