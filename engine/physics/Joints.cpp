/*
 * Stores joint settings and tells the physics world when they change; the Bullet constraints are
 * made from them in PhysicsWorld::Impl::BuildJoints. A joint joins the world when enabled and
 * leaves it when disabled or destroyed. Setters write the field before calling Changed, which
 * reaches the world only while the joint has a proxy.
 */
#include "engine/physics/Joints.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace fps {

void Joint::Reflect(TypeBuilder<Joint>& b) {
    b.Field("connectedBody", &Joint::connectedBody_)
        .Field("anchor", &Joint::anchor_)
        .Field("axis", &Joint::axis_)
        .Field("enableCollision", &Joint::enableCollision_);
}

Joint::~Joint() {
    world_.Leave(*this, &PhysicsWorld::RemoveJoint);
}

void Joint::OnEnabled() {
    world_.Join(*this, &PhysicsWorld::AddJoint);
}

void Joint::OnDisabled() {
    world_.Leave(*this, &PhysicsWorld::RemoveJoint);
}

void Joint::Changed() {
    if (proxy_ && world_) world_->JointChanged(*this);
}

RigidBody* Joint::ConnectedBody() const {
    return connectedBody_.Get();
}

void Joint::SetConnectedBody(RigidBody* body) {
    connectedBody_.Reset(body);
    Changed();
}

void Joint::SetAnchor(Vector3 anchor) {
    anchor_ = anchor;
    Changed();
}

// Any length will do: BuildJoints normalizes the axis and replaces one that is nearly zero.
void Joint::SetAxis(Vector3 axis) {
    axis_ = axis;
    Changed();
}

void Joint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed();
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& b) {
    b.Field("useLimits", &HingeJoint::useLimits_)
        .Field("lowerLimit", &HingeJoint::lowerLimit_)
        .Field("upperLimit", &HingeJoint::upperLimit_);
}

// The angles may come in either order: 30 and -10 are stored as lower -10 and upper 30. They stay
// in degrees until BuildJoints converts them.
void HingeJoint::SetLimits(bool use, float lowerDegrees, float upperDegrees) {
    useLimits_ = use;
    lowerLimit_ = std::min(lowerDegrees, upperDegrees);
    upperLimit_ = std::max(lowerDegrees, upperDegrees);
    Changed();
}

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& b) {
    b.Field("swingAxis", &ConeTwistJoint::swingAxis_)
        .Field("swingSpan1", &ConeTwistJoint::swingSpan1_)
        .Field("swingSpan2", &ConeTwistJoint::swingSpan2_)
        .Field("twistSpan", &ConeTwistJoint::twistSpan_);
}

// It need not be perpendicular to Axis(), since BuildJoints removes the part that lies along it.
void ConeTwistJoint::SetSwingAxis(Vector3 axis) {
    swingAxis_ = axis;
    Changed();
}

void ConeTwistJoint::SetSpans(float swing1Degrees, float swing2Degrees, float twistDegrees) {
    swingSpan1_ = swing1Degrees;
    swingSpan2_ = swing2Degrees;
    twistSpan_ = twistDegrees;
    Changed();
}

}  // namespace fps
