/*
 * Answers rays, sweeps and sphere overlaps by running Bullet's tests and turning what they report
 * back into colliders. A cast makes its direction unit length, clips very long paths to the
 * world's box, lets a callback gather hits through QueryFilter, and maps the hit fraction back to
 * a distance for FillHit. An overlap places a probe object that never joins the world and collects
 * the colliders it touches. RaycastAll and the two listing overlaps borrow scratch vectors held by
 * the world's Impl, so two such calls on one world must not run at once.
 */
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/QueryCallbacks.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace fps {

namespace {

// Filters in two stages. Accept judges a whole Bullet object before the costly shape test;
// AcceptChild then judges the one collider that was hit, because a rigid body's object can stand
// for several colliders, each with its own layer and trigger flag.
struct QueryFilter {
    const PhysicsWorld::Impl& m;
    std::uint32_t mask;
    bool triggers;
    // A group of 4 against the default mask 0xFFFFFFFB gives 0, so that object is turned away.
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
    // A shape already touching at the start is not in the way.
    static bool Blocks(btScalar fraction, const btVector3&) { return fraction > 0; }
};

// Shapes touching a probe object that is not in the world.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    // May be null when only `found` matters.
    std::vector<ColliderProxy*>* out;
    bool stopAtFirst;
    bool found = false;
    Overlaps(QueryFilter f, const btCollisionObject* p, std::vector<ColliderProxy*>* hits,
             bool first)
        : filter(f), probe(p), out(hits), stopAtFirst(first) {}
    // After the first match, a stop-at-first query refuses all further objects, which spares their
    // shape tests; the pair already being tested still runs to its end.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return !(stopAtFirst && found) && filter.Accept(p);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet can also report points where the shapes are near but still apart. A distance of 0
        // or less is contact, so exact touching counts.
        if (cp.getDistance() > 0) return 0;
        // The probe can arrive on either side, and the child index must be taken from the same
        // side as the other object, or Resolve would look up the wrong part.
        bool firstIsProbe = w0->getCollisionObject() == probe;
        ColliderProxy* p =
            filter.m.Resolve(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                             firstIsProbe ? index1 : index0);
        if (!filter.AcceptChild(p)) return 0;
        found = true;
        // Drops only repeats that follow each other, as when one shape yields several contact
        // points. A run such as A, B, A keeps both A entries, so callers still sort and remove
        // duplicates.
        if (out && (out->empty() || out->back() != p)) out->push_back(p);
        return 0;
    }
};

void FillHit(RaycastHit& hit, const ColliderProxy& p, Vector3 point, Vector3 normal, float distance,
             int triangle) {
    hit.point = point;
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    hit.normal = normal.SqrMagnitude() > 0 ? normal.Normalized() : normal;
    hit.distance = distance;
    hit.collider.Reset(p.collider);
    // A collider that belongs to a body reports the body's transform, not that of its own child
    // object; a static one reports a null body and its own transform.
    RigidBody* rb = p.body ? p.body->rigidBody : nullptr;
    hit.rigidBody.Reset(rb);
    hit.transform.Reset(rb ? &rb->GetTransform() : &p.collider->GetTransform());
    hit.triangleIndex = triangle;
}

