/*
 * Keeps a rigid body's settings in members and passes them on to its Bullet body while proxy_ is
 * set. Enabling joins the physics world; disabling and destruction leave it. Without a proxy,
 * setters only store, getters fall back to the stored values or the transform, and pushes are
 * dropped with a warning. Mass and kinematic changes rebuild the body, while gravity, drag and
 * velocities are applied to the existing one.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"

namespace fps {

namespace {
btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 Fps(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
}  // namespace

void RigidBody::Reflect(TypeBuilder<RigidBody>& b) {
    b.Field("mass", &RigidBody::mass_)
        .Field("isKinematic", &RigidBody::isKinematic_)
        .Field("useGravity", &RigidBody::useGravity_)
        .Field("drag", &RigidBody::drag_)
        .Field("angularDrag", &RigidBody::angularDrag_)
        .Field("velocity", &RigidBody::velocity_)
        .Operation("WakeUp", &RigidBody::WakeUp)
        .Operation("Sleep", &RigidBody::Sleep);
}

RigidBody::~RigidBody() {
    world_.Leave(*this, &PhysicsWorld::RemoveBody);
}

void RigidBody::OnEnabled() {
    world_.Join(*this, &PhysicsWorld::AddBody);
}

void RigidBody::OnDisabled() {
    world_.Leave(*this, &PhysicsWorld::RemoveBody);
}

void RigidBody::Changed() {
    if (proxy_ && world_) world_->RebuildBody(*this);
}

bool RigidBody::Simulated() const {
    return proxy_ && !isKinematic_;
}

void RigidBody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives. Bullet
    // treats a mass of 0 as a static body.
    if (!(mass > 0)) {
        Log::Warning("rigid body on '" + Name() + "': mass must be above 0, not " +
                     std::to_string(mass) + "; kept " + std::to_string(mass_));
        return;
    }
    mass_ = mass;
    Changed();
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    Changed();
}

void RigidBody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (proxy_) {
        // Bullet keeps gravity per body, so a zero vector switches it off for this one alone. The
        // activation lets a body asleep in mid-air start to fall.
        proxy_->body->setGravity(use ? world_->BulletWorld()->getGravity() : btVector3(0, 0, 0));
        proxy_->body->activate(true);
    }
}

void RigidBody::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    // Bullet's damping is a fraction, so a drag of 3 is stored as 3 but applied as 1. setDamping
    // takes both values together, hence the angular one is passed along.
    if (proxy_) proxy_->body->setDamping(std::min(drag_, 1.0f), std::min(angularDrag_, 1.0f));
}

void RigidBody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (proxy_) proxy_->body->setDamping(std::min(drag_, 1.0f), std::min(angularDrag_, 1.0f));
}

Vector3 RigidBody::Velocity() const {
    return proxy_ ? Fps(proxy_->body->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(Vector3 v) {
    velocity_ = v;
    // Bullet receives the velocity only when the body is simulated. velocity_ is the last value
    // set, not the current one, which Velocity() reads from Bullet.
    if (!proxy_ || isKinematic_) return;
    proxy_->body->setLinearVelocity(Bt(v));
    proxy_->body->activate(true);
}

Vector3 RigidBody::AngularVelocity() const {
    return proxy_ ? Fps(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (!proxy_ || isKinematic_) return;
    proxy_->body->setAngularVelocity(Bt(w));
    proxy_->body->activate(true);
}

Vector3 RigidBody::WorldCenterOfMass() const {
    return proxy_ ? Fps(proxy_->body->getCenterOfMassPosition()) : GetTransform().Position();
}

namespace {
// Kinematic bodies take no pushes; bodies out of the world cannot.
btRigidBody* PushTarget(const RigidBody& rb, detail::BodyProxy* proxy, const char* what) {
    if (!proxy) {
        Log::Warning(std::string(what) + " on '" + rb.Name() +
                     "': the rigid body is not in the world (disabled or inactive)");
        return nullptr;
    }
    // Null covers both refusals, so callers just return; only a missing proxy is logged, and a
    // kinematic body ignores pushes silently.
    return rb.IsKinematic() ? nullptr : proxy->body;
}
}  // namespace

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* body = PushTarget(*this, proxy_, "AddForce");
    if (!body) return;
    btVector3 f = Bt(force);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: 5 on a mass of 2
            // applies a force of 10 and accelerates by 5. Forces add up until the step uses them,
            // whereas impulses change the velocity at once.
            body->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body->applyCentralImpulse(f * mass_);
            break;
    }
    // A sleeping body is not integrated, so the push would not move it without this.
    body->activate(true);
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* body = PushTarget(*this, proxy_, "AddTorque");
    if (!body) return;
    btVector3 t = Bt(torque);
    // Accelerations become torques through the body's inertia.
    btMatrix3x3 inertia = body->getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies torque by the inverse inertia, which cancels this product and
            // leaves `t` as the angular acceleration.
            body->applyTorque(inertia * t);
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body->applyTorqueImpulse(inertia * t);
            break;
    }
    body->activate(true);
}

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    btRigidBody* body = PushTarget(*this, proxy_, "AddForceAtPosition");
    if (!body) return;
    btVector3 f = Bt(force);
    // Bullet expects the offset from the centre of mass in world axes. The farther the line of
    // force passes from that centre, the more the body spins.
    btVector3 rel = Bt(position) - body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            body->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            body->applyImpulse(f * mass_, rel);
            break;
    }
    body->activate(true);
}

void RigidBody::AddExplosionForce(float force, Vector3 position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    btRigidBody* body = PushTarget(*this, proxy_, "AddExplosionForce");
    if (!body) return;
    // Distance to the body's box, so large bodies near the blast feel it fully.
    btVector3 mn, mx;
    body->getCollisionShape()->getAabb(body->getWorldTransform(), mn, mx);
    btVector3 p = Bt(position);
    btVector3 nearest = p;
    // Clamps the blast point into the box: with a box from -1 to 1 on each axis and a blast at (4,
    // 0, 0), the nearest point is (1, 0, 0) and the distance 3. A blast inside the box has
    // distance 0.
    nearest.setMax(mn);
    nearest.setMin(mx);
    float distance = (nearest - p).length();
    if (radius > 0 && distance > radius) return;
    // With distance 3 and radius 6 half the force remains. A radius of 0 or less means no limit
    // and no falloff.
    float falloff = radius > 0 ? 1 - distance / radius : 1;
    // Lowering only the origin of the direction tilts the push upwards; distance and falloff still
    // use the real position.
    btVector3 from = p - btVector3(0, upwardsModifier, 0);
    btVector3 dir = body->getCenterOfMassPosition() - from;
    // A blast at the centre of mass has no direction to normalise, so it pushes straight up.
    dir = dir.fuzzyZero() ? btVector3(0, 1, 0) : dir.normalized();
    AddForce(Fps(dir * (force * falloff)), mode);
}

void RigidBody::MovePosition(Vector3 position) {
    if (!proxy_) {
        GetTransform().SetPosition(position);
        return;
    }
    // A target holds both a position and a rotation. The first move fills the other half from the
    // transform, and a following MoveRotation keeps this position, so the two can be called in
    // either order.
    if (!proxy_->hasTarget) proxy_->targetRotation = GetTransform().Rotation();
    proxy_->hasTarget = true;
    proxy_->targetPosition = position;
}

void RigidBody::MoveRotation(Quaternion rotation) {
    if (!proxy_) {
        GetTransform().SetRotation(rotation);
        return;
    }
    if (!proxy_->hasTarget) proxy_->targetPosition = GetTransform().Position();
    proxy_->hasTarget = true;
    proxy_->targetRotation = rotation.Normalized();
}

bool RigidBody::IsSleeping() const {
    return Simulated() && !proxy_->body->isActive();
}

void RigidBody::Sleep() {
    if (!Simulated()) return;
    // Stops the motion first, so that a later wake-up does not resume the old velocity.
    proxy_->body->setLinearVelocity(btVector3(0, 0, 0));
    proxy_->body->setAngularVelocity(btVector3(0, 0, 0));
    proxy_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (Simulated()) proxy_->body->activate(true);
}

}  // namespace fps
