#pragma once

#include "engine/physics/Collider.h"

namespace fps {

// A box of `Size()` around the centre.
class BoxCollider : public Collider {
    FPS_TYPE(BoxCollider, Collider)

public:
    Vector3 Size() const { return size_; }
    void SetSize(Vector3 size);
    bool DescribeShape(ShapeDesc& out) const override;

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    FPS_TYPE(SphereCollider, Collider)

public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    bool DescribeShape(ShapeDesc& out) const override;

private:
    float radius_ = 0.5f;
};

// A capsule standing along one of the object's axes (`Direction()`: 0 = X,
// 1 = Y, 2 = Z); the height counts both caps and is at least the diameter.
class CapsuleCollider : public Collider {
    FPS_TYPE(CapsuleCollider, Collider)

public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int axis);
    bool DescribeShape(ShapeDesc& out) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace fps
