#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMesh.h"

namespace fps {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;
using detail::ProxyRole;

namespace {

// ---- conversions -------------------------------------------------------------

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
btTransform Bt(Vector3 p, Quaternion q) {
    return btTransform(Bt(q), Bt(p));
}
Vector3 Fps(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion Fps(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The core may count transform changes; when it does, queries skip the
// transform sync until something moved. Detected here so that this folder
// builds with either version of the core.
template <class T>
concept CountsTransformChanges = requires {
    { T::ChangeEpoch() } -> std::convertible_to<std::uint64_t>;
};
template <class T = Transform>
bool TransformEpoch(std::uint64_t& epoch) {
    if constexpr (CountsTransformChanges<T>) {
        epoch = T::ChangeEpoch();
        return true;
    } else {
        epoch = 0;
        return false;
    }
}

constexpr int kAllBits = -1;
int LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0;
}
constexpr float kTinyMargin = 0.01f;

float ShapeVolume(const ShapeDesc& d, Vector3 s) {
    switch (d.kind) {
        case ColliderShape::Box:
            return 8 * d.halfExtents.x * s.x * d.halfExtents.y * s.y * d.halfExtents.z * s.z;
        case ColliderShape::Sphere: {
            float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Capsule: {
            float axisScale = d.axis == 0 ? s.x : d.axis == 2 ? s.z : s.y;
            float rScale = d.axis == 0   ? std::max(s.y, s.z)
                           : d.axis == 2 ? std::max(s.x, s.y)
                                         : std::max(s.x, s.z);
            float r = d.radius * rScale;
            float cyl = std::max(0.0f, d.height * axisScale - 2 * r);
            return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Mesh:
        case ColliderShape::ConvexMesh: {
            Vector3 size = d.mesh ? d.mesh->ComputeBounds().Size() : Vector3{};
            return std::max(size.x * s.x * size.y * s.y * size.z * s.z, 1e-6f);
        }
    }
    return 1e-6f;
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
Pose WorldPose(const Transform& t) {
    return {t.Position(), t.Rotation(), Abs(t.LossyScale())};
}

}  // namespace

// ---- state -------------------------------------------------------------------

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;  // sorted by depth
    std::vector<std::unique_ptr<JointProxy>> joints;
    std::unordered_map<std::uint64_t, ColliderProxy*> byId;
    std::array<std::uint32_t, kLayerCount> layerCollision{};

    // Trigger contacts: pairs of collider ids, sorted, as of the last step.
    struct Pair {
        std::uint64_t trigger, other;
        auto operator<=>(const Pair&) const = default;
    };
    std::vector<Pair> contacts, nextContacts;
    struct Entry {
        Ref<Collider> trigger, other;
        bool exit;
    };
    std::vector<Entry> entries, delivering;

    // Pairs of collider ids (smaller first) that do not collide, sorted.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored;
    // The Bullet object pairs told to skip each other for those.
    std::vector<std::pair<btCollisionObject*, btCollisionObject*>> appliedIgnores;

    // Query scratch, reused.
    struct RawHit {
        ColliderProxy* proxy;
        float distance;
        Vector3 normal;
        int triangle;
    };
    std::vector<RawHit> rawHits;
    std::vector<ColliderProxy*> overlapScratch;

    // Meshes by content path, and their shared Bullet shapes.
    std::map<std::string, std::shared_ptr<const TriangleMesh>, std::less<>> meshes;
    std::set<std::string, std::less<>> failedMeshes;
    struct MeshShape {
        std::shared_ptr<const TriangleMesh> mesh;
        std::unique_ptr<btTriangleIndexVertexArray> array;
        std::unique_ptr<btBvhTriangleMeshShape> shape;
        int users = 0;
    };
    std::unordered_map<const TriangleMesh*, MeshShape> meshShapes;

    bool layerNamesLoaded = false;
    std::array<std::string, kLayerCount> layerNames;

    bool epochKnown = false;
    std::uint64_t syncedEpoch = 0;

    explicit Impl(PhysicsWorld& s) : self(s) {}
    PhysicsWorld& self;

    // Shapes and objects.
    btCollisionShape* BuildShape(ColliderProxy& p, const ShapeDesc& d, Vector3 scale);
    void ReleaseShape(ColliderProxy& p);
    btBvhTriangleMeshShape* AcquireMeshShape(const std::shared_ptr<const TriangleMesh>& mesh);
    void ReleaseMeshShape(const TriangleMesh* mesh);
    int GroupOf(const ColliderProxy& p) const;
    int MaskOf(const ColliderProxy& p) const;
    void MakeOwnObject(ColliderProxy& p, const Pose& pose);
    void PlaceOwnObject(ColliderProxy& p, const Pose& pose);
    void DestroyOwnObject(ColliderProxy& p);
    void ForgetObject(btCollisionObject* o);
    void SetFilter(btCollisionObject* o, int group, int mask);

    // Homes of colliders.
    BodyProxy* FindBody(const Collider& c) const;
    void Attach(ColliderProxy& p);
    void Detach(ColliderProxy& p);
    void RebuildBody(BodyProxy& b);
    Pose BodyChildPose(Vector3 bodyPosition, Quaternion bodyRotation, const ColliderProxy& p) const;

    // Transforms.
    void SyncAll();
    void SyncCollider(ColliderProxy& p);
    void SyncBody(BodyProxy& b);
    void WriteBack();
    void PlaceFollowers(BodyProxy& b);

    // Contacts and filters.
    bool Ignored(std::uint64_t a, std::uint64_t b) const;
    void RefreshIgnores();
    void DropContacts(std::uint64_t id);
    void DetectTriggers();
    void BuildJoints();
    void DestroyConstraint(JointProxy& j);

    ColliderProxy* Resolve(const btCollisionObject* o, int child) const;
    void EnsureLayerNames();
};

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
    impl_->layerCollision.fill(0xFFFFFFFFu);
    impl_->dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static objects are refreshed by hand when they move.
    impl_->dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes (their scenes unload
    // first); anything still here is cut loose so it cannot reach back.
    Impl& m = *impl_;
    for (auto& j : m.joints) {
        m.DestroyConstraint(*j);
        j->joint->proxy_ = nullptr;
        j->joint->world_ = nullptr;
    }
    m.joints.clear();
    for (auto& p : m.colliders) {
        if (p->role != ProxyRole::BodyChild) m.DestroyOwnObject(*p);
        m.ReleaseShape(*p);
        p->collider->proxy_ = nullptr;
        p->collider->world_ = nullptr;
    }
    m.colliders.clear();
    for (auto& b : m.bodies) {
        if (b->inWorld) m.dynamics.removeRigidBody(b->body);
        delete b->body;
        delete b->compound;
        delete b->placeholder;
        b->rigidBody->proxy_ = nullptr;
        b->rigidBody->world_ = nullptr;
    }
    m.bodies.clear();
}

btDiscreteDynamicsWorld* PhysicsWorld::BulletWorld() const {
    return &impl_->dynamics;
}

// ---- shapes and objects --------------------------------------------------------

btBvhTriangleMeshShape* PhysicsWorld::Impl::AcquireMeshShape(
    const std::shared_ptr<const TriangleMesh>& mesh) {
    MeshShape& e = meshShapes[mesh.get()];
    if (!e.shape) {
        e.mesh = mesh;
        // Bullet reads the mesh in place; the entry keeps it alive.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->TriangleCount());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        e.array = std::make_unique<btTriangleIndexVertexArray>();
        e.array->addIndexedMesh(part, PHY_INTEGER);
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.array.get(), true);
        // Sweeps against level geometry should stop at the surface itself.
        e.shape->setMargin(0);
    }
    ++e.users;
    return e.shape.get();
}

void PhysicsWorld::Impl::ReleaseMeshShape(const TriangleMesh* mesh) {
    auto it = meshShapes.find(mesh);
    if (it == meshShapes.end()) return;
    if (--it->second.users <= 0) meshShapes.erase(it);
}

btCollisionShape* PhysicsWorld::Impl::BuildShape(ColliderProxy& p, const ShapeDesc& d, Vector3 s) {
    p.volume = ShapeVolume(d, s);
    switch (d.kind) {
        case ColliderShape::Box: {
            btVector3 half = Bt(Vector3::Scale(d.halfExtents, s));
            half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
            auto* box = new btBoxShape(half);
            // The margin lies inside a box; thin boxes need a thinner one.
            box->setMargin(std::min(box->getMargin(), 0.5f * half[half.minAxis()]));
            return box;
        }
        case ColliderShape::Sphere:
            return new btSphereShape(std::max(1e-4f, d.radius * std::max({s.x, s.y, s.z})));
        case ColliderShape::Capsule: {
            float axisScale = d.axis == 0 ? s.x : d.axis == 2 ? s.z : s.y;
            float rScale = d.axis == 0   ? std::max(s.y, s.z)
                           : d.axis == 2 ? std::max(s.x, s.y)
                                         : std::max(s.x, s.z);
            float r = std::max(1e-4f, d.radius * rScale);
            float cyl = std::max(0.0f, d.height * axisScale - 2 * r);
            if (d.axis == 0) return new btCapsuleShapeX(r, cyl);
            if (d.axis == 2) return new btCapsuleShapeZ(r, cyl);
            return new btCapsuleShape(r, cyl);
        }
        case ColliderShape::ConvexMesh: {
            if (!d.mesh || d.mesh->vertices.empty()) return nullptr;
            auto* hull = new btConvexHullShape(
                &d.mesh->vertices[0].x, static_cast<int>(d.mesh->vertices.size()), sizeof(Vector3));
            hull->setLocalScaling(Bt(s));
            hull->setMargin(kTinyMargin);
            return hull;
        }
        case ColliderShape::Mesh: {
            if (!d.mesh || d.mesh->Empty()) return nullptr;
            p.mesh = d.mesh;
            return new btScaledBvhTriangleMeshShape(AcquireMeshShape(d.mesh), Bt(s));
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::ReleaseShape(ColliderProxy& p) {
    delete p.shape;
    p.shape = nullptr;
    if (p.mesh) {
        ReleaseMeshShape(p.mesh.get());
        p.mesh.reset();
    }
}

int PhysicsWorld::Impl::GroupOf(const ColliderProxy& p) const {
    return LayerBit(p.layer);
}

int PhysicsWorld::Impl::MaskOf(const ColliderProxy& p) const {
    // Trigger volumes take no part in the simulation's pairs; their contacts
    // are tested by hand after each step.
    if (p.trigger) return 0;
    return static_cast<int>(layerCollision[p.layer & 31]);
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderProxy& p, const Pose& pose) {
    auto* o = new btCollisionObject();
    o->setCollisionShape(p.shape);
    o->setUserPointer(&p);
    o->setUserIndex(detail::kColliderObject);
    int flags = p.role == ProxyRole::Static ? btCollisionObject::CF_STATIC_OBJECT
                                            : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    if (p.role != ProxyRole::Static) o->setActivationState(DISABLE_DEACTIVATION);
    o->setFriction(p.collider->Friction());
    o->setRestitution(p.collider->Bounciness());
    p.object = o;
    PlaceOwnObject(p, pose);
    dynamics.addCollisionObject(o, GroupOf(p), MaskOf(p));
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderProxy& p, const Pose& pose) {
    p.position = pose.position;
    p.rotation = pose.rotation;
    p.scale = pose.scale;
    if (!p.object) return;
    Vector3 offset = p.role == ProxyRole::Mover
                         ? p.collider->Center()
                         : pose.rotation * Vector3::Scale(p.collider->Center(), pose.scale);
    Quaternion rot = p.role == ProxyRole::Mover ? Quaternion::Identity() : pose.rotation;
    p.object->setWorldTransform(Bt(pose.position + offset, rot));
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    if (p.object->getBroadphaseHandle()) dynamics.updateSingleAabb(p.object);
}

void PhysicsWorld::Impl::ForgetObject(btCollisionObject* o) {
    if (appliedIgnores.empty()) return;
    std::erase_if(appliedIgnores, [o](const auto& pr) {
        if (pr.first != o && pr.second != o) return false;
        pr.first->setIgnoreCollisionCheck(pr.second, false);
        pr.second->setIgnoreCollisionCheck(pr.first, false);
        return true;
    });
}

void PhysicsWorld::Impl::DestroyOwnObject(ColliderProxy& p) {
    if (!p.object) return;
    ForgetObject(p.object);
    dynamics.removeCollisionObject(p.object);
    delete p.object;
    p.object = nullptr;
}

void PhysicsWorld::Impl::SetFilter(btCollisionObject* o, int group, int mask) {
    btBroadphaseProxy* h = o ? o->getBroadphaseHandle() : nullptr;
    if (!h || (h->m_collisionFilterGroup == group && h->m_collisionFilterMask == mask)) return;
    h->m_collisionFilterGroup = group;
    h->m_collisionFilterMask = mask;
    // A fresh broadphase proxy drops the pairs the old filter let in.
    dynamics.refreshBroadphaseProxy(o);
}

// ---- where colliders live -------------------------------------------------------

BodyProxy* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.Owner(); o; o = o->Parent())
        if (RigidBody* rb = o->GetComponent<RigidBody>())
            if (rb->proxy_) return rb->proxy_;
    return nullptr;
}

ColliderProxy* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int child) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == detail::kColliderObject)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == detail::kBodyObject) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (b->children.empty()) return nullptr;
        // Compound hits name the child; a single child is the only answer.
        if (child < 0 || child >= static_cast<int>(b->children.size())) child = 0;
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
    if (dynamic_cast<CharacterMover*>(&c)) {
        p.role = ProxyRole::Mover;
        pose.rotation = Quaternion::Identity();
        pose.scale = Vector3::One();
        p.shape = hasShape ? BuildShape(p, d, pose.scale) : nullptr;
        if (p.shape) MakeOwnObject(p, pose);
        return;
    }
    BodyProxy* b = FindBody(c);
    bool follows = p.trigger || d.kind == ColliderShape::Mesh;
    p.role = b ? (follows ? ProxyRole::Follower : ProxyRole::BodyChild) : ProxyRole::Static;
    p.body = b;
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
        if (it != ch.end()) {
            ch.erase(it);
            // The compound still points at this shape until it is rebuilt.
            RebuildBody(*p.body);
        }
    } else if (p.role == ProxyRole::Follower && p.body) {
        std::erase(p.body->followers, &p);
    }
    DestroyOwnObject(p);
    ReleaseShape(p);
    p.body = nullptr;
}

