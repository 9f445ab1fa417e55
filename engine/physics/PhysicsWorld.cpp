/*
 * Connects scene components to a Bullet dynamics world and runs the physics step. Every registered
 * collider, body and joint has a proxy owned by a list in Impl, and the component holds a raw
 * pointer to it; a null proxy_ means unregistered, so repeated Add or Remove calls do nothing.
 * Simulate pushes changed transforms into Bullet, steps once, writes poses back and looks for
 * trigger contacts. AfterSimulate then delivers the queued trigger entries, so it has to follow
 * Simulate. The remaining methods change layer and pair filtering and cache meshes and layer
 * names.
 */
#include "engine/physics/PhysicsWorld.h"

#include <filesystem>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
}

bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                             btBroadphaseProxy* b) const {
    // Both sides must accept each other. With group 1, mask 2 against group 2, mask 4, the second
    // test passes (2 & 2) but the first gives 1 & 4 = 0, so the pair is rejected.
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
        return false;
    // Static, kinematic and mover objects never push each other; a pair of
    // them would only cost narrowphase tests. Triggers and queries test by
    // hand and do not need pairs.
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
    // All 32 bits set in every row: each layer collides with each other until IgnoreLayerCollision
    // clears bits.
    impl_->layerCollision.fill(0xFFFFFFFFu);
    impl_->dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static objects are refreshed by hand when they move.
    impl_->dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes (their scenes unload
    // first); anything still here is cut loose so it cannot reach back.
    Impl& m = *impl_;
    // Joints go first because their constraints refer to Bullet bodies that are deleted further
    // down.
    for (auto& j : m.joints) {
        m.DestroyConstraint(*j);
        j->joint->proxy_ = nullptr;
        j->joint->world_ = nullptr;
    }
    m.joints.clear();
    for (auto& p : m.colliders) {
        if (p->role != ProxyRole::BodyChild) m.DestroyOwnObject(*p);
        m.ReleaseShape(*p);
        m.Unwatch(*p);
        p->collider->proxy_ = nullptr;
        p->collider->world_ = nullptr;
    }
    m.colliders.clear();
    for (auto& b : m.bodies) {
        if (b->inWorld) m.dynamics.removeRigidBody(b->body);
        // These three are raw allocations from AddBody and are freed by hand here and in
        // RemoveBody, the body before the shapes it may point at.
        delete b->body;
        delete b->compound;
        delete b->placeholder;
        m.Unwatch(*b);
        b->rigidBody->proxy_ = nullptr;
        b->rigidBody->world_ = nullptr;
    }
    m.bodies.clear();
}

btDiscreteDynamicsWorld* PhysicsWorld::BulletWorld() const {
    return &impl_->dynamics;
}

// ---- registration -------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->id = c.InstanceId();
    ColliderProxy& ref = *p;
    c.proxy_ = &ref;
    c.world_ = this;
    impl_->byId[ref.id] = &ref;
    // Taken before the push, so it equals the proxy's position in the list. RemoveCollider relies
    // on this to find the entry without a search.
    ref.index = impl_->colliders.size();
    impl_->colliders.push_back(std::move(p));
    impl_->Attach(ref);
    impl_->Watch(ref, c.GetTransform());
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    impl_->Unwatch(*p);
    impl_->Detach(*p);
    impl_->DropContacts(p->id);
    impl_->byId.erase(p->id);
    c.proxy_ = nullptr;
    // Swapped out: nothing depends on the order of the list, and unloading
    // a scene removes its colliders one by one.
    auto& all = impl_->colliders;
    // With five colliders and at = 1, the last one moves from 4 to 1 and its index becomes 1. If
    // the removed one is already last, it swaps with itself. The pop destroys the proxy, so p must
    // not be used afterwards.
    std::size_t at = p->index;
    std::swap(all[at], all.back());
    all[at]->index = at;
    all.pop_back();
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    // Same proxy and id, so trigger contacts in progress carry on.
    if (!c.proxy_) return;
    impl_->Detach(*c.proxy_);
    impl_->Attach(*c.proxy_);
}

// Computes a world-space box from the pose Bullet holds now, not from the transform. Returns
// default bounds while the collider has no proxy, shape, body or object to measure.
Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p || !p->shape) return {};
    btVector3 mn, mx;
    if (p->role == ProxyRole::BodyChild) {
        if (!p->body) return {};
        auto& ch = p->body->children;
        // A child's position in the children list is also its index in the compound shape, so both
        // must keep the same order. A collider missing from the list yields children.size().
        int index = static_cast<int>(std::find(ch.begin(), ch.end(), p) - ch.begin());
        btTransform at = p->body->body->getWorldTransform();
        // When the body uses a single shape directly instead of the compound, there is no child
        // offset and the body's own transform is the shape's.
        if (p->body->shape == p->body->compound) {
            if (index >= p->body->compound->getNumChildShapes()) return {};
            at = at * p->body->compound->getChildTransform(index);
        }
        p->shape->getAabb(at, mn, mx);
    } else {
        if (!p->object) return {};
        p->shape->getAabb(p->object->getWorldTransform(), mn, mx);
    }
    return {Fps(mn), Fps(mx)};
}

