#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace fps {

PhysicsWorld::Impl::Watching& PhysicsWorld::Impl::WatchingSlot(std::uint32_t slot) {
    if (slot >= watching.size()) watching.resize(slot + 1);
    return watching[slot];
}

void PhysicsWorld::Impl::Watch(ColliderProxy& p, Transform& t) {
    Unwatch(p);
    p.watched.Reset(&t);
    p.watchedSlot = t.Slot();
    WatchingSlot(p.watchedSlot).colliders.push_back(&p);
    t.Watch(*this);
}

void PhysicsWorld::Impl::Watch(BodyProxy& b, Transform& t) {
    Unwatch(b);
    b.watched.Reset(&t);
    b.watchedSlot = t.Slot();
    WatchingSlot(b.watchedSlot).body = &b;
    t.Watch(*this);
}

// A dying transform is not told (its memory may be gone by the time a
// destructor leaves); its watches all end when the world frees it.
void PhysicsWorld::Impl::Unwatch(ColliderProxy& p) {
    if (!p.watched.Raw()) return;
    if (Transform* t = p.watched.Get()) t->Unwatch();
    std::erase(WatchingSlot(p.watchedSlot).colliders, &p);
    p.watched.Reset();
}

void PhysicsWorld::Impl::Unwatch(BodyProxy& b) {
    if (!b.watched.Raw()) return;
    if (Transform* t = b.watched.Get()) t->Unwatch();
    Watching& w = WatchingSlot(b.watchedSlot);
    if (w.body == &b) w.body = nullptr;
    b.watched.Reset();
}

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& p, const Transform& t) {
    ++poseSyncs;
    int layer = t.Owner().Layer();
    if (layer != p.layer) {
        p.layer = layer;
        SetFilter(p.object, GroupOf(p), MaskOf(p));
    }
    if (p.role == ProxyRole::Mover) {
        Vector3 pos = t.Position();
        if (pos != p.position) PlaceOwnObject(p, {pos, Quaternion::Identity(), Vector3::One()});
        return;
    }
    if (!p.object) return;
    Pose pose = WorldPose(t);
    if (pose.scale != p.scale) {
        // New dimensions: a new shape and object.
        Detach(p);
        Attach(p);
        return;
    }
    if (pose.position != p.position || pose.rotation != p.rotation) PlaceOwnObject(p, pose);
}

void PhysicsWorld::Impl::SyncBody(BodyProxy& b) {
    // A body is compared once per sync, however many of its parts moved.
    if (b.syncPass == syncPass) return;
    b.syncPass = syncPass;
    ++poseSyncs;
    RigidBody& rb = *b.rigidBody;
    bool rebuild = false;
    for (ColliderProxy* c : b.children) {
        if (c->collider->Owner().Layer() != c->layer) {
            c->layer = c->collider->Owner().Layer();
            rebuild = true;
        }
    }
    Pose pose = WorldPose(rb.GetTransform());
    if (pose.scale != b.scale) rebuild = true;
    if (!rebuild) {
        // Children on other objects may have moved against the body.
        for (ColliderProxy* c : b.children) {
            if (&c->collider->Owner() == &rb.Owner()) continue;
            Pose local = BodyChildPose(pose.position, pose.rotation, *c);
            if ((local.position - c->localPosition).SqrMagnitude() > 1e-8f ||
                std::fabs(Quaternion::Dot(local.rotation, c->localRotation)) < 1 - 1e-6f ||
                local.scale != c->scale) {
                rebuild = true;
                break;
            }
        }
    }
    if (rebuild) {
        RebuildBody(b);
        return;
    }
    if (pose.position == b.position && pose.rotation == b.rotation) return;
    b.position = pose.position;
    b.rotation = pose.rotation;
    btTransform wt = Bt(pose.position, pose.rotation) * Bt(b.comPosition, b.comRotation);
    b.body->setWorldTransform(wt);
    if (!rb.isKinematic_) {
        // Moved by code: a teleport, not a motion the solver should see.
        b.body->setInterpolationWorldTransform(wt);
        b.body->setCenterOfMassTransform(wt);
        b.body->activate(true);
    }
    if (b.inWorld) dynamics.updateSingleAabb(b.body);
}

void PhysicsWorld::Impl::SyncTransform(Transform& t) {
    if (t.Slot() >= watching.size()) return;
    Watching& w = watching[t.Slot()];
    if (w.body) SyncBody(*w.body);
    // By index: a rescaled collider is rebuilt, which leaves the list as it is.
    for (std::size_t i = 0; i < w.colliders.size(); ++i) {
        ColliderProxy& p = *w.colliders[i];
        if (p.role != ProxyRole::BodyChild)
            SyncCollider(p, t);
        else if (p.body)
            SyncBody(*p.body);
    }
}

void PhysicsWorld::Impl::SyncChanged() {
    if (changed.empty()) return;
    ++syncPass;
    // By index: a rescaled collider is rebuilt on the way.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        Transform* t = changed[i].Get();
        if (!t || !t->ChangePending()) continue;
        t->TakeChange();
        SyncTransform(*t);
    }
    changed.clear();
}

void PhysicsWorld::Impl::PlaceFollowers(BodyProxy& b) {
    for (ColliderProxy* f : b.followers)
        PlaceOwnObject(*f, WorldPose(f->collider->GetTransform()));
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& bp : bodies) {
        BodyProxy& b = *bp;
        RigidBody& rb = *b.rigidBody;
        if (!b.inWorld) continue;
        Transform& t = rb.GetTransform();
        if (b.hasTarget) {
            b.hasTarget = false;
            t.SetPositionAndRotation(b.targetPosition, b.targetRotation);
        } else if (rb.isKinematic_ || !b.body->isActive()) {
            continue;
        } else {
            btTransform wt =
                b.body->getWorldTransform() * Bt(b.comPosition, b.comRotation).inverse();
            t.SetPositionAndRotation(Fps(wt.getOrigin()), Fps(wt.getRotation()).Normalized());
        }
        // What the transform reads back is what the next sync compares with.
        b.position = t.Position();
        b.rotation = t.Rotation();
        PlaceFollowers(b);
    }
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncChanged();
}

std::uint64_t PhysicsWorld::PoseSyncs() const {
    return impl_->poseSyncs;
}

}  // namespace fps