// The pose of a child's shape in the frame of its body's object, and the
// child's own scale.
Pose PhysicsWorld::Impl::BodyChildPose(Vector3 bodyPosition, Quaternion bodyRotation,
                                       const ColliderProxy& p) const {
    Pose cp = WorldPose(p.collider->GetTransform());
    Vector3 center = cp.position + cp.rotation * Vector3::Scale(p.collider->Center(), cp.scale);
    Quaternion inv = bodyRotation.Inverse();
    return {inv * (center - bodyPosition), (inv * cp.rotation).Normalized(), cp.scale};
}

void PhysicsWorld::Impl::RebuildBody(BodyProxy& b) {
    RigidBody& rb = *b.rigidBody;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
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

    const float mass = std::max(rb.mass_, 1e-4f);
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(0, 0, 0);
    int group = 0, mask = 0;
    float friction = 0, bounce = 0;
    btCollisionShape* shape = b.placeholder;
    if (!b.children.empty()) {
        float total = 0;
        for (ColliderProxy* c : b.children) {
            Pose local = BodyChildPose(b.position, b.rotation, *c);
            c->localPosition = local.position;
            c->localRotation = local.rotation;
            c->scale = local.scale;
            b.compound->addChildShape(Bt(local.position, local.rotation), c->shape);
            total += c->volume;
            group |= GroupOf(*c);
            mask |= MaskOf(*c);
            friction += c->collider->Friction();
            bounce += c->collider->Bounciness();
        }
        std::vector<btScalar> masses(b.children.size());
        for (std::size_t i = 0; i < masses.size(); ++i)
            masses[i] = mass * (total > 0 ? b.children[i]->volume / total : 1.0f / masses.size());
        b.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // Children move into the body frame: centre of mass, principal axes.
        btTransform inv = principal.inverse();
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
            b.compound->updateChildTransform(i, inv * b.compound->getChildTransform(i), false);
        b.compound->recalculateLocalAabb();
        shape = b.compound;
        friction /= b.children.size();
        bounce /= b.children.size();
    } else {
        b.placeholder->calculateLocalInertia(mass, inertia);
        friction = 0.5f;
    }
    b.comPosition = Fps(principal.getOrigin());
    b.comRotation = Fps(principal.getRotation());

    btRigidBody* body = b.body;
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
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        // Small fast bodies (grenades, debris) are swept so they do not tunnel.
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = (mx - mn) * 0.5f;
        float small = std::max(1e-3f, ext[ext.minAxis()]);
        body->setCcdMotionThreshold(small);
        body->setCcdSweptSphereRadius(small * 0.5f);
    }
    body->updateInertiaTensor();
    btTransform wt = Bt(pose.position, pose.rotation) * principal;
    body->setWorldTransform(wt);
    body->setInterpolationWorldTransform(wt);
    body->setCenterOfMassTransform(wt);
    dynamics.addRigidBody(body, group, mask);
    b.inWorld = true;
    body->setGravity(rb.useGravity_ ? dynamics.getGravity() : btVector3(0, 0, 0));
    if (!rb.isKinematic_) {
        body->setLinearVelocity(lin);
        body->setAngularVelocity(ang);
        body->activate(true);
    }
    ++b.version;
    if (!ignored.empty()) RefreshIgnores();
}