void PhysicsWorld::AddBody(RigidBody& rb) {
    if (rb.proxy_) return;
    Impl& m = *impl_;
    auto b = std::make_unique<BodyProxy>();
    b->rigidBody = &rb;
    // Counts the ancestors of the owner: 0 for a root object, 2 for a grandchild of one.
    for (const SceneObject* o = rb.Owner().Parent(); o; o = o->Parent())
        ++b->depth;
    b->compound = new btCompoundShape();
    b->placeholder = new btSphereShape(0.05f);
    // Provisional mass and shape, there only so that the body can be constructed; RebuildBody
    // below sets it up once its colliders have been collected. The null motion state means poses
    // pass only through explicit transform calls.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->placeholder);
    b->body = new btRigidBody(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(detail::kBodyObject);
    BodyProxy& ref = *b;
    rb.proxy_ = &ref;
    rb.world_ = this;
    // Keeps bodies sorted by depth: inserting depth 1 into 0, 1, 1, 2 lands at index 3. WriteBack
    // walks this order, so a parent's transform is written before its child's and does not drag an
    // already placed child along.
    auto at = std::upper_bound(m.bodies.begin(), m.bodies.end(), ref.depth,
                               [](int d, const auto& u) { return d < u->depth; });
    m.bodies.insert(at, std::move(b));
    // Colliders below that now belong to this body move into it.
    std::vector<Collider*> below;
    rb.Owner().GetComponentsInChildren<Collider>(below);
    for (Collider* c : below) {
        // Leaves alone colliders that are not registered yet, movers, and those that FindBody
        // assigns to another body.
        ColliderProxy* p = c->proxy_;
        if (!p || p->role == ProxyRole::Mover || m.FindBody(*c) != &ref) continue;
        m.Detach(*p);
        m.Attach(*p);
    }
    m.RebuildBody(ref);
    m.Watch(ref, rb.GetTransform());
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    Impl& m = *impl_;
    // Constraints refer to the Bullet body, so they end before it is deleted. The joint proxies
    // stay registered, with both ends cleared.
    for (auto& j : m.joints)
        if (j->a == b || j->b == b) {
            m.DestroyConstraint(*j);
            j->a = j->b = nullptr;
        }
    if (b->inWorld) {
        // Copies the velocities into the component, since the Bullet body that holds them is
        // deleted below.
        rb.velocity_ = Fps(b->body->getLinearVelocity());
        rb.angularVelocity_ = Fps(b->body->getAngularVelocity());
    }
    m.Unwatch(*b);
    // Out of the world first: the body may still point at a child's shape.
    m.ForgetObject(b->body);
    if (b->inWorld) m.dynamics.removeRigidBody(b->body);
    b->inWorld = false;
    // A copy, because both lists are cleared and the proxy is destroyed before these colliders are
    // attached again.
    std::vector<ColliderProxy*> members = b->children;
    members.insert(members.end(), b->followers.begin(), b->followers.end());
    for (ColliderProxy* p : members) {
        m.DestroyOwnObject(*p);
        m.ReleaseShape(*p);
        p->body = nullptr;
    }
    b->children.clear();
    b->followers.clear();
    delete b->body;
    delete b->compound;
    delete b->placeholder;
    rb.proxy_ = nullptr;
    // Destroys the proxy b points to. This comes before the reattachment below so that no collider
    // can be put back into the body being removed.
    std::erase_if(m.bodies, [b](const auto& u) { return u.get() == b; });
    // Survivors find a new home: a body further up, or the static world.
    for (ColliderProxy* p : members)
        if (p->collider->IsLive()) m.Attach(*p);
}

void PhysicsWorld::RebuildBody(RigidBody& rb) {
    if (rb.proxy_) impl_->RebuildBody(*rb.proxy_);
}

// Only registers the joint. No constraint is made here; Simulate calls BuildJoints before each
// step.
void PhysicsWorld::AddJoint(Joint& j) {
    if (j.proxy_) return;
    auto p = std::make_unique<JointProxy>();
    p->joint = &j;
    j.proxy_ = p.get();
    j.world_ = this;
    impl_->joints.push_back(std::move(p));
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    JointProxy* p = j.proxy_;
    if (!p) return;
    impl_->DestroyConstraint(*p);
    j.proxy_ = nullptr;
    std::erase_if(impl_->joints, [p](const auto& u) { return u.get() == p; });
}

// Just marks the proxy, so several changes between two steps cost no more than one.
void PhysicsWorld::JointChanged(Joint& j) {
    if (j.proxy_) j.proxy_->dirty = true;
}

void PhysicsWorld::ComponentFreed(Component& c) {
    if (auto* t = dynamic_cast<Transform*>(&c)) {
        // Still linked to its parents here, unlike when its watchers leave:
        // the world unlinks freed subtrees without telling the transforms.
        t->DropWatches();
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
        // RemoveCollider leaves the ignored pairs in place, so they survive a collider being
        // removed and added again. They are dropped here because the component itself is going
        // away.
        RemoveCollider(*col);
        std::uint64_t id = col->InstanceId();
        if (!impl_->ignored.empty()) {
            std::erase_if(impl_->ignored,
                          [id](const auto& pr) { return pr.first == id || pr.second == id; });
        }
    } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
        RemoveBody(*rb);
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        RemoveJoint(*j);
    }
}

