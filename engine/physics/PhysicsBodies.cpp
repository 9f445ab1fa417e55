/*
 * Builds the Bullet side of colliders, rigid bodies and joints, and rebuilds it when they change.
 * Attach gives a collider its role and shape, then makes it part of a body or gives it a collision
 * object of its own; Detach undoes this. RebuildBody refits a body to its children and raises its
 * version, by which BuildJoints sees that constraints on that body must be remade. A Bullet body's
 * frame lies at the centre of mass, not at the object's origin; comPosition and comRotation hold
 * the shift between the two.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/RigidBody.h"

namespace fps {

// A RigidBody without a proxy is passed over and the search goes on upwards, so the collider may
// end up on a body further up.
BodyProxy* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.Owner(); o; o = o->Parent())
        if (RigidBody* rb = o->GetComponent<RigidBody>())
            if (rb->proxy_) return rb->proxy_;
    return nullptr;
}

ColliderProxy* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int child) const {
    if (!o) return nullptr;
    // The user index tells which type the user pointer has, so it must be checked before the cast.
    if (o->getUserIndex() == detail::kColliderObject)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == detail::kBodyObject) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        // A body without children has only its placeholder shape, which belongs to no collider.
        if (b->children.empty()) return nullptr;
        // Compound hits name the child; a single child is the only answer.
        if (child < 0 || child >= static_cast<int>(b->children.size())) child = 0;
        // Bullet's child index fits this list because RebuildBody adds the shapes to the compound
        // in the order of `children`.
        return b->children[static_cast<std::size_t>(child)];
    }
    return nullptr;
}

void PhysicsWorld::Impl::Attach(ColliderProxy& p) {
    Collider& c = *p.collider;
    ShapeDesc d;
    bool hasShape = c.DescribeShape(d);
    Pose pose = WorldPose(c.GetTransform());
    p.layer = c.Owner().Layer();
    p.trigger = c.IsTrigger();
    p.body = nullptr;
    // A mover does not look for a body, and its shape ignores the rotation and scale of its
    // object.
    if (dynamic_cast<CharacterMover*>(&c)) {
        p.role = ProxyRole::Mover;
        pose.rotation = Quaternion::Identity();
        pose.scale = Vector3::One();
        p.shape = hasShape ? BuildShape(p, d, pose.scale) : nullptr;
        if (p.shape) MakeOwnObject(p, pose);
        return;
    }
    BodyProxy* b = FindBody(c);
    // Triggers and concave meshes stay out of the body's own shape. Under a body, a solid box
    // becomes a BodyChild and a trigger box a Follower; without a body both are Static.
    bool follows = p.trigger || d.kind == ColliderShape::Mesh;
    p.role = b ? (follows ? ProxyRole::Follower : ProxyRole::BodyChild) : ProxyRole::Static;
    p.body = b;
    // Role and body are already set here, so AttachedRigidBody still answers for a collider that
    // has no shape.
    if (!hasShape) return;
    p.shape = BuildShape(p, d, pose.scale);
    if (!p.shape) return;
    if (p.role == ProxyRole::BodyChild) {
        b->children.push_back(&p);
        RebuildBody(*b);
    } else {
        MakeOwnObject(p, pose);
        if (p.role == ProxyRole::Follower) {
            b->followers.push_back(&p);
            if (d.kind == ColliderShape::Mesh && !p.trigger && !b->rigidBody->IsKinematic())
                Log::Warning("mesh collider on '" + c.Owner().Name() +
                             "' moves with its rigid body but does not shape its collisions; "
                             "set it convex");
        }
    }
    if (!ignored.empty()) RefreshIgnores();
}

void PhysicsWorld::Impl::Detach(ColliderProxy& p) {
    if (p.role == ProxyRole::BodyChild && p.body) {
        auto& ch = p.body->children;
        auto it = std::find(ch.begin(), ch.end(), &p);
        // A child whose shape could not be built was not put on the list, and the body then needs
        // no rebuild.
        if (it != ch.end()) {
            ch.erase(it);
            // The body still points at this shape until it is rebuilt.
            RebuildBody(*p.body);
        }
    } else if (p.role == ProxyRole::Follower && p.body) {
        std::erase(p.body->followers, &p);
    }
    // The shape is released only after the body or the collider's own object has let go of it,
    // since Bullet refers to shapes by plain pointers.
    DestroyOwnObject(p);
    ReleaseShape(p);
    p.body = nullptr;
}

// The pose of a child's shape in the frame of its body's object, and the
// child's own scale.
Pose PhysicsWorld::Impl::BodyChildPose(Vector3 bodyPosition, Quaternion bodyRotation,
                                       const ColliderProxy& p) const {
    Pose cp = WorldPose(p.collider->GetTransform());
    // The offset takes the collider's own scale and rotation before it moves into the body's
    // frame. Without rotation, a body at x = 10 and a collider at x = 12 with scale 2 and centre x
    // = 1 give 14 in the world and 4 in the body. The body's scale is not divided out, so the
    // result is in world units.
    Vector3 center = cp.position + cp.rotation * Vector3::Scale(p.collider->Center(), cp.scale);
    Quaternion inv = bodyRotation.Inverse();
    return {inv * (center - bodyPosition), (inv * cp.rotation).Normalized(), cp.scale};
}

void PhysicsWorld::Impl::RebuildBody(BodyProxy& b) {
    RigidBody& rb = *b.rigidBody;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    // Velocities outlive the rebuild: Bullet has the current ones while the body is in its world,
    // the component otherwise. The body has to leave the world because its group and mask are
    // handed over only when it is added.
    if (b.inWorld) {
        lin = b.body->getLinearVelocity();
        ang = b.body->getAngularVelocity();
        dynamics.removeRigidBody(b.body);
        b.inWorld = false;
    } else {
        lin = Bt(rb.velocity_);
        ang = Bt(rb.angularVelocity_);
    }
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);

    Pose pose = WorldPose(rb.GetTransform());
    b.position = pose.position;
    b.rotation = pose.rotation;
    b.scale = pose.scale;

    // Bullet takes a mass of 0 to mean a body that does not move, so zero and negative masses are
    // raised to a tiny positive one.
    const float mass = std::max(rb.mass_, 1e-4f);
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(0, 0, 0);
    int group = 0, mask = 0;
    float friction = 0, bounce = 0;
    btCollisionShape* shape = b.placeholder;
    if (b.children.size() == 1) {
        // A lone shape is the body's own, with no compound around it (a
        // one-child compound made a pile of boxes step 1.3 times slower):
        // the body frame sits on the shape, and the shape's offset from the
        // object becomes the centre-of-mass shift.
        ColliderProxy& c = *b.children[0];
        Pose local = BodyChildPose(b.position, b.rotation, c);
        c.localPosition = local.position;
        c.localRotation = local.rotation;
        c.scale = local.scale;
        principal = Bt(local.position, local.rotation);
        c.shape->calculateLocalInertia(mass, inertia);
        shape = c.shape;
        group = GroupOf(c);
        mask = MaskOf(c);
        friction = c.collider->Friction();
        bounce = c.collider->Bounciness();
    } else if (!b.children.empty()) {
        float total = 0;
        for (ColliderProxy* c : b.children) {
            Pose local = BodyChildPose(b.position, b.rotation, *c);
            c->localPosition = local.position;
            c->localRotation = local.rotation;
            c->scale = local.scale;
            b.compound->addChildShape(Bt(local.position, local.rotation), c->shape);
            total += c->volume;
            // Bullet filters a body as a whole, so the body gets the union of its children's
            // groups and masks.
            group |= GroupOf(*c);
            mask |= MaskOf(*c);
            friction += c->collider->Friction();
            bounce += c->collider->Bounciness();
        }
        // The mass is shared out by volume: mass 6 over volumes 1 and 2 gives 2 and 4. If the
        // volumes add up to 0, each child gets an equal share.
        std::vector<btScalar> masses(b.children.size());
        for (std::size_t i = 0; i < masses.size(); ++i)
            masses[i] = mass * (total > 0 ? b.children[i]->volume / total : 1.0f / masses.size());
        // Finds the common centre of mass and the axes along which the inertia is diagonal, the
        // only form setMassProps takes.
        b.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // Children move into the body frame: centre of mass, principal axes.
        btTransform inv = principal.inverse();
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
            b.compound->updateChildTransform(i, inv * b.compound->getChildTransform(i), false);
        // The loop passes false to put off the bounds, which are then worked out once for all
        // children.
        b.compound->recalculateLocalAabb();
        shape = b.compound;
        friction /= b.children.size();
        bounce /= b.children.size();
    } else {
        // The placeholder gives a body without colliders some inertia and a shape to hold. Its
        // group and mask stay 0, which by Bullet's usual filter test pairs it with nothing.
        b.placeholder->calculateLocalInertia(mass, inertia);
        friction = 0.5f;
    }
    b.comPosition = Fps(principal.getOrigin());
    b.comRotation = Fps(principal.getRotation());

    btRigidBody* body = b.body;
    b.shape = shape;
    body->setCollisionShape(shape);
    body->setFriction(friction);
    body->setRestitution(bounce);
    body->setDamping(std::clamp(rb.drag_, 0.0f, 1.0f), std::clamp(rb.angularDrag_, 0.0f, 1.0f));
    // Each body carries its own gravity so that it can be switched off.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb.isKinematic_) {
        body->setCollisionFlags(
            (body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
            ~btCollisionObject::CF_STATIC_OBJECT);
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(
            body->getCollisionFlags() &
            ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        body->setMassProps(mass, inertia);
        // It has to be forced: setActivationState does not leave DISABLE_DEACTIVATION, which a
        // body that was kinematic before still has.
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        // Small fast bodies (grenades, debris) are swept so they do not tunnel.
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = (mx - mn) * 0.5f;
        // Half of the thinnest side sets the limit: a box of 2 x 1 x 0.2 gives 0.1, so moving
        // further than that in one step is swept with a sphere of radius 0.05.
        float small = std::max(1e-3f, ext[ext.minAxis()]);
        body->setCcdMotionThreshold(small);
        body->setCcdSweptSphereRadius(small * 0.5f);
    }
    body->updateInertiaTensor();
    // The object's pose is followed by the centre-of-mass shift. The interpolation transform is
    // set as well, so that Bullet does not blend from the place where the body was before.
    btTransform wt = Bt(pose.position, pose.rotation) * principal;
    body->setWorldTransform(wt);
    body->setInterpolationWorldTransform(wt);
    body->setCenterOfMassTransform(wt);
    dynamics.addRigidBody(body, group, mask);
    b.inWorld = true;
    // This comes after setMassProps because setGravity multiplies by the mass the body has at that
    // moment.
    body->setGravity(rb.useGravity_ ? dynamics.getGravity() : btVector3(0, 0, 0));
    if (!rb.isKinematic_) {
        body->setLinearVelocity(lin);
        body->setAngularVelocity(ang);
        body->activate(true);
    }
    // Constraint frames are relative to the centre of mass, which may just have moved.
    ++b.version;
    if (!ignored.empty()) RefreshIgnores();
}

// ---- joints ----------------------------------------------------------------------

void PhysicsWorld::Impl::DestroyConstraint(JointProxy& j) {
    if (!j.constraint) return;
    // The world keeps a plain pointer to the constraint, so it must be removed there before it is
    // deleted.
    dynamics.removeConstraint(j.constraint);
    delete j.constraint;
    j.constraint = nullptr;
}

void PhysicsWorld::Impl::BuildJoints() {
    for (auto& jp : joints) {
        JointProxy& j = *jp;
        Joint& joint = *j.joint;
        RigidBody* own = joint.GetComponent<RigidBody>();
        BodyProxy* a = own ? own->proxy_ : nullptr;
        RigidBody* connected = joint.ConnectedBody();
        BodyProxy* b = connected ? connected->proxy_ : nullptr;
        // A constraint is dropped when the joint's settings changed, when either end is now a
        // different body, or when a body was rebuilt since, for example from version 3 to 4. Those
        // still up to date are skipped below.
        if (j.constraint && (j.dirty || a != j.a || b != j.b || (a && a->version != j.versionA) ||
                             (b && b->version != j.versionB)))
            DestroyConstraint(j);
        if (j.constraint) continue;
        // The joint stays without a constraint and is tried again on the next call. A connected
        // body that is not in the world yet must not be taken for none, which would pin the joint
        // to the world. Only a missing body of its own is reported, and only once.
        if (!a || (connected && !b)) {
            if (!a && !j.warned) {
                Log::Warning("joint on '" + joint.Owner().Name() +
                             "' needs a rigid body in the world on its own object");
                j.warned = true;
            }
            continue;
        }
        const Transform& t = joint.GetTransform();
        btVector3 anchor = Bt(t.TransformPoint(joint.Anchor()));
        btVector3 axis = Bt(t.TransformDirection(joint.Axis()));
        if (axis.fuzzyZero()) axis = btVector3(1, 0, 0);
        axis.normalize();
        btVector3 second, third;
        auto* cone = dynamic_cast<ConeTwistJoint*>(&joint);
        if (cone) {
            second = Bt(t.TransformDirection(cone->SwingAxis()));
            // Takes away the part along the twist axis: with axis (1, 0, 0), a swing axis of (1,
            // 1, 0) becomes (0, 1, 0).
            second -= axis * axis.dot(second);
        }
        // Without a swing axis, or with one parallel to the twist axis, an arbitrary perpendicular
        // is used.
        if (!cone || second.fuzzyZero()) btPlaneSpace1(axis, second, third);
        second.normalize();
        third = axis.cross(second);
        btMatrix3x3 basis;
        btTransform frame;
        btTypedConstraint* c = nullptr;
        if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
            // Bullet hinges turn about the frame's Z axis.
            basis.setValue(second.x(), third.x(), axis.x(), second.y(), third.y(), axis.y(),
                           second.z(), third.z(), axis.z());
            frame = btTransform(basis, anchor);
            // The world-space frame is expressed relative to each body's centre of mass. With two
            // bodies both ends therefore agree at the moment of building, and the limits count
            // from the pose they have then.
            btTransform fa = a->body->getCenterOfMassTransform().inverse() * frame;
            btHingeConstraint* h =
                b ? new btHingeConstraint(*a->body, *b->body, fa,
                                          b->body->getCenterOfMassTransform().inverse() * frame)
                  : new btHingeConstraint(*a->body, fa);
            if (hinge->UseLimits())
                h->setLimit(hinge->LowerLimit() * kDeg2Rad, hinge->UpperLimit() * kDeg2Rad);
            c = h;
        } else {
            // Cone twist: X is the twist axis.
            basis.setValue(axis.x(), second.x(), third.x(), axis.y(), second.y(), third.y(),
                           axis.z(), second.z(), third.z());
            frame = btTransform(basis, anchor);
            btTransform fa = a->body->getCenterOfMassTransform().inverse() * frame;
            btConeTwistConstraint* ct =
                b ? new btConeTwistConstraint(*a->body, *b->body, fa,
                                              b->body->getCenterOfMassTransform().inverse() * frame)
                  : new btConeTwistConstraint(*a->body, fa);
            // Joints other than hinges all get this constraint, but only a ConeTwistJoint sets
            // spans; another keeps Bullet's defaults.
            if (cone)
                ct->setLimit(cone->SwingSpan1() * kDeg2Rad, cone->SwingSpan2() * kDeg2Rad,
                             cone->TwistSpan() * kDeg2Rad);
            c = ct;
        }
        // Bullet's flag turns collisions between the linked bodies off, hence the negation.
        dynamics.addConstraint(c, !joint.EnableCollision());
        j.constraint = c;
        // Records what the constraint was built from, for the comparison on the next call. Without
        // a second body its version is not compared, so 0 will do.
        j.a = a;
        j.b = b;
        j.versionA = a->version;
        j.versionB = b ? b->version : 0;
        j.dirty = false;
    }
}

}  // namespace fps