// ---- transforms --------------------------------------------------------------------

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& p) {
    Collider& c = *p.collider;
    const Transform& t = c.GetTransform();
    int layer = c.Owner().Layer();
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

void PhysicsWorld::Impl::SyncAll() {
    for (auto& b : bodies)
        SyncBody(*b);
    // By index: a rescaled collider is rebuilt in place.
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderProxy& p = *colliders[i];
        if (p.role != ProxyRole::BodyChild) SyncCollider(p);
    }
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
    impl_->SyncAll();
    impl_->epochKnown = TransformEpoch(impl_->syncedEpoch);
}

void PhysicsWorld::SyncIfMoved() {
    std::uint64_t epoch = 0;
    if (TransformEpoch(epoch) && impl_->epochKnown && epoch == impl_->syncedEpoch) return;
    SyncTransforms();
}

// ---- contacts and filters --------------------------------------------------------

bool PhysicsWorld::Impl::Ignored(std::uint64_t a, std::uint64_t b) const {
    if (ignored.empty()) return false;
    return std::binary_search(
        ignored.begin(), ignored.end(),
        std::pair<std::uint64_t, std::uint64_t>(std::min(a, b), std::max(a, b)));
}

namespace {
btCollisionObject* BulletObjectOf(const ColliderProxy& p) {
    if (p.role == ProxyRole::BodyChild) return p.body ? p.body->body : nullptr;
    return p.object;
}
}  // namespace

