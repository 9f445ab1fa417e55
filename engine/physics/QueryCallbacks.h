#pragma once

// The ray and sweep callbacks of the physics world's queries and of the
// character mover, which differ only in what they let through: a filter
// with Accept (a broadphase proxy), AcceptChild (the collider a result
// names), Blocks (whether a sweep result stops the shape) and `m`, the
// physics world.

#include <vector>

#include "engine/physics/PhysicsWorldImpl.h"

namespace fps::detail {

inline btVector3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool worldSpace) {
    return worldSpace ? n : o->getWorldTransform().getBasis() * n;
}

// The collider's mesh triangle, or -1 on a body (compound children are not triangles).
inline int TriangleOf(const ColliderProxy& p, int part) {
    return p.role == ProxyRole::BodyChild ? -1 : part;
}

// The nearest accepted hit along a ray; or, given `all`, every accepted hit
// (distances as fractions of the ray).
template <class Filter>
struct RayHits : btCollisionWorld::RayResultCallback {
    Filter filter;
    std::vector<PhysicsWorld::Impl::RawHit>* all;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;

    explicit RayHits(Filter f, std::vector<PhysicsWorld::Impl::RawHit>* every = nullptr)
        : filter(f), all(every) {
        m_flags = kOneSided;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        int part = PartOf(r.m_localShapeInfo);
        ColliderProxy* p = filter.m.Resolve(r.m_collisionObject, part);
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, worldNormal);
        if (all) {
            all->push_back({p, r.m_hitFraction, Fps(n), TriangleOf(*p, part)});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        proxy = p;
        triangle = TriangleOf(*p, part);
        return r.m_hitFraction;
    }
};

// The first accepted shape a swept convex shape meets.
template <class Filter>
struct SweepHit : btCollisionWorld::ConvexResultCallback {
    Filter filter;
    ColliderProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int triangle = -1;

    explicit SweepHit(Filter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.Accept(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool worldNormal) override {
        btVector3 n = WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, worldNormal);
        if (!filter.Blocks(r.m_hitFraction, n)) return m_closestHitFraction;
        int part = PartOf(r.m_localShapeInfo);
        ColliderProxy* p = filter.m.Resolve(r.m_hitCollisionObject, part);
        if (!filter.AcceptChild(p)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        proxy = p;
        triangle = TriangleOf(*p, part);
        return r.m_hitFraction;
    }
};

}  // namespace fps::detail
