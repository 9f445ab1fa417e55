#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SystemLink.h"
#include "engine/physics/Bounds.h"

namespace fps {

class PhysicsWorld;
class RigidBody;
struct TriangleMesh;

namespace detail {
struct ColliderProxy;
}

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule, Mesh, ConvexMesh };

// The unscaled shape of a collider in its object's space; the physics world
// applies the object's scale.
struct ShapeDesc {
    ColliderShape kind = ColliderShape::Box;
    Vector3 center;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    // Capsules: full height along `axis` (0 = X, 1 = Y, 2 = Z), caps included.
    float height = 2;
    int axis = 1;
    std::shared_ptr<const TriangleMesh> mesh;
};

// The base of every shape that takes part in physics: it collides, is found
// by queries and can be a trigger volume. A collider belongs to the nearest
// rigid body on its object or a parent; without one it is static (it still
// follows its object when moved). Enabled colliders on active objects are in
// the world; disabling one takes it out.
class Collider : public Component {
    FPS_TYPE(Collider, Component)

public:
    ~Collider() override;

    // Offset of the shape from the object's origin, in the object's space.
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 c);
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    float Friction() const { return friction_; }
    void SetFriction(float f);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float b);

    // The rigid body this collider moves with, or null for a static one.
    RigidBody* AttachedRigidBody() const;
    bool InWorld() const { return proxy_ != nullptr; }
    // World-space box around the shape; empty while not in the world.
    Bounds WorldBounds() const;
    // Fills `out` with the shape; false when there is none (a mesh that failed to load).
    virtual bool DescribeShape(ShapeDesc& out) const = 0;
    // Adds triangles covering the shape's surface, in world space (for
    // navigation mesh builds). Round shapes are coarsely tessellated.
    void AppendWorldTriangles(TriangleMesh& out) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // Subclasses call this when a field that shapes the collider changed.
    void ShapeChanged();
    // The physics world holding this collider, while it is in one.
    PhysicsWorld* PhysicsSystem() const { return proxy_ ? world_.Get() : nullptr; }

    Vector3 center_{};
    bool isTrigger_ = false;
    float friction_ = 0.5f;
    float bounciness_ = 0;

private:
    friend class PhysicsWorld;
    SystemLink<PhysicsWorld> world_;
    detail::ColliderProxy* proxy_ = nullptr;
};

}  // namespace fps