void PhysicsWorld::Impl::RefreshIgnores() {
    for (auto& [a, b] : appliedIgnores) {
        a->setIgnoreCollisionCheck(b, false);
        b->setIgnoreCollisionCheck(a, false);
    }
    appliedIgnores.clear();
    for (auto& [ia, ib] : ignored) {
        auto fa = byId.find(ia), fb = byId.find(ib);
        if (fa == byId.end() || fb == byId.end()) continue;
        btCollisionObject* a = BulletObjectOf(*fa->second);
        btCollisionObject* b = BulletObjectOf(*fb->second);
        if (!a || !b || a == b) continue;
        // Object level: Bullet decides per pair of objects, so ignoring one
        // child of a compound ignores the whole body for the simulation.
        a->setIgnoreCollisionCheck(b, true);
        b->setIgnoreCollisionCheck(a, true);
        appliedIgnores.emplace_back(a, b);
        // A pair already in contact keeps its manifold until the pair goes.
        if (a->getBroadphaseHandle() && b->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->removeOverlappingPair(
                a->getBroadphaseHandle(), b->getBroadphaseHandle(), &dispatcher);
    }
}

void PhysicsWorld::Impl::DropContacts(std::uint64_t id) {
    std::erase_if(contacts, [id](const Pair& p) { return p.trigger == id || p.other == id; });
}

namespace {

bool IsStaticRole(const ColliderProxy& p) {
    return p.role == ProxyRole::Static;
}

// Finds what overlaps one trigger volume.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& trigger;
    std::uint32_t collides;
    std::vector<PhysicsWorld::Impl::Pair>& out;

    TriggerCallback(const PhysicsWorld::Impl& world, const ColliderProxy& t, std::uint32_t mask,
                    std::vector<PhysicsWorld::Impl::Pair>& pairs)
        : m(world), trigger(t), collides(mask), out(pairs) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == trigger.object) return false;
        if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & collides) == 0) {
            // Bodies without solid children have no group; they never count.
            return false;
        }
        // Two static shapes never meet: one side has to move.
        if (IsStaticRole(trigger) && o->getUserIndex() == detail::kColliderObject &&
            IsStaticRole(*static_cast<const ColliderProxy*>(o->getUserPointer())))
            return false;
        return true;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool firstIsTrigger = w0->getCollisionObject() == trigger.object;
        const btCollisionObject* o =
            firstIsTrigger ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderProxy* other = m.Resolve(o, firstIsTrigger ? index1 : index0);
        if (!other || other == &trigger || !other->collider->IsLive()) return 0;
        if (IsStaticRole(trigger) && IsStaticRole(*other)) return 0;
        if (&other->collider->Owner() == &trigger.collider->Owner()) return 0;
        if (other->body && other->body == trigger.body) return 0;
        if ((collides & static_cast<std::uint32_t>(LayerBit(other->layer))) == 0) return 0;
        if (m.Ignored(trigger.id, other->id)) return 0;
        PhysicsWorld::Impl::Pair pair =
            other->trigger ? PhysicsWorld::Impl::Pair{std::min(trigger.id, other->id),
                                                      std::max(trigger.id, other->id)}
                           : PhysicsWorld::Impl::Pair{trigger.id, other->id};
        if (out.empty() || out.back() != pair) out.push_back(pair);
        return 0;
    }
};

}  // namespace

