#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace fps {

// An axis-aligned box in world space, as corners. A default box is empty
// (min above max) until a point is added.
struct Bounds {
    Vector3 min{1, 1, 1};
    Vector3 max{-1, -1, -1};

    static Bounds FromCenterSize(Vector3 center, Vector3 size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return Empty() ? Vector3{} : max - min; }
    Vector3 Extents() const { return Size() * 0.5f; }
    void Encapsulate(Vector3 p) {
        if (Empty()) {
            min = max = p;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return !Empty() && !o.Empty() && min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y &&
               max.y >= o.min.y && min.z <= o.max.z && max.z >= o.min.z;
    }
    // The point of the box nearest to `p` (p itself when inside).
    Vector3 ClosestPoint(Vector3 p) const {
        return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y),
                std::clamp(p.z, min.z, max.z)};
    }
};

}  // namespace fps