// Clips [0, maxDistance] along a unit direction to the box around everything
// in the world (grown by `pad`), so that unbounded rays stay precise: Bullet
// works in fractions of the segment.
bool ClipToWorldBox(btBroadphaseInterface& broadphase, Vector3 origin, Vector3 dir, float pad,
                    float& t0, float& t1) {
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    // The extra 0.1 starts a clipped path slightly outside the box, so that a shape on the box's
    // face is not met at fraction 0, which Blocks refuses.
    pad += 0.1f;
    for (int k = 0; k < 3; ++k) {
        // Indexing from x relies on Vector3 holding x, y and z as consecutive floats.
        float o = (&origin.x)[k], d = (&dir.x)[k];
        float lo = mn[k] - pad, hi = mx[k] + pad;
        // The path runs parallel to this pair of faces: dividing would blow up, and a path that
        // starts outside them can never get in.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        // Distances at which the path crosses the two faces. From 0 along +1 with faces at 50 and
        // 150 they are 50 and 150, which become t0 and t1. Along -1 they are -50 and -150, swapped
        // to -150 and -50; t1 falls below t0 = 0 and the path misses.
        float a = (lo - o) / d, b = (hi - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Inline: the bullets' short rays take the early return, thousands a frame.
inline bool ClipToWorld(btBroadphaseInterface& broadphase, Vector3 origin, Vector3 dir,
                        float maxDistance, float pad, float& t0, float& t1) {
    // Both stay distances from the original origin, clipped or not, so callers use one formula for
    // either case.
    t0 = 0;
    t1 = maxDistance;
    // Rays of game lengths are precise enough as they are.
    if (maxDistance <= 1e4f) return true;
    return ClipToWorldBox(broadphase, origin, dir, pad, t0, t1);
}

// Callers mostly hand in unit directions already (a bullet's step, a camera's
// forward): those skip the square root.
inline bool UnitDirection(Vector3 direction, float maxDistance, Vector3& dir) {
    const float sq = direction.SqrMagnitude();
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances; the length check below does the same. `dir` is set only when the result is true.
    if (!(maxDistance > 0)) return false;
    if (std::fabs(sq - 1) <= 1e-6f) {
        dir = direction;
        return true;
    }
    float len = std::sqrt(sq);
    if (!(len > 1e-12f)) return false;
    dir = direction / len;
    return true;
}

// Default takes the world's setting, Include gives true, and any other value gives false.
bool HitsTriggers(QueryTriggers triggers, bool byDefault) {
    return triggers == QueryTriggers::Default ? byDefault : triggers == QueryTriggers::Include;
}

// A sphere placed for a contact test.
struct SphereProbe {
    // The object keeps a pointer to this member, so a copied probe would still point at the shape
    // of the first one. The radius floor turns a zero or negative radius into a tiny sphere, in
    // effect a point test.
    btSphereShape shape;
    btCollisionObject object;
    SphereProbe(Vector3 center, float radius) : shape(std::max(radius, 1e-4f)) {
        object.setCollisionShape(&shape);
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    }
};

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return false;
    float t0, t1;
    if (!ClipToWorld(impl_->broadphase, origin, dir, maxDistance, 0, t0, t1)) return false;
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    detail::RayHits<QueryFilter> cb({*impl_, mask.bits, withTriggers});
    impl_->dynamics.rayTest(Bt(origin + dir * t0), Bt(origin + dir * t1), cb);
    if (!cb.proxy) return false;
    // The fraction covers the clipped segment, not the path from the origin: with t0 = 50, t1 =
    // 150 and a fraction of 0.25 the hit lies at 75.
    float d = t0 + cb.m_closestHitFraction * (t1 - t0);
    FillHit(hit, *cb.proxy, origin + dir * d, Fps(cb.normal), d, cb.triangle);
    return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                             float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hits.clear();
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return 0;
    float t0, t1;
    if (!ClipToWorld(impl_->broadphase, origin, dir, maxDistance, 0, t0, t1)) return 0;
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    auto& raw = impl_->rawHits;
    raw.clear();
    detail::RayHits<QueryFilter> cb({*impl_, mask.bits, withTriggers}, &raw);
    impl_->dynamics.rayTest(Bt(origin + dir * t0), Bt(origin + dir * t1), cb);
    // Until this loop `distance` holds a fraction of the segment.
    for (auto& r : raw)
        r.distance = t0 + r.distance * (t1 - t0);
    // One hit per collider, its nearest (a ray crosses a mesh more than once).
    std::sort(raw.begin(), raw.end(), [](const Impl::RawHit& a, const Impl::RawHit& b) {
        return a.proxy->id != b.proxy->id ? a.proxy->id < b.proxy->id : a.distance < b.distance;
    });
    // Keeps the first entry of each run, which the sort made the nearest. Wall 3 at 5 and mesh 7
    // at 4 and 6 sort to 3@5, 7@4, 7@6; this drops 7@6, and the next sort puts 7@4 before 3@5.
    raw.erase(std::unique(
                  raw.begin(), raw.end(),
                  [](const Impl::RawHit& a, const Impl::RawHit& b) { return a.proxy == b.proxy; }),
              raw.end());
    // Equal distances fall back to the id, so ties come out in the same order each time.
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
    const Vector3 d = to - from;
    // The limits below are on the squared length: 1e8 is a length of 1e4, where ClipToWorld starts
    // clipping, and 1e-24 is 1e-12, which UnitDirection refuses. Two equal points therefore give
    // false.
    const float sq = d.SqrMagnitude();
    // Segments of game lengths go to Bullet as they are, so the cast waits on
    // no square root; degenerate and very long ones take the ray's path.
    if (!(sq > 1e-24f) || sq > 1e8f) return Raycast(from, d, hit, std::sqrt(sq), mask, triggers);
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    detail::RayHits<QueryFilter> cb({*impl_, mask.bits, withTriggers});
    impl_->dynamics.rayTest(Bt(from), Bt(to), cb);
    if (!cb.proxy) return false;
    const float f = cb.m_closestHitFraction;
    // `d` is not of unit length, so the fraction scales it directly; the root is taken only once
    // something was hit. For points 8 apart and a fraction of 0.25 the distance is 2.
    FillHit(hit, *cb.proxy, from + d * f, Fps(cb.normal), f * std::sqrt(sq), cb.triangle);
    return true;
}

namespace {
// `pad` must cover how far the shape reaches from its centre, or clipping could start the sweep
// with the shape already touching something. `distance` is the travel of the centre: a sphere of
// radius 0.5 sent straight at a wall 10 away reports 9.5, with the point on the wall.
bool Sweep(PhysicsWorld::Impl& m, bool withTriggers, const btConvexShape& shape, float pad,
           Quaternion rotation, Vector3 origin, Vector3 dir, float maxDistance, LayerMask mask,
           RaycastHit& hit) {
    float t0, t1;
    if (!ClipToWorld(m.broadphase, origin, dir, maxDistance, pad, t0, t1)) return false;
    detail::SweepHit<QueryFilter> cb({m, mask.bits, withTriggers});
    btQuaternion q = Bt(rotation.Normalized());
    // The same rotation at both ends makes this a pure slide, without turning.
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
    btSphereShape sphere(std::max(radius, 1e-4f));
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    return Sweep(*impl_, withTriggers, sphere, radius, Quaternion::Identity(), origin, dir,
                 maxDistance, mask, hit);
}

bool PhysicsWorld::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                           Quaternion orientation, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    Vector3 dir;
    if (!UnitDirection(direction, maxDistance, dir)) return false;
    // Negative extents count as their size, and a flat box gets a little thickness on its zero
    // axis.
    btVector3 half = Bt(Abs(halfExtents));
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(half);
    // A thin margin: it rounds the box's edges, and casts should be exact.
    box.setMargin(std::min(0.002f, 0.5f * half[half.minAxis()]));
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    // The half diagonal is the farthest a corner gets from the centre in any orientation: half
    // extents (1, 2, 2) give 3.
    return Sweep(*impl_, withTriggers, box, half.length(), orientation, center, dir, maxDistance,
                 mask, hit);
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                LayerMask mask, QueryTriggers triggers) {
    out.clear();
    SphereProbe probe(center, radius);
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    auto& found = impl_->overlapScratch;
    found.clear();
    Overlaps cb({*impl_, mask.bits, withTriggers}, &probe.object, &found, false);
    impl_->dynamics.contactTest(&probe.object, cb);
    // Creation order: the same scene answers the same way every run.
    std::sort(found.begin(), found.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
    // Sorting by id has brought repeats of a collider together, which unique needs.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ColliderProxy* p : found)
        out.push_back(p->collider);
    return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(Vector3 center, float radius, LayerMask mask,
                               QueryTriggers triggers) {
    SphereProbe probe(center, radius);
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    // No list and stop at first: the scratch vector is left alone and the first accepted contact
    // settles the answer.
    Overlaps cb({*impl_, mask.bits, withTriggers}, &probe.object, nullptr, true);
    impl_->dynamics.contactTest(&probe.object, cb);
    return cb.found;
}

int PhysicsWorld::OverlapSphereAmong(Vector3 center, float radius,
                                     const std::vector<Collider*>& candidates,
                                     std::vector<Collider*>& out, LayerMask mask,
                                     QueryTriggers triggers) {
    out.clear();
    SphereProbe probe(center, radius);
    bool withTriggers = HitsTriggers(triggers, queriesHitTriggers_);
    // contactPairTest does not ask needsCollision, so the loop has to call Accept itself.
    QueryFilter filter{*impl_, mask.bits, withTriggers};
    auto& found = impl_->overlapScratch;
    found.clear();
    Overlaps cb(filter, &probe.object, &found, false);
    for (Collider* c : candidates) {
        ColliderProxy* p = c ? c->proxy_ : nullptr;
        if (!p) continue;
        // A child shape has no Bullet object of its own, so its whole body is tested in its place.
        btCollisionObject* o = p->role == ProxyRole::BodyChild ? p->body->body : p->object;
        // Out of the world (a body not yet added): the broadphase would not see it.
        if (!o || !o->getBroadphaseHandle() || !filter.Accept(o->getBroadphaseHandle())) continue;
        // Marks where this candidate's results begin, so the clean-up leaves earlier finds alone.
        // With A and B on one body and both candidates, the first pass keeps A and the second adds
        // B.
        std::size_t before = found.size();
        impl_->dynamics.contactPairTest(&probe.object, o, cb);
        // A body answers for all its parts; keep only the candidate.
        found.erase(std::remove_if(found.begin() + static_cast<std::ptrdiff_t>(before), found.end(),
                                   [p](const ColliderProxy* f) { return f != p; }),
                    found.end());
    }
    // The answer comes in id order, not candidate order, and a candidate listed twice is reported
    // once.
    std::sort(found.begin(), found.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ColliderProxy* p : found)
        out.push_back(p->collider);
    return static_cast<int>(out.size());
}

}  // namespace fps