void PhysicsWorld::Impl::DetectTriggers() {
    nextContacts.clear();
    for (auto& pp : colliders) {
        ColliderProxy& p = *pp;
        if (!p.trigger || !p.object) continue;
        TriggerCallback cb(*this, p, layerCollision[p.layer & 31], nextContacts);
        dynamics.contactTest(p.object, cb);
    }
    std::sort(nextContacts.begin(), nextContacts.end());
    nextContacts.erase(std::unique(nextContacts.begin(), nextContacts.end()), nextContacts.end());
    // New pairs are entries, pairs that went away are exits; a pair that
    // went away may enter again later.
    auto record = [this](const Pair& pr, bool exit) {
        auto ft = byId.find(pr.trigger), fo = byId.find(pr.other);
        if (ft != byId.end() && fo != byId.end())
            entries.push_back(
                {Ref<Collider>(ft->second->collider), Ref<Collider>(fo->second->collider), exit});
    };
    std::size_t i = 0, j = 0;
    while (i < nextContacts.size() || j < contacts.size()) {
        if (i == nextContacts.size() || (j < contacts.size() && contacts[j] < nextContacts[i])) {
            record(contacts[j++], true);
        } else if (j < contacts.size() && contacts[j] == nextContacts[i]) {
            ++i;
            ++j;
        } else {
            record(nextContacts[i++], false);
        }
    }
    contacts.swap(nextContacts);
}

void PhysicsWorld::Impl::DestroyConstraint(JointProxy& j) {
    if (!j.constraint) return;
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
        if (j.constraint && (j.dirty || a != j.a || b != j.b || (a && a->version != j.versionA) ||
                             (b && b->version != j.versionB)))
            DestroyConstraint(j);
        if (j.constraint) continue;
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
            second -= axis * axis.dot(second);
        }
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
            if (cone)
                ct->setLimit(cone->SwingSpan1() * kDeg2Rad, cone->SwingSpan2() * kDeg2Rad,
                             cone->TwistSpan() * kDeg2Rad);
            c = ct;
        }
        dynamics.addConstraint(c, !joint.EnableCollision());
        j.constraint = c;
        j.a = a;
        j.b = b;
        j.versionA = a->version;
        j.versionB = b ? b->version : 0;
        j.dirty = false;
    }
}

void PhysicsWorld::Impl::EnsureLayerNames() {
    if (layerNamesLoaded) return;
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
    for (std::size_t i = 0; i < names->names.size() && i < kLayerCount; ++i)
        layerNames[i] = names->names[i];
}

// ---- queries ---------------------------------------------------------------------

namespace {

struct QueryFilter {
    std::uint32_t mask;
    bool triggers;
    bool Accept(const btBroadphaseProxy* proxy) const {
        // Queries filter by the layers they look for; the query itself has
        // no layer, so the other side's collision mask does not matter.
        if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) == 0) return false;
        if (!triggers) {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        }
        return true;
    }
    bool AcceptChild(const ColliderProxy* p) const {
        // A destroyed collider stays in Bullet until the end of the frame.
        return p && (mask & static_cast<std::uint32_t>(LayerBit(p->layer))) != 0 &&
               (triggers || !p->trigger) && p->collider->IsLive();
    }
};

// Rays see the front of mesh triangles only, as they see the outside of
// other shapes only: a ray from inside a closed mesh leaves it unseen.
constexpr unsigned kOneSided = btTriangleRaycastCallback::kF_FilterBackfaces;

int PartOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& m;
    QueryFilter filter;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    ClosestRay(const PhysicsWorld::Impl& world, QueryFilter f) : m(world), filter(f) {
        m_flags = kOneSided;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        int part = PartOf(r.m_localShapeInfo);
        ColliderProxy* p = m.Resolve(r.m_collisionObject, part);
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = worldNormal
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        proxy = p;
        triangle = p->role == ProxyRole::BodyChild ? -1 : part;
        return r.m_hitFraction;
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& m;
    QueryFilter filter;
    std::vector<PhysicsWorld::Impl::RawHit>& out;
    float t0, span;
    AllRays(const PhysicsWorld::Impl& world, QueryFilter f,
            std::vector<PhysicsWorld::Impl::RawHit>& hits, float start, float length)
        : m(world), filter(f), out(hits), t0(start), span(length) {
        m_flags = kOneSided;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        int part = PartOf(r.m_localShapeInfo);
        ColliderProxy* p = m.Resolve(r.m_collisionObject, part);
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n =
            worldNormal ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        out.push_back(
            {p, t0 + r.m_hitFraction * span, Fps(n), p->role == ProxyRole::BodyChild ? -1 : part});
        return m_closestHitFraction;
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& m;
    QueryFilter filter;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int triangle = -1;
    ClosestSweep(const PhysicsWorld::Impl& world, QueryFilter f) : m(world), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool worldNormal) override {
        // A shape already touching at the start is not in the way.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        int part = PartOf(r.m_localShapeInfo);
        ColliderProxy* p = m.Resolve(r.m_hitCollisionObject, part);
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = worldNormal
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        proxy = p;
        triangle = p->role == ProxyRole::BodyChild ? -1 : part;
        return r.m_hitFraction;
    }
};

