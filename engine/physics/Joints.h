#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SystemLink.h"

namespace fps {

class PhysicsWorld;
class RigidBody;

namespace detail {
struct JointProxy;
}

// Ties the rigid body on its own object to `connectedBody` (or to a fixed
// point of the world when none). Anchor and axes are in the object's space.
// The joint is made at the next physics step once both bodies are in the
// world, and remade when either body's shape changes.
class Joint : public Component {
    FPS_TYPE(Joint, Component)

public:
    ~Joint() override;

    RigidBody* ConnectedBody() const;
    void SetConnectedBody(RigidBody* body);
    Vector3 Anchor() const { return anchor_; }
    void SetAnchor(Vector3 anchor);
    Vector3 Axis() const { return axis_; }
    void SetAxis(Vector3 axis);
    // Whether the two bodies still collide with each other (off by default:
    // neighbouring limbs of a ragdoll overlap at their joints).
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void Changed();

    Ref<RigidBody> connectedBody_;
    Vector3 anchor_{};
    Vector3 axis_{1, 0, 0};
    bool enableCollision_ = false;

private:
    friend class PhysicsWorld;
    SystemLink<PhysicsWorld> world_;
    detail::JointProxy* proxy_ = nullptr;
};

// Turns about `Axis()` through the anchor, optionally between two angles (degrees).
class HingeJoint : public Joint {
    FPS_TYPE(HingeJoint, Joint)

public:
    bool UseLimits() const { return useLimits_; }
    float LowerLimit() const { return lowerLimit_; }
    float UpperLimit() const { return upperLimit_; }
    void SetLimits(bool use, float lowerDegrees, float upperDegrees);

private:
    friend class PhysicsWorld;
    bool useLimits_ = false;
    float lowerLimit_ = -45;
    float upperLimit_ = 45;
};

// A ball joint for shoulders and hips: the twist axis is `Axis()`, it may
// swing away from it by up to the two swing spans (about `SwingAxis()` and
// about the axis perpendicular to both) and twist about it by the twist span.
class ConeTwistJoint : public Joint {
    FPS_TYPE(ConeTwistJoint, Joint)

public:
    Vector3 SwingAxis() const { return swingAxis_; }
    void SetSwingAxis(Vector3 axis);
    float SwingSpan1() const { return swingSpan1_; }
    float SwingSpan2() const { return swingSpan2_; }
    float TwistSpan() const { return twistSpan_; }
    void SetSpans(float swing1Degrees, float swing2Degrees, float twistDegrees);

private:
    friend class PhysicsWorld;
    Vector3 swingAxis_{0, 1, 0};
    float swingSpan1_ = 45;
    float swingSpan2_ = 45;
    float twistSpan_ = 20;
};

}  // namespace fps