// ---- the step ----------------------------------------------------------------------

void PhysicsWorld::Simulate(float step) {
    Impl& m = *impl_;
    m.SyncChanged();
    for (auto& b : m.bodies) {
        if (!b->hasTarget || !b->inWorld) continue;
        // Bullet places a body by its centre of mass, so the local offset is applied to the
        // target. With target (5, 0, 0), no rotation and an offset of (0, 1, 0), Bullet gets (5,
        // 1, 0). hasTarget stays set until WriteBack copies the target to the transform.
        btTransform wt =
            Bt(b->targetPosition, b->targetRotation) * Bt(b->comPosition, b->comRotation);
        b->body->setWorldTransform(wt);
        // A kinematic body keeps its old interpolation transform, from which Bullet derives its
        // velocity: 0.1 m in a 0.02 s step gives 5 m/s, which pushes what it meets. For other
        // bodies the move is a teleport, so the old pose is overwritten too.
        if (!b->rigidBody->IsKinematic()) {
            b->body->setInterpolationWorldTransform(wt);
            b->body->setCenterOfMassTransform(wt);
            b->body->activate(true);
        }
    }
    m.BuildJoints();
    // Zero substeps makes Bullet advance by exactly one step of the given length, with no time
    // carried over to the next call.
    m.dynamics.stepSimulation(step, 0, step);
    m.WriteBack();
    m.DetectTriggers();
}

void PhysicsWorld::AfterSimulate() {
    Impl& m = *impl_;
    // Trigger handlers may move things; the next step's handlers query them.
    if (m.entries.empty()) {
        m.SyncIfChanged();
        return;
    }
    // Swapped out so that the list being walked stays untouched if a handler leads to new entries.
    m.delivering.swap(m.entries);
    for (const auto& e : m.delivering) {
        // Both objects are told, the trigger's side first. The references are resolved again for
        // each side, as a handler may have destroyed either collider.
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.trigger : e.other).Get();
            Collider* other = (side == 0 ? e.other : e.trigger).Get();
            if (!self || !other) break;
            SceneObject& o = self->Owner();
            // By index: handlers may add components.
            for (std::size_t i = 0; i < o.Components().size(); ++i) {
                Component* c = o.Components()[i].get();
                if (!c->IsLive() || !c->IsActiveAndEnabled()) continue;
                if (e.exit)
                    DeliverTriggerExit(*c, *other);
                else
                    DeliverTriggerEnter(*c, *other);
                // A handler may have destroyed the other collider; the remaining components must
                // not be handed it.
                if (!other->IsLive()) break;
            }
        }
    }
    m.delivering.clear();
    m.SyncIfChanged();
}

// This and the two methods below push pending transform changes at their point of the frame, so
// that queries made afterwards find current poses.
void PhysicsWorld::UpdateInput() {
    impl_->SyncIfChanged();
}

void PhysicsWorld::Animate(float) {
    impl_->SyncIfChanged();
}

void PhysicsWorld::Render() {
    impl_->SyncIfChanged();
}

// ---- settings --------------------------------------------------------------------------