// Shapes touching a probe object that is not in the world.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& m;
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<ColliderProxy*>* out;
    bool stopAtFirst;
    bool found = false;
    Overlaps(const PhysicsWorld::Impl& world, QueryFilter f, const btCollisionObject* p,
             std::vector<ColliderProxy*>* hits, bool first)
        : m(world), filter(f), probe(p), out(hits), stopAtFirst(first) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return !(stopAtFirst && found) && filter.Accept(p);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool firstIsProbe = w0->getCollisionObject() == probe;
        ColliderProxy* p =
            m.Resolve(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                      firstIsProbe ? index1 : index0);
        if (!filter.AcceptChild(p)) return 0;
        found = true;
        if (out && (out->empty() || out->back() != p)) out->push_back(p);
        return 0;
    }
};

void FillHit(RaycastHit& hit, const ColliderProxy& p, Vector3 point, Vector3 normal, float distance,
             int triangle) {
    hit.point = point;
    hit.normal = normal.SqrMagnitude() > 0 ? normal.Normalized() : normal;
    hit.distance = distance;
    hit.collider.Reset(p.collider);
    RigidBody* rb = p.body ? p.body->rigidBody : nullptr;
    hit.rigidBody.Reset(rb);
    hit.transform.Reset(rb ? &rb->GetTransform() : &p.collider->GetTransform());
    hit.triangleIndex = triangle;
}

