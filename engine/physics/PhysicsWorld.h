#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;

namespace fps {

class CharacterMover;
class Collider;
class Joint;
class RigidBody;
struct TriangleMesh;

// A capsule sweep of a character mover: the first shape met on the way.
struct MoverHit {
    float distance = 0;
    Vector3 normal;
    Vector3 point;
    Collider* collider = nullptr;
};

// One shape overlapping a character mover: push the mover by `normal` ×
// `depth` to get it out.
struct MoverContact {
    Vector3 normal;
    float depth = 0;
};

// The physics of one world, on Bullet: the colliders, rigid bodies, joints
// and character movers of its scenes, the simulation at each physics step,
// trigger contacts, and the queries. Created on first use through
// `world.System<PhysicsWorld>()`; game code reaches the queries through the
// `fps::Physics` functions.
//
// Transforms: the transforms of colliders and bodies report their changes,
// and the changed poses (and only those) are pushed into Bullet at fixed
// points of the frame: before and after each simulation step, at the input
// step, before animation and at rendering, and whenever code calls
// SyncTransforms (a character mover's move does). After each step the poses
// of moving rigid bodies are written back.
// Queries read the world as of the last of those points and never sync: a
// query then cannot change what the simulation does next, so a run goes the
// same way whether or not something (a test driver, a tool) looked at it.
// Code that moves a collider and must find it at its new place within the
// same phase calls SyncTransforms first.
// Queries and steps allocate nothing once their buffers have grown.
class PhysicsWorld : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Physics;
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& GetWorld() const { return world_; }

    void Simulate(float step) override;
    void AfterSimulate() override;
    void UpdateInput() override;
    void Animate(float deltaTime) override;
    void Render() override;
    void ComponentFreed(Component& c) override;

    Vector3 Gravity() const;
    void SetGravity(Vector3 g);
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // ---- queries ----------------------------------------------------------
    // Each takes a layer mask and a trigger choice and reports point, normal,
    // distance, collider, rigid body and transform. Directions need not be
    // normalised; a zero direction finds nothing.

    // The nearest hit along the ray within `maxDistance`.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                 float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
                 QueryTriggers triggers = QueryTriggers::Default);
    // Every collider along the ray, one hit each (its nearest), sorted by
    // distance into `hits` (cleared first). Returns the count.
    int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                   float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
                   QueryTriggers triggers = QueryTriggers::Default);
    // Whether anything lies on the segment from `from` to `to`; the nearest hit.
    bool Linecast(Vector3 from, Vector3 to, RaycastHit& hit, LayerMask mask = kDefaultQueryLayers,
                  QueryTriggers triggers = QueryTriggers::Default);
    // A sphere (or box) swept along the direction: the first shape it meets.
    // Shapes it already overlaps at the start are not reported; the hit's
    // distance is how far the shape travelled.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                    float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
                    QueryTriggers triggers = QueryTriggers::Default);
    bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                 Quaternion orientation = Quaternion::Identity(),
                 float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultQueryLayers,
                 QueryTriggers triggers = QueryTriggers::Default);
    // The colliders touching the sphere into `out` (cleared first), in the
    // order they were created. Returns the count.
    int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                      LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Default);
    bool CheckSphere(Vector3 center, float radius, LayerMask mask = kDefaultQueryLayers,
                     QueryTriggers triggers = QueryTriggers::Default);
    // What OverlapSphere would answer if the world held only `candidates`:
    // the same test and order, made against those colliders alone, so its
    // cost does not grow with the rest of the world.
    int OverlapSphereAmong(Vector3 center, float radius, const std::vector<Collider*>& candidates,
                           std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Default);
    // Pushes every changed transform into Bullet now: only the colliders and
    // bodies whose transform (or a parent, or their object's layer) changed
    // since the last sync. Steps and the frame's fixed points do this
    // themselves; code that queries a move of the same phase, and tools that
    // read Bullet directly, call it first.
    void SyncTransforms();
    // How many collider and body poses syncs have compared with their
    // transforms so far; tests check with it that unmoved ones are left alone.
    std::uint64_t PoseSyncs() const;

    // ---- collision filtering ---------------------------------------------
    // Stops (or restarts) contacts, mover collisions and trigger contacts
    // between two colliders; queries are not affected.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;
    // Whether shapes on layers a and b collide (all pairs do at first).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool IsLayerCollisionIgnored(int a, int b) const;

    // ---- layers -------------------------------------------------------------
    int NameToLayer(std::string_view name);
    std::string LayerToName(int layer);

    // ---- meshes -------------------------------------------------------------
    // A mesh of the content by path (relative to the content folder), loaded
    // once; null (with the reason in the log, once) when it cannot be read.
    std::shared_ptr<const TriangleMesh> LoadMesh(const std::string& path);

    // ---- for the engine's own components -----------------------------------
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(Collider& c);
    Bounds ColliderBounds(const Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void RebuildBody(RigidBody& b);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void JointChanged(Joint& j);
    // Sweeps the mover's capsule, centred at `from`, by `delta`; skips the
    // mover's own object, triggers, ignored pairs and shapes met while
    // moving away from them.
    bool SweepMover(const CharacterMover& m, Vector3 from, Vector3 delta, MoverHit& hit);
    // A ray with the same filter as the mover's sweeps.
    bool RaycastMover(const CharacterMover& m, Vector3 from, Vector3 delta, MoverHit& hit);
    // Shapes overlapping the mover's capsule at `center`, deepest first.
    int MoverContacts(const CharacterMover& m, Vector3 center, MoverContact* out, int max);
    // Places the mover's capsule and records the pose as its own.
    void PlaceMover(CharacterMover& m, Vector3 center);

    // The Bullet world, for benchmarks and tools that compare against it.
    btDiscreteDynamicsWorld* BulletWorld() const;

    // The Bullet side; defined with the physics world's source.
    struct Impl;

private:
    World& world_;
    bool queriesHitTriggers_ = true;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fps