Vector3 PhysicsWorld::Gravity() const {
    return Fps(impl_->dynamics.getGravity());
}

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->dynamics.setGravity(Bt(g));
    // Bullet's world setter passes the new value only to active bodies. Sleeping ones are set and
    // woken here, or they would stay at rest under the old gravity.
    for (auto& b : impl_->bodies)
        if (b->rigidBody->UseGravity()) {
            b->body->setGravity(Bt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    std::uint64_t ia = a.InstanceId(), ib = b.InstanceId();
    // Smaller id first, so (7, 3) and (3, 7) are both stored as (3, 7). The list stays sorted,
    // which the binary search needs.
    std::pair<std::uint64_t, std::uint64_t> pr(std::min(ia, ib), std::max(ia, ib));
    auto& v = impl_->ignored;
    auto it = std::lower_bound(v.begin(), v.end(), pr);
    bool present = it != v.end() && *it == pr;
    if (ignore == present) return;
    if (ignore) {
        v.insert(it, pr);
        // Contacts in progress end; re-allowing the pair lets it enter again.
        std::erase_if(impl_->contacts, [&](const Impl::Pair& c) {
            return (c.trigger == pr.first && c.other == pr.second) ||
                   (c.trigger == pr.second && c.other == pr.first);
        });
    } else {
        v.erase(it);
    }
    impl_->RefreshIgnores();
    // Wakes both bodies: a box asleep on a floor it now ignores would otherwise stay where it is.
    for (Collider* c : {&a, &b})
        if (c->proxy_ && c->proxy_->body && c->proxy_->body->inWorld)
            c->proxy_->body->body->activate(true);
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return impl_->Ignored(a.InstanceId(), b.InstanceId());
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Error("IgnoreLayerCollision: layers run from 0 to 31, not " + std::to_string(a) +
                   " and " + std::to_string(b));
        return;
    }
    auto& lc = impl_->layerCollision;
    // Both rows are updated to keep the table symmetric: ignoring 3 and 8 clears bit 8 in row 3
    // and bit 3 in row 8. IsLayerCollisionIgnored reads one row and depends on that. The range
    // check above also keeps the shifts defined.
    std::uint32_t ba = 1u << a, bb = 1u << b;
    if (ignore) {
        lc[a] &= ~bb;
        lc[b] &= ~ba;
    } else {
        lc[a] |= bb;
        lc[b] |= ba;
    }
    // Objects in Bullet carry their own copy of group and mask, so a table change has to be
    // applied to them again. Bodies are rebuilt for the same reason.
    for (auto& p : impl_->colliders)
        if (p->object) impl_->SetFilter(p->object, impl_->GroupOf(*p), impl_->MaskOf(*p));
    for (auto& bp : impl_->bodies)
        impl_->RebuildBody(*bp);
}

bool PhysicsWorld::IsLayerCollisionIgnored(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->layerCollision[a] & (1u << b)) == 0;
}

int PhysicsWorld::NameToLayer(std::string_view name) {
    impl_->EnsureLayerNames();
    // Without this, an empty name would match the first unnamed layer. When two layers share a
    // name, the lower number wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (impl_->layerNames[i] == name) return i;
    return -1;
}

std::string PhysicsWorld::LayerToName(int layer) {
    impl_->EnsureLayerNames();
    if (layer < 0 || layer >= kLayerCount) return {};
    return impl_->layerNames[layer];
}

std::shared_ptr<const TriangleMesh> PhysicsWorld::LoadMesh(const std::string& path) {
    Impl& m = *impl_;
    // The cache is keyed by the path as given, so two spellings of one file load twice. Failed
    // paths are remembered as well and not tried again for the life of this world.
    if (auto it = m.meshes.find(path); it != m.meshes.end()) return it->second;
    if (m.failedMeshes.count(path)) return nullptr;
    // A leading slash marks an absolute path; anything else is looked up under the content root.
    std::string file = !path.empty() && path[0] == '/' ? path : world_.ContentRoot() + "/" + path;
    auto mesh = std::make_shared<TriangleMesh>();
    std::string error;
    if (!LoadObj(file, *mesh, error)) {
        Log::Error("mesh collider: " + error);
        m.failedMeshes.insert(path);
        return nullptr;
    }
    m.meshes.emplace(path, mesh);
    return mesh;
}

void PhysicsWorld::Impl::EnsureLayerNames() {
    if (layerNamesLoaded) return;
    // Set before the loading, so a missing or unreadable file is not tried again on each lookup.
    layerNamesLoaded = true;
    layerNames[0] = "Default";
    // A content folder without the file simply has unnamed layers; a broken
    // file is reported by the asset database.
    std::error_code ec;
    std::string file = self.world_.ContentRoot() + "/resources/Layers.json";
    if (!std::filesystem::exists(file, ec)) return;
    LayerNames* names = self.world_.Resources().Load<LayerNames>("Layers");
    if (!names) return;
    if (names->names.size() > kLayerCount)
        Log::Warning("resources/Layers.json names " + std::to_string(names->names.size()) +
                     " layers; only the first 32 exist");
    // Entry i names layer i, and entry 0 replaces "Default" even when it is empty. Of 40 names,
    // those from index 32 on are dropped.
    for (std::size_t i = 0; i < names->names.size() && i < kLayerCount; ++i)
        layerNames[i] = names->names[i];
}

}  // namespace fps
