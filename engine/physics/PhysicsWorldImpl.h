#pragma once

// The Bullet side of the physics world, shared by the sources of this folder
// (shapes, bodies, sync, triggers, queries, mover); nothing outside includes it.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"

namespace fps {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;
using detail::ProxyRole;

namespace detail {

// ---- conversions -------------------------------------------------------------

// Written as one 16-byte store: Bullet reads its vectors whole, and a vector
// left as separate lane stores stalls that read (every ray pays it twice).
inline btVector3 Bt(Vector3 v) {
#if defined(__SSE__)
    btVector3 out;
    _mm_storeu_ps(out.m_floats, _mm_setr_ps(v.x, v.y, v.z, 0));
    return out;
#else
    return {v.x, v.y, v.z};
#endif
}
inline btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform Bt(Vector3 p, Quaternion q) {
    return btTransform(Bt(q), Bt(p));
}
inline Vector3 Fps(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion Fps(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

inline int LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0;
}
constexpr float kTinyMargin = 0.01f;

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
inline Pose WorldPose(const Transform& t) {
    return {t.Position(), t.Rotation(), Abs(t.LossyScale())};
}

// Rays see the front of mesh triangles only, as they see the outside of
// other shapes only: a ray from inside a closed mesh leaves it unseen.
constexpr unsigned kOneSided = btTriangleRaycastCallback::kF_FilterBackfaces;

// The compound child (or mesh triangle) a query result names, or -1.
inline int PartOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

}  // namespace detail

using detail::Abs;
using detail::Bt;
using detail::Fps;
using detail::kOneSided;
using detail::kTinyMargin;
using detail::LayerBit;
using detail::PartOf;
using detail::Pose;
using detail::WorldPose;

// ---- state -------------------------------------------------------------------

struct PhysicsWorld::Impl final : TransformWatcher {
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
        float distance;  // a fraction of the ray until the query scales it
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

    // Transforms of colliders and bodies reported changed since the last sync.
    std::vector<Ref<Transform>> changed;
    // What each watched transform carries, by the transform's object slot.
    struct Watching {
        std::vector<ColliderProxy*> colliders;
        BodyProxy* body = nullptr;
    };
    std::vector<Watching> watching;
    std::uint32_t syncPass = 0;
    std::uint64_t poseSyncs = 0;

    // Pairs the broadphase hands to the simulation: by layer, and never two
    // static objects (which cannot touch each other).
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } pairFilter;

    explicit Impl(PhysicsWorld& s);
    PhysicsWorld& self;

    void TransformChanged(Transform& t) override { changed.emplace_back(&t); }
    Watching& WatchingSlot(std::uint32_t slot);
    void Watch(ColliderProxy& p, Transform& t);
    void Watch(BodyProxy& b, Transform& t);
    void Unwatch(ColliderProxy& p);
    void Unwatch(BodyProxy& b);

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
    void SyncChanged();
    // Inline: the frame's fixed points call it, nearly always with nothing to do.
    void SyncIfChanged() {
        if (!changed.empty()) SyncChanged();
    }
    void SyncTransform(Transform& t);
    // `t` is the collider's own transform.
    void SyncCollider(ColliderProxy& p, const Transform& t);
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

}  // namespace fps
