/*
 * Asks Bullet what a character mover's capsule or a ray from it would hit on a move and what the
 * capsule overlaps at a trial centre, and puts its collision object in place. One filter serves
 * the sweep, the ray and the contact test: it first turns away whole Bullet objects, then judges
 * the single collider behind a hit. None of these calls brings changed transforms into Bullet
 * first, so they answer from the poses Bullet holds at that moment. A mover without a proxy hits
 * nothing and is not placed.
 */
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/QueryCallbacks.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"

namespace fps {

namespace {

// What a mover's capsule bumps into: solid shapes of layers that collide with
// its own, not on its own object, not ignored.
struct MoverFilter {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& self;
    std::uint32_t collides;
    // Sweeps: the unit direction of the move.
    btVector3 along{0, 0, 0};
    // Runs on whole Bullet objects, before any shape is tested. A body's object can stand for
    // several colliders, so passing here is not enough: AcceptChild still has to judge the one
    // that was hit.
    bool Accept(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self.object) return false;
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        // One shared bit is enough: with `collides` 0b101, group 0b100 passes and group 0b010 does
        // not.
        if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & collides) == 0)
            return false;
        if (o->getUserIndex() == detail::kColliderObject) {
            auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
            if (&p->collider->Owner() == &self.collider->Owner()) return false;
            if (m.Ignored(self.id, p->id)) return false;
        } else if (o->getUserIndex() == detail::kBodyObject) {
            auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            if (&b->rigidBody->Owner() == &self.collider->Owner()) return false;
        }
        return true;
    }
    // Repeats the layer, trigger, owner and ignore tests on one collider, because a compound's
    // children have layers and trigger flags of their own. A hit that resolves to no collider is
    // dropped.
    bool AcceptChild(const ColliderProxy* p) const {
        return p && !p->trigger && (collides & static_cast<std::uint32_t>(LayerBit(p->layer))) &&
               &p->collider->Owner() != &self.collider->Owner() && !m.Ignored(self.id, p->id) &&
               p->collider->IsLive();
    }
    // Moving along or away from a surface it touches does not stop it.
    bool Blocks(btScalar, const btVector3& normal) const { return normal.dot(along) < -1e-3f; }
};

// Keeps the `max` deepest contacts in the caller's array. With `max` 2 and depths 0.01, 0.03 and
// 0.02, the third replaces 0.01, leaving 0.02 and 0.03 for MoverContacts to sort.
struct MoverOverlaps : btCollisionWorld::ContactResultCallback {
    MoverFilter filter;
    MoverContact* out;
    int max;
    int count = 0;
    MoverOverlaps(MoverFilter f, MoverContact* o, int n) : filter(f), out(o), max(n) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet gives overlap as a negative distance, so -0.02 becomes a depth of 0.02.
        float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        // Bullet may report the pair in either order; the other side's object, its child index and
        // the normal's sign all follow from this.
        bool selfFirst = w0->getCollisionObject() == filter.self.object;
        ColliderProxy* p =
            filter.m.Resolve(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                             selfFirst ? index1 : index0);
        if (!filter.AcceptChild(p)) return 0;
        // The normal on B points from B towards A.
        btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        MoverContact c{Fps(n), depth};
        if (count < max) {
            out[count++] = c;
        } else {
            // Reached only with a full array. MoverContacts refuses a `max` of 0 or less, so there
            // is always an element to find.
            auto* shallow = std::min_element(
                out, out + max, [](const auto& a, const auto& b) { return a.depth < b.depth; });
            if (shallow->depth < depth) *shallow = c;
        }
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::SweepMover(const CharacterMover& mover, Vector3 from, Vector3 delta,
                              MoverHit& hit) {
    ColliderProxy* p = mover.proxy_;
    float len = delta.Magnitude();
    // Also keeps the division by `len` below away from zero.
    if (!p || !p->shape || len < 1e-7f) return false;
    // The unit direction is what Blocks tests against: a wall met head on gives -1 and stops the
    // move, a floor under a level move gives 0 and does not.
    detail::SweepHit<MoverFilter> cb(
        MoverFilter{*impl_, *p, impl_->layerCollision[p->layer & 31], Bt(delta / len)});
    // The cast to a convex shape is unchecked, so a mover's proxy must hold one. Both ends have no
    // rotation: the capsule slides without turning.
    impl_->dynamics.convexSweepTest(
        static_cast<btConvexShape*>(p->shape), btTransform(btQuaternion::getIdentity(), Bt(from)),
        btTransform(btQuaternion::getIdentity(), Bt(from + delta)), cb, 0);
    if (!cb.proxy) return false;
    // The fraction is of this move: 0.25 of a move of length 2 is a distance of 0.5.
    hit.distance = cb.m_closestHitFraction * len;
    hit.normal = Fps(cb.normal).Normalized();
    hit.point = Fps(cb.point);
    hit.collider = cb.proxy->collider;
    return true;
}

bool PhysicsWorld::RaycastMover(const CharacterMover& mover, Vector3 from, Vector3 delta,
                                MoverHit& hit) {
    ColliderProxy* p = mover.proxy_;
    // The same 1e-7 limit on length as in SweepMover, squared to spare a root.
    if (!p || delta.SqrMagnitude() < 1e-14f) return false;
    detail::RayHits<MoverFilter> cb(MoverFilter{*impl_, *p, impl_->layerCollision[p->layer & 31]});
    impl_->dynamics.rayTest(Bt(from), Bt(from + delta), cb);
    if (!cb.proxy) return false;
    hit.distance = cb.m_closestHitFraction * delta.Magnitude();
    hit.normal = Fps(cb.normal).Normalized();
    hit.point = from + delta * cb.m_closestHitFraction;
    hit.collider = cb.proxy->collider;
    return true;
}

int PhysicsWorld::MoverContacts(const CharacterMover& mover, Vector3 center, MoverContact* out,
                                int max) {
    ColliderProxy* p = mover.proxy_;
    if (!p || !p->object || max <= 0) return 0;
    // The object itself is moved to the trial centre and left there; PlaceMover settles where it
    // finally stands.
    p->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    MoverFilter filter{*impl_, *p, impl_->layerCollision[p->layer & 31]};
    MoverOverlaps cb(filter, out, max);
    impl_->dynamics.contactTest(p->object, cb);
    // Deepest first, so a caller can begin with the worst overlap.
    std::sort(out, out + cb.count, [](const auto& a, const auto& b) { return a.depth > b.depth; });
    return cb.count;
}

void PhysicsWorld::PlaceMover(CharacterMover& mover, Vector3 center) {
    ColliderProxy* p = mover.proxy_;
    if (!p) return;
    // Stores the transform's position, not `center`, and does so even when there is no Bullet
    // object.
    p->position = mover.GetTransform().Position();
    if (!p->object) return;
    p->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    p->object->setInterpolationWorldTransform(p->object->getWorldTransform());
    // Casts and contact tests find objects through their broadphase boxes; with a stale box they
    // would look for the mover at its old place.
    impl_->dynamics.updateSingleAabb(p->object);
}

}  // namespace fps
