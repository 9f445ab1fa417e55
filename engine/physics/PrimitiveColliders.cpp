/*
 * Turns the editable sizes of box, sphere and capsule colliders into shape descriptions. Setters
 * drop the sign of a size, store it and call ShapeChanged. DescribeShape sanitises the members
 * again, because Reflect registers them by member pointer, which bypasses the setters' checks.
 */
#include "engine/physics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace fps {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    b.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(Vector3 size) {
    size = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
    // Compared after the signs are dropped, so (-1, 2, 1) set on a (1, 2, 1) box changes nothing.
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

bool BoxCollider::DescribeShape(ShapeDesc& out) const {
    out = {};
    out.kind = ColliderShape::Box;
    out.center = center_;
    out.halfExtents = Vector3{std::fabs(size_.x), std::fabs(size_.y), std::fabs(size_.z)} * 0.5f;
    return true;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    b.Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
    radius = std::fabs(radius);
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

bool SphereCollider::DescribeShape(ShapeDesc& out) const {
    out = {};
    out.kind = ColliderShape::Sphere;
    out.center = center_;
    out.radius = std::fabs(radius_);
    return true;
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b) {
    b.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = std::fabs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("capsule collider on '" + Name() +
                   "': direction is 0 (X), 1 (Y) or 2 (Z), not " + std::to_string(axis));
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

bool CapsuleCollider::DescribeShape(ShapeDesc& out) const {
    out = {};
    out.kind = ColliderShape::Capsule;
    out.center = center_;
    out.radius = std::fabs(radius_);
    // The height counts both caps, so it cannot fall below the diameter: radius 0.5 with height
    // 0.4 describes a height of 1. height_ itself keeps 0.4, so a smaller radius later lets it
    // count again.
    out.height = std::max(std::fabs(height_), 2 * out.radius);
    out.axis = std::clamp(direction_, 0, 2);
    return true;
}

}  // namespace fps