// Clips [0, maxDistance] along a unit direction to the box around everything
// in the world (grown by `pad`), so that unbounded rays stay precise: Bullet
// works in fractions of the segment.
bool ClipToWorld(btBroadphaseInterface& broadphase, Vector3 origin, Vector3 dir, float maxDistance,
                 float pad, float& t0, float& t1) {
    t0 = 0;
    t1 = maxDistance;
    // Rays of game lengths are precise enough as they are.
    if (maxDistance <= 1e4f) return true;
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    pad += 0.1f;
    for (int k = 0; k < 3; ++k) {
        float o = (&origin.x)[k], d = (&dir.x)[k];
        float lo = mn[k] - pad, hi = mx[k] + pad;
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float a = (lo - o) / d, b = (hi - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool UnitDirection(Vector3 direction, float maxDistance, Vector3& dir) {
    float len = direction.Magnitude();
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    dir = direction / len;
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return false;
    SyncIfMoved();
    float t0, t1;
    if (!ClipToWorld(impl_->broadphase, origin, dir, maxDistance, 0, t0, t1)) return false;
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    ClosestRay cb(*impl_, {mask.bits, withTriggers});
    impl_->dynamics.rayTest(Bt(origin + dir * t0), Bt(origin + dir * t1), cb);
    if (!cb.proxy) return false;
    float d = t0 + cb.m_closestHitFraction * (t1 - t0);
    FillHit(hit, *cb.proxy, origin + dir * d, Fps(cb.normal), d, cb.triangle);
    return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                             float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hits.clear();
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return 0;
    SyncIfMoved();
    float t0, t1;
    if (!ClipToWorld(impl_->broadphase, origin, dir, maxDistance, 0, t0, t1)) return 0;
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    auto& raw = impl_->rawHits;
    raw.clear();
    AllRays cb(*impl_, {mask.bits, withTriggers}, raw, t0, t1 - t0);
    impl_->dynamics.rayTest(Bt(origin + dir * t0), Bt(origin + dir * t1), cb);
    // One hit per collider, its nearest (a ray crosses a mesh more than once).
    std::sort(raw.begin(), raw.end(), [](const Impl::RawHit& a, const Impl::RawHit& b) {
        return a.proxy->id != b.proxy->id ? a.proxy->id < b.proxy->id : a.distance < b.distance;
    });
    raw.erase(std::unique(
                  raw.begin(), raw.end(),
                  [](const Impl::RawHit& a, const Impl::RawHit& b) { return a.proxy == b.proxy; }),
              raw.end());
    std::sort(raw.begin(), raw.end(), [](const Impl::RawHit& a, const Impl::RawHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.proxy->id < b.proxy->id;
    });
    for (const auto& r : raw) {
        hits.emplace_back();
        FillHit(hits.back(), *r.proxy, origin + dir * r.distance, r.normal, r.distance, r.triangle);
    }
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::Linecast(Vector3 from, Vector3 to, RaycastHit& hit, LayerMask mask,
                            QueryTriggers triggers) {
    Vector3 d = to - from;
    return Raycast(from, d, hit, d.Magnitude(), mask, triggers);
}

namespace {
bool Sweep(PhysicsWorld::Impl& m, bool withTriggers, const btConvexShape& shape, float pad,
           Quaternion rotation, Vector3 origin, Vector3 dir, float maxDistance, LayerMask mask,
           RaycastHit& hit) {
    float t0, t1;
    if (!ClipToWorld(m.broadphase, origin, dir, maxDistance, pad, t0, t1)) return false;
    ClosestSweep cb(m, {mask.bits, withTriggers});
    btQuaternion q = Bt(rotation.Normalized());
    m.dynamics.convexSweepTest(&shape, btTransform(q, Bt(origin + dir * t0)),
                               btTransform(q, Bt(origin + dir * t1)), cb, 0);
    if (!cb.proxy) return false;
    float d = t0 + cb.m_closestHitFraction * (t1 - t0);
    FillHit(hit, *cb.proxy, Fps(cb.point), Fps(cb.normal), d, cb.triangle);
    return true;
}
}  // namespace

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return false;
    SyncIfMoved();
    btSphereShape sphere(std::max(radius, 1e-4f));
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    return Sweep(*impl_, withTriggers, sphere, radius, Quaternion::Identity(), origin, dir,
                 maxDistance, mask, hit);
}

bool PhysicsWorld::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                           Quaternion orientation, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return false;
    SyncIfMoved();
    btVector3 half = Bt(Abs(halfExtents));
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(half);
    // A thin margin: it rounds the box's edges, and casts should be exact.
    box.setMargin(std::min(0.002f, 0.5f * half[half.minAxis()]));
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    return Sweep(*impl_, withTriggers, box, half.length(), orientation, center, dir, maxDistance,
                 mask, hit);
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                LayerMask mask, QueryTriggers triggers) {
    out.clear();
    SyncIfMoved();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    auto& found = impl_->overlapScratch;
    found.clear();
    Overlaps cb(*impl_, {mask.bits, withTriggers}, &probe, &found, false);
    impl_->dynamics.contactTest(&probe, cb);
    // Creation order: the same scene answers the same way every run.
    std::sort(found.begin(), found.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ColliderProxy* p : found)
        out.push_back(p->collider);
    return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(Vector3 center, float radius, LayerMask mask,
                               QueryTriggers triggers) {
    SyncIfMoved();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    bool withTriggers = triggers == QueryTriggers::Default ? queriesHitTriggers_
                                                           : triggers == QueryTriggers::Include;
    Overlaps cb(*impl_, {mask.bits, withTriggers}, &probe, nullptr, true);
    impl_->dynamics.contactTest(&probe, cb);
    return cb.found;
}

// ---- character movers -----------------------------------------------------------

namespace {

// What a mover's capsule bumps into: solid shapes of layers that collide with
// its own, not on its own object, not ignored.
struct MoverFilter {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& self;
    std::uint32_t collides;
    bool Accept(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self.object) return false;
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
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
    bool AcceptChild(const ColliderProxy* p) const {
        return p && !p->trigger && (collides & static_cast<std::uint32_t>(LayerBit(p->layer))) &&
               &p->collider->Owner() != &self.collider->Owner() && !m.Ignored(self.id, p->id) &&
               p->collider->IsLive();
    }
};

struct MoverSweep : btCollisionWorld::ConvexResultCallback {
    MoverFilter filter;
    btVector3 dir;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    MoverSweep(MoverFilter f, btVector3 d) : filter(f), dir(d) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool worldNormal) override {
        btVector3 n = worldNormal ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
        // Moving along or away from a surface it touches does not stop it.
        if (n.dot(dir) >= -1e-3f) return m_closestHitFraction;
        ColliderProxy* p = filter.m.Resolve(r.m_hitCollisionObject, PartOf(r.m_localShapeInfo));
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        proxy = p;
        return r.m_hitFraction;
    }
};

struct MoverRay : btCollisionWorld::RayResultCallback {
    MoverFilter filter;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};
    explicit MoverRay(MoverFilter f) : filter(f) { m_flags = kOneSided; }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        ColliderProxy* p = filter.m.Resolve(r.m_collisionObject, PartOf(r.m_localShapeInfo));
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = worldNormal
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        proxy = p;
        return r.m_hitFraction;
    }
};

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
        float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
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
    if (!p || !p->shape || len < 1e-7f) return false;
    MoverFilter filter{*impl_, *p, impl_->layerCollision[p->layer & 31]};
    MoverSweep cb(filter, Bt(delta / len));
    impl_->dynamics.convexSweepTest(
        static_cast<btConvexShape*>(p->shape), btTransform(btQuaternion::getIdentity(), Bt(from)),
        btTransform(btQuaternion::getIdentity(), Bt(from + delta)), cb, 0);
    if (!cb.proxy) return false;
    hit.distance = cb.m_closestHitFraction * len;
    hit.normal = Fps(cb.normal).Normalized();
    hit.point = Fps(cb.point);
    hit.collider = cb.proxy->collider;
    return true;
}

bool PhysicsWorld::RaycastMover(const CharacterMover& mover, Vector3 from, Vector3 delta,
                                MoverHit& hit) {
    ColliderProxy* p = mover.proxy_;
    if (!p || delta.SqrMagnitude() < 1e-14f) return false;
    MoverRay cb(MoverFilter{*impl_, *p, impl_->layerCollision[p->layer & 31]});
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
    p->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    MoverFilter filter{*impl_, *p, impl_->layerCollision[p->layer & 31]};
    MoverOverlaps cb(filter, out, max);
    impl_->dynamics.contactTest(p->object, cb);
    std::sort(out, out + cb.count, [](const auto& a, const auto& b) { return a.depth > b.depth; });
    return cb.count;
}

