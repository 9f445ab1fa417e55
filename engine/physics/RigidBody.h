#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SystemLink.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {

class PhysicsWorld;

namespace detail {
struct BodyProxy;
}

// Makes its object move under physics: the colliders on the object and its
// children (down to the next rigid body) form its shape, the simulation moves
// it at each physics step and writes the pose back to the transform. A
// kinematic body is moved by its transform (or MovePosition) and pushes
// others without being pushed; switching the flag off hands it to the
// simulation (a ragdoll going limp).
class RigidBody : public Component {
    FPS_TYPE(RigidBody, Component)

public:
    ~RigidBody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Linear and angular damping, per second.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // m/s, world space.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    // rad/s, world space.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    Vector3 WorldCenterOfMass() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // A push away from `position`, falling off linearly to nothing at
    // `radius` (no falloff when radius is 0). The push acts from a point
    // `upwardsModifier` metres below the centre, which lifts the body.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: the pose to reach at the next physics step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool InWorld() const { return proxy_ != nullptr; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    bool Simulated() const;
    void Changed();

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    // Kept while the body is not in the world, applied when it enters.
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    SystemLink<PhysicsWorld> world_;
    detail::BodyProxy* proxy_ = nullptr;
};

}  // namespace fps