void PhysicsWorld::PlaceMover(CharacterMover& mover, Vector3 center) {
    ColliderProxy* p = mover.proxy_;
    if (!p) return;
    p->position = mover.GetTransform().Position();
    if (!p->object) return;
    p->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    p->object->setInterpolationWorldTransform(p->object->getWorldTransform());
    impl_->dynamics.updateSingleAabb(p->object);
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
    impl_->colliders.push_back(std::move(p));
    impl_->Attach(ref);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    impl_->Detach(*p);
    impl_->DropContacts(p->id);
    impl_->byId.erase(p->id);
    c.proxy_ = nullptr;
    std::erase_if(impl_->colliders, [p](const auto& u) { return u.get() == p; });
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    // Same proxy and id, so trigger contacts in progress carry on.
    if (!c.proxy_) return;
    impl_->Detach(*c.proxy_);
    impl_->Attach(*c.proxy_);
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p || !p->shape) return {};
    SyncIfMoved();
    btVector3 mn, mx;
    if (p->role == ProxyRole::BodyChild) {
        if (!p->body) return {};
        auto& ch = p->body->children;
        int index = static_cast<int>(std::find(ch.begin(), ch.end(), p) - ch.begin());
        if (index >= p->body->compound->getNumChildShapes()) return {};
        p->shape->getAabb(
            p->body->body->getWorldTransform() * p->body->compound->getChildTransform(index), mn,
            mx);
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
    for (const SceneObject* o = rb.Owner().Parent(); o; o = o->Parent())
        ++b->depth;
    b->compound = new btCompoundShape();
    b->placeholder = new btSphereShape(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->placeholder);
    b->body = new btRigidBody(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(detail::kBodyObject);
    BodyProxy& ref = *b;
    rb.proxy_ = &ref;
    rb.world_ = this;
    auto at = std::upper_bound(m.bodies.begin(), m.bodies.end(), ref.depth,
                               [](int d, const auto& u) { return d < u->depth; });
    m.bodies.insert(at, std::move(b));
    // Colliders below that now belong to this body move into it.
    std::vector<Collider*> below;
    rb.Owner().GetComponentsInChildren<Collider>(below);
    for (Collider* c : below) {
        ColliderProxy* p = c->proxy_;
        if (!p || p->role == ProxyRole::Mover || m.FindBody(*c) != &ref) continue;
        m.Detach(*p);
        m.Attach(*p);
    }
    m.RebuildBody(ref);
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    Impl& m = *impl_;
    for (auto& j : m.joints)
        if (j->a == b || j->b == b) {
            m.DestroyConstraint(*j);
            j->a = j->b = nullptr;
        }
    if (b->inWorld) {
        rb.velocity_ = Fps(b->body->getLinearVelocity());
        rb.angularVelocity_ = Fps(b->body->getAngularVelocity());
    }
    std::vector<ColliderProxy*> members = b->children;
    members.insert(members.end(), b->followers.begin(), b->followers.end());
    for (ColliderProxy* p : members) {
        m.DestroyOwnObject(*p);
        m.ReleaseShape(*p);
        p->body = nullptr;
    }
    b->children.clear();
    b->followers.clear();
    m.ForgetObject(b->body);
    if (b->inWorld) m.dynamics.removeRigidBody(b->body);
    delete b->body;
    delete b->compound;
    delete b->placeholder;
    rb.proxy_ = nullptr;
    std::erase_if(m.bodies, [b](const auto& u) { return u.get() == b; });
    // Survivors find a new home: a body further up, or the static world.
    for (ColliderProxy* p : members)
        if (p->collider->IsLive()) m.Attach(*p);
}

void PhysicsWorld::RebuildBody(RigidBody& rb) {
    if (rb.proxy_) impl_->RebuildBody(*rb.proxy_);
}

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

void PhysicsWorld::JointChanged(Joint& j) {
    if (j.proxy_) j.proxy_->dirty = true;
}

void PhysicsWorld::ComponentFreed(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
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
    m.SyncAll();
    for (auto& b : m.bodies) {
        if (!b->hasTarget || !b->inWorld) continue;
        btTransform wt =
            Bt(b->targetPosition, b->targetRotation) * Bt(b->comPosition, b->comRotation);
        b->body->setWorldTransform(wt);
        if (!b->rigidBody->IsKinematic()) {
            b->body->setInterpolationWorldTransform(wt);
            b->body->setCenterOfMassTransform(wt);
            b->body->activate(true);
        }
    }
    m.BuildJoints();
    m.dynamics.stepSimulation(step, 0, step);
    m.WriteBack();
    m.DetectTriggers();
    // Nothing but the step moved transforms since the sync; the write-back
    // cached what it wrote.
    m.epochKnown = TransformEpoch(m.syncedEpoch);
}

void PhysicsWorld::AfterSimulate() {
    Impl& m = *impl_;
    if (m.entries.empty()) return;
    m.delivering.swap(m.entries);
    for (const auto& e : m.delivering) {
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
                if (!other->IsLive()) break;
            }
        }
    }
    m.delivering.clear();
}

// ---- settings --------------------------------------------------------------------------

Vector3 PhysicsWorld::Gravity() const {
    return Fps(impl_->dynamics.getGravity());
}

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->dynamics.setGravity(Bt(g));
    for (auto& b : impl_->bodies)
        if (b->rigidBody->UseGravity()) {
            b->body->setGravity(Bt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    std::uint64_t ia = a.InstanceId(), ib = b.InstanceId();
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
    std::uint32_t ba = 1u << a, bb = 1u << b;
    if (ignore) {
        lc[a] &= ~bb;
        lc[b] &= ~ba;
    } else {
        lc[a] |= bb;
        lc[b] |= ba;
    }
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
    if (auto it = m.meshes.find(path); it != m.meshes.end()) return it->second;
    if (m.failedMeshes.count(path)) return nullptr;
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

}  // namespace fps
