// Queries and steps of the physics world against the same work done on bare
// Bullet. Prints, after the runs, the ratio of each pair (ours / bare).

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include "bench/RatioRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"

namespace {

using fps::Vector3;

// 1024 rays from above the yard's floor, aimed level or a little down.
void AddRays(std::mt19937& rng, std::vector<Vector3>& origins, std::vector<Vector3>& directions) {
    // The braced initialisers below draw their numbers left to right, so a given generator state
    // yields the same rays each run. The count of 1024 is a power of two because the benchmarks
    // wrap their ray index with a mask of 1023; change one and the other must follow.
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 1024; ++i) {
        // Origins fall within x and z of -100 to 100 and heights of 1 to 5, so they start above
        // the floor's top at y = 0.
        origins.push_back({-100 + 200 * unit(rng), 1 + 4 * unit(rng), -100 + 200 * unit(rng)});
        directions.push_back(
            Vector3{unit(rng) - 0.5f, -0.3f * unit(rng), unit(rng) - 0.5f}.Normalized());
    }
}

// What a Bullet user writes for one closest-hit ray; true on a hit.
bool BareRaycast(btCollisionWorld& world, Vector3 o, Vector3 d, float length, int mask,
                 btVector3& point) {
    // Bullet takes a ray as two end points, so d must be a unit vector for length to be the ray's
    // reach in metres.
    Vector3 e = o + d * length;
    btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterMask = mask;
    world.rayTest(from, to, cb);
    // Bullet fills the hit point only when something was hit, so point means something only when
    // the function returns true.
    point = cb.m_hitPointWorld;
    return cb.hasHit();
}

// A yard of 400 crates of mixed sizes on a floor, a fifth of them on layer 2
// (which the default query mask leaves out), and a few resting bodies.
struct Yard {
    // The world owns the physics system and the crates; physics is a borrowed pointer that is good
    // only while world lives.
    std::unique_ptr<fps::World> world;
    fps::PhysicsWorld* physics = nullptr;
    std::vector<Vector3> origins, directions;

    Yard() {
        fps::Log::SetQuiet(true);
        fps::RegisterPhysicsTypes();
        world = std::make_unique<fps::World>();
        physics = &world->System<fps::PhysicsWorld>();
        // One fixed-seed generator supplies first the crate sizes and then the rays, so an added
        // or removed draw in the crate loop changes every ray too.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0, 1);
        auto box = [&](Vector3 at, Vector3 size, int layer) -> fps::SceneObject& {
            fps::SceneObject& o = world->CreateObject("Crate");
            o.GetTransform().SetPosition(at);
            o.SetLayer(layer);
            o.AddComponent<fps::BoxCollider>()->SetSize(size);
            return o;
        };
        box({0, -0.5f, 0}, {200, 1, 200}, 0);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                // Widths and depths run from 0.5 to 2.5 and heights from 0.5 to 3.5. Placing the
                // centre at half the height stands each crate on the floor's top at y = 0.
                Vector3 size{0.5f + 2 * unit(rng), 0.5f + 3 * unit(rng), 0.5f + 2 * unit(rng)};
                // Since 20 is a multiple of 5, the test depends on j alone: j = 0, 5, 10 and 15 go
                // on layer 2 in each row, which makes 80 of the 400.
                box({-95 + 10.0f * i, size.y / 2, -95 + 10.0f * j}, size,
                    (i * 20 + j) % 5 == 0 ? 2 : 0);
            }
        // These unit boxes start at rest height in a line at z = 3. The nearest crate row is
        // centred at z = 5 and reaches at most 1.25 towards them, to 3.75, while the boxes end at
        // 3.5, so none starts inside a crate.
        for (int i = 0; i < 20; ++i)
            box({-90 + 9.0f * i, 0.5f, 3}, {1, 1, 1}, 0).AddComponent<fps::RigidBody>();
        world->StepSeconds(3);  // the bodies settle and sleep
        AddRays(rng, origins, directions);
        // Called once before any timing, so that the transforms set up here are not left for the
        // first timed query to deal with.
        physics->SyncTransforms();
    }
};

// Built on the first call and then shared by the raycast and overlap benchmarks. They only query
// it and never step it, so they can run in any order or be filtered without changing each other's
// results.
Yard& TheYard() {
    static Yard yard;
    return yard;
}

constexpr float kRayLength = 60;

void BM_Raycast_Ours(benchmark::State& state) {
    Yard& y = TheYard();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        fps::RaycastHit hit;
        hits += y.physics->Raycast(y.origins[i], y.directions[i], hit, kRayLength);
        // Wraps from 1023 back to 0, so the rays are reused in the same order however many
        // iterations the library chooses.
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(hit);
    }
    // kAvgIterations divides the sum by the iterations, giving the share of rays that hit. The
    // bare benchmark reports the same counter, so a difference between the two shows that the
    // sides are not doing equal work.
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast_Ours);

void BM_Raycast_Bare(benchmark::State& state) {
    Yard& y = TheYard();
    // The bare side queries the very Bullet world that the physics system runs on, so shapes and
    // broadphase are identical and the time difference is the cost of the engine's layer around
    // the query.
    btDiscreteDynamicsWorld* bw = y.physics->BulletWorld();
    std::size_t i = 0;
    int hits = 0;
    btVector3 point;
    for (auto _ : state) {
        // The engine's default layer bits serve directly as Bullet's filter mask, so both sides
        // leave out the same crates.
        hits += BareRaycast(*bw, y.origins[i], y.directions[i], kRayLength,
                            static_cast<int>(fps::kDefaultQueryLayers.bits), point);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(point);
    }
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast_Bare);

// Query centres lie less than 5 above the floor and within its edges, so a radius of 6 makes each
// sphere touch the floor at least, and no query comes back empty.
constexpr float kOverlapRadius = 6;

void BM_OverlapSphere_Ours(benchmark::State& state) {
    Yard& y = TheYard();
    // Declared outside the loop so that its storage can be reused from one query to the next; the
    // bare benchmark does the same with its array.
    std::vector<fps::Collider*> found;
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        total +=
            y.physics->OverlapSphere(y.origins[i], kOverlapRadius, found, fps::kDefaultQueryLayers);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSphere_Ours);

// Gathers the objects touching a probe from contactTest, which reports contact points rather than
// objects. Both pointers must be set before the test; the struct owns neither.
struct CollectObjects : btCollisionWorld::ContactResultCallback {
    btAlignedObjectArray<const btCollisionObject*>* out;
    const btCollisionObject* probe;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // A positive distance is a gap between the surfaces, so such a point is near the sphere
        // but not touching it.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the pair in either order, so the object that is not the probe has
        // to be picked out.
        const btCollisionObject* o =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        // Contact points of one object arrive one after another, so comparing with the last entry
        // is enough to drop repeats: a box that gives three points is stored once. No search
        // through the whole list is needed.
        if (out->size() == 0 || (*out)[out->size() - 1] != o) out->push_back(o);
        return 0;
    }
};

// What a Bullet user writes for the objects a sphere touches.
int BareOverlap(btCollisionWorld& world, Vector3 c, int mask,
                btAlignedObjectArray<const btCollisionObject*>& found) {
    // The probe keeps only a pointer to the shape, so the sphere must outlive it. Both are built
    // anew on each call and are never added to the world, and that set-up is part of the measured
    // time.
    btSphereShape sphere(kOverlapRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    // Shrinking to zero empties the array but keeps its storage, so later queries need not
    // allocate again.
    found.resize(0);
    CollectObjects cb;
    cb.out = &found;
    cb.probe = &probe;
    cb.m_collisionFilterMask = mask;
    world.contactTest(&probe, cb);
    return found.size();
}

void BM_OverlapSphere_Bare(benchmark::State& state) {
    Yard& y = TheYard();
    btDiscreteDynamicsWorld* bw = y.physics->BulletWorld();
    btAlignedObjectArray<const btCollisionObject*> found;
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        total +=
            BareOverlap(*bw, y.origins[i], static_cast<int>(fps::kDefaultQueryLayers.bits), found);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(found.size());
    }
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSphere_Bare);

// ---- a busy yard: 100 of its crates move every frame --------------------------

constexpr int kMovers = 100;

// The same crates twice: in a world of ours, and in a bare Bullet world
// built as a user of Bullet would (one static object per crate).
struct BusyYard {
    std::unique_ptr<fps::World> world;
    fps::PhysicsWorld* physics = nullptr;
    std::vector<fps::Transform*> moving;
    // Members are constructed in the order they are declared: the dispatcher takes the address of
    // config, and bare takes the addresses of all three, so these lines must keep their order.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld bare{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Borrowed pointers into objects. Index k means the same crate in moving, bareMoving and
    // bases, which is why crate() appends to the three together.
    std::vector<btCollisionObject*> bareMoving;
    std::vector<Vector3> bases, origins, directions;
    // One counter drives both sides, and moving either side advances it. It is not reset between
    // benchmarks, so each run goes on from the phase the previous one reached.
    int frame = 0;

    BusyYard() {
        fps::Log::SetQuiet(true);
        fps::RegisterPhysicsTypes();
        world = std::make_unique<fps::World>();
        physics = &world->System<fps::PhysicsWorld>();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        auto crate = [&](Vector3 at, Vector3 size, bool moves) {
            fps::SceneObject& o = world->CreateObject("Crate");
            o.GetTransform().SetPosition(at);
            o.AddComponent<fps::BoxCollider>()->SetSize(size);
            // Bullet's box takes half extents while the engine's collider takes the full size,
            // hence the factor of 0.5; without it the bare crates would be twice as large.
            auto shape = std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f);
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), {at.x, at.y, at.z}));
            // Group 1 with a mask of all bits lets each query that uses AllFilter see every object
            // here; this yard has no layers to leave out.
            bare.addCollisionObject(obj.get(), 1, -1);
            if (moves) {
                moving.push_back(&o.GetTransform());
                bareMoving.push_back(obj.get());
                bases.push_back(at);
            }
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(obj));
        };
        crate({0, -0.5f, 0}, {200, 1, 200}, false);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                Vector3 size{0.5f + 2 * unit(rng), 0.5f + 3 * unit(rng), 0.5f + 2 * unit(rng)};
                // Because 20 is a multiple of 4, the crates with j = 0, 4, 8, 12 and 16 move: 5 in
                // each of 20 rows, 100 in all. That must not fall below kMovers, since the move
                // loops index that many entries unchecked.
                crate({-95 + 10.0f * i, size.y / 2, -95 + 10.0f * j}, size, (i * 20 + j) % 4 == 0);
            }
        AddRays(rng, origins, directions);
        physics->SyncTransforms();
    }

    // Where mover k stands in the current frame: sliding to and fro.
    Vector3 MoverAt(std::size_t k) const {
        // The crate circles its base at a radius of 2, about 0.1 m further each frame, with
        // neighbours 0.3 radians apart. For k = 0 at frame 20, t is 1 and the offset is about
        // (1.68, 0, 1.08). Working from the base each time keeps the crates from drifting.
        float t = 0.05f * static_cast<float>(frame) + 0.3f * static_cast<float>(k);
        return bases[k] + Vector3{2 * std::sin(t), 0, 2 * std::cos(t)};
    }
    // Only sets transforms and calls no SyncTransforms, so whatever the physics world does to
    // catch up is timed in the same iteration as the query. count may not exceed the number of
    // movers.
    void MoveOurs(std::size_t count = kMovers) {
        ++frame;
        for (std::size_t k = 0; k < count; ++k)
            moving[k]->SetPosition(MoverAt(k));
    }
    void MoveBare(std::size_t count = kMovers) {
        ++frame;
        for (std::size_t k = 0; k < count; ++k) {
            Vector3 p = MoverAt(k);
            bareMoving[k]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Setting a transform leaves the broadphase box where it was. Without this update,
            // rays and contact tests would be culled against the crate's old place.
            bare.updateSingleAabb(bareMoving[k]);
        }
    }
};

BusyYard& TheBusyYard() {
    static BusyYard yard;
    return yard;
}

// Rays through the busy yard, `movers` of its crates moved before each.
void MovingRaycastOurs(benchmark::State& state, std::size_t movers) {
    BusyYard& y = TheBusyYard();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // Moving happens inside the timed loop on both sides, so the ratio covers a move and a
        // query together and not the query alone.
        y.MoveOurs(movers);
        fps::RaycastHit hit;
        hits += y.physics->Raycast(y.origins[i], y.directions[i], hit, kRayLength);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void MovingRaycastBare(benchmark::State& state, std::size_t movers) {
    BusyYard& y = TheBusyYard();
    std::size_t i = 0;
    int hits = 0;
    btVector3 point;
    for (auto _ : state) {
        y.MoveBare(movers);
        hits += BareRaycast(y.bare, y.origins[i], y.directions[i], kRayLength,
                            btBroadphaseProxy::AllFilter, point);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(point);
    }
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void BM_MovingRaycast_Ours(benchmark::State& state) {
    MovingRaycastOurs(state, kMovers);
}
BENCHMARK(BM_MovingRaycast_Ours);

void BM_MovingRaycast_Bare(benchmark::State& state) {
    MovingRaycastBare(state, kMovers);
}
BENCHMARK(BM_MovingRaycast_Bare);

// One crate moves between rays: the case where re-syncing every collider
// showed most.
void BM_OneMoveRaycast_Ours(benchmark::State& state) {
    // Only mover 0 is moved; the other crates stay wherever earlier benchmarks left them.
    MovingRaycastOurs(state, 1);
}
BENCHMARK(BM_OneMoveRaycast_Ours);

void BM_OneMoveRaycast_Bare(benchmark::State& state) {
    MovingRaycastBare(state, 1);
}
BENCHMARK(BM_OneMoveRaycast_Bare);

void BM_MovingOverlap_Ours(benchmark::State& state) {
    BusyYard& y = TheBusyYard();
    std::vector<fps::Collider*> found;
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        y.MoveOurs();
        total += y.physics->OverlapSphere(y.origins[i], kOverlapRadius, found);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovingOverlap_Ours);

void BM_MovingOverlap_Bare(benchmark::State& state) {
    BusyYard& y = TheBusyYard();
    btAlignedObjectArray<const btCollisionObject*> found;
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        y.MoveBare();
        total += BareOverlap(y.bare, y.origins[i], btBroadphaseProxy::AllFilter, found);
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(found.size());
    }
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovingOverlap_Bare);

// ---- a pile of 500 dynamic boxes ------------------------------------------------

constexpr int kPileBoxes = 500;
constexpr float kStep = 1.0f / 60;
// Steps before the pile is put back up, so that both sides keep measuring
// boxes that fall and settle rather than a pile asleep.
constexpr int kPileCycle = 150;

// The digits of n give the place: hundreds the layer, tens the row, units the column. Box 137 is
// in layer 1, row 3, column 7, with a shift of 0.5, so it starts at (2.9, 1.6, -1.9). Spacing of
// 1.2 across and 1.1 up leaves unit boxes clear of each other, so they start by falling.
Vector3 PileSpot(int n) {
    int layer = n / 100, row = (n / 10) % 10, col = n % 10;
    // Rows of alternate layers sit half a box apart, so the pile tumbles.
    float shift = (layer & 1) ? 0.5f : 0;
    return {-6 + 1.2f * col + shift, 0.5f + 1.1f * layer, -6 + 1.2f * row + shift};
}

// The pile in the engine's physics world, driven directly through the physics system. Sizes,
// places and the restart cycle must match BarePile, or the two times no longer describe the same
// simulation.
struct OurPile {
    std::unique_ptr<fps::World> world;
    fps::PhysicsWorld* physics = nullptr;
    std::vector<fps::RigidBody*> bodies;
    int steps = 0;

    OurPile() {
        fps::Log::SetQuiet(true);
        fps::RegisterPhysicsTypes();
        world = std::make_unique<fps::World>();
        physics = &world->System<fps::PhysicsWorld>();
        fps::SceneObject& floor = world->CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<fps::BoxCollider>()->SetSize({60, 1, 60});
        for (int n = 0; n < kPileBoxes; ++n) {
            fps::SceneObject& o = world->CreateObject("Box");
            o.GetTransform().SetPosition(PileSpot(n));
            o.AddComponent<fps::BoxCollider>();
            bodies.push_back(o.AddComponent<fps::RigidBody>());
        }
    }
    void Step() {
        // The counter goes up first, so the pile is put back at the start of step 150 and that
        // same step already simulates the fresh pile.
        if (++steps % kPileCycle == 0) {
            for (int n = 0; n < kPileBoxes; ++n) {
                fps::RigidBody& rb = *bodies[static_cast<std::size_t>(n)];
                rb.GetTransform().SetPositionAndRotation(PileSpot(n), fps::Quaternion::Identity());
                // A new pose does not stop a body, so both velocities are cleared; otherwise boxes
                // would start the next cycle with speed left from the last one.
                rb.SetVelocity({});
                rb.SetAngularVelocity({});
            }
        }
        // Calling the physics system directly instead of stepping the world keeps the rest of the
        // frame out of the measurement.
        physics->Simulate(kStep);
        physics->AfterSimulate();
    }
};

// What a Bullet user writes: a box shape per body, motion states, and the
// poses copied out to the game's objects after each step. The world and the
// bodies get the settings the engine gives every rigid body by default (the
// game runs those, so the bench measures them on both sides): angular drag,
// swept motion for bodies that could tunnel, each body's own gravity, and a
// pair filter that keeps pairs of static objects out of the broadphase.
struct BarePile {
    // Pairs of static or kinematic objects never push each other.
    struct MovingPairsOnly : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            // An installed filter callback replaces Bullet's own group and mask test, so that test
            // has to be repeated here, in both directions.
            if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
                (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
                return false;
            auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
            // The floor is this scene's only static body and no box is kinematic, so this rejects
            // no pair of two different bodies here; it is present so that its cost per pair is
            // counted.
            return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
        }
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    MovingPairsOnly pairFilter;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    // Half extents, equal to the 60 by 1 by 60 floor and the unit boxes of OurPile.
    btBoxShape floorShape{btVector3(30, 0.5f, 30)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::unique_ptr<btRigidBody> floor;
    // A Bullet body only points at its motion state. Declaring states before bodies means the
    // bodies are destroyed first and never outlive them.
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    struct Pose {
        Vector3 position;
        fps::Quaternion rotation;
    };
    std::vector<Pose> poses;
    int steps = 0;

    BarePile() {
        const btVector3 gravity(0, -9.81f, 0);
        // Set before any body is added, so that no pair can form without passing the filter.
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
        dynamics.setGravity(gravity);
        // Bullet otherwise refreshes the bounds of every object on each step; this limits the work
        // to active ones, so sleeping boxes cost less.
        dynamics.setForceUpdateAllAabbs(false);
        // A mass of 0 makes the body static. It has no motion state to take a pose from, so its
        // transform is set by hand before it enters the world.
        floor = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        dynamics.addRigidBody(floor.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        // Swept when a step moves a box more than its smallest half extent.
        btVector3 low, high;
        boxShape.getAabb(btTransform::getIdentity(), low, high);
        btVector3 half = (high - low) * 0.5f;
        // For the unit box this comes to 0.5, so at 60 steps a second a box would have to exceed
        // 30 m/s to be swept. The lower bound keeps the threshold above zero, which Bullet reads
        // as sweeping turned off.
        const float small = std::max(1e-3f, half[half.minAxis()]);
        for (int n = 0; n < kPileBoxes; ++n) {
            Vector3 p = PileSpot(n);
            states.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
                1, states.back().get(), &boxShape, inertia)));
            btRigidBody& b = *bodies.back();
            b.setDamping(0, 0.05f);
            b.setCcdMotionThreshold(small);
            b.setCcdSweptSphereRadius(small * 0.5f);
            // With this flag addRigidBody does not hand the world's gravity to the body, so it
            // must be set before the add. The setGravity call afterwards is then the box's only
            // source of gravity; without it the boxes would hang in the air.
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            dynamics.addRigidBody(&b);
            b.setGravity(gravity);
        }
        poses.resize(kPileBoxes);
    }
    void Step() {
        if (++steps % kPileCycle == 0) {
            for (int n = 0; n < kPileBoxes; ++n) {
                Vector3 p = PileSpot(n);
                btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
                btRigidBody& b = *bodies[static_cast<std::size_t>(n)];
                b.setWorldTransform(t);
                // Bullet also keeps an interpolation pose, and the motion state holds a third
                // copy, which the loop below reads. All three are put back together so that none
                // keeps the pose from the old cycle.
                b.setInterpolationWorldTransform(t);
                b.getMotionState()->setWorldTransform(t);
                b.setLinearVelocity(btVector3(0, 0, 0));
                b.setAngularVelocity(btVector3(0, 0, 0));
                // Settled boxes may be asleep, and a new transform alone does not wake them; they
                // would hang at their starting places.
                b.activate(true);
            }
        }
        // With zero substeps Bullet advances exactly once by the time given, instead of saving up
        // time for fixed steps, so each call is one simulation step.
        dynamics.stepSimulation(kStep, 0, kStep);
        for (int n = 0; n < kPileBoxes; ++n) {
            btRigidBody& b = *bodies[static_cast<std::size_t>(n)];
            // A sleeping box has not moved, so its entry in poses keeps the last copied value and
            // stays correct.
            if (!b.isActive()) continue;
            btTransform t;
            b.getMotionState()->getWorldTransform(t);
            btQuaternion q = t.getRotation();
            poses[static_cast<std::size_t>(n)] = {
                {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()},
                {q.x(), q.y(), q.z(), q.w()}};
        }
    }
    ~BarePile() {
        // Bodies and floor are declared after the world and so are destroyed before it. They are
        // removed first so that the world is not left holding pointers to dead bodies.
        for (auto& b : bodies)
            dynamics.removeRigidBody(b.get());
        dynamics.removeRigidBody(floor.get());
    }
};

void BM_PileStep_Ours(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count. A
    // static pile is built once and carries its step count on through those calls.
    static OurPile pile;
    for (auto _ : state)
        pile.Step();
}
BENCHMARK(BM_PileStep_Ours);

void BM_PileStep_Bare(benchmark::State& state) {
    static BarePile pile;
    for (auto _ : state)
        pile.Step();
    benchmark::DoNotOptimize(pile.poses.data());
}
BENCHMARK(BM_PileStep_Bare);

// Both piles after the same steps from a fresh start: equal settings give
// the same fall, so the two sides time the same simulation.
void PrintPileCheck() {
    // Fresh piles, not the static ones of the benchmarks, which have stopped at some arbitrary
    // point in their cycles.
    OurPile ours;
    BarePile bare;
    // 149 steps, one short of the restart, so the piles are compared at their most settled and not
    // just after being put back up.
    constexpr int kSteps = kPileCycle - 1;
    for (int i = 0; i < kSteps; ++i) {
        ours.Step();
        bare.Step();
    }
    double oursHeight = 0, bareHeight = 0;
    int oursAwake = 0, bareAwake = 0;
    for (int n = 0; n < kPileBoxes; ++n) {
        const auto k = static_cast<std::size_t>(n);
        oursHeight += ours.bodies[k]->GetTransform().Position().y;
        oursAwake += !ours.bodies[k]->IsSleeping();
        // Read from the copied poses, so the check also covers the copying done in BarePile::Step.
        bareHeight += bare.poses[k].position.y;
        bareAwake += bare.bodies[k]->isActive();
    }
    std::printf("pile after %d steps: ours mean height %.3f m, %d awake; bare %.3f m, %d awake\n",
                kSteps, oursHeight / kPileBoxes, oursAwake, bareHeight / kPileBoxes, bareAwake);
}

}  // namespace

int main(int argc, char** argv) {
    auto times = bench::RunForRatios(argc, argv);
    for (std::string name : {"BM_Raycast", "BM_OverlapSphere", "BM_MovingRaycast",
                             "BM_MovingOverlap", "BM_OneMoveRaycast", "BM_PileStep"}) {
        // A negative result means there is no ratio to print, so that pair is passed over without
        // a line.
        double r = bench::Ratio(times, name + "_Ours", name + "_Bare");
        if (r >= 0)
            std::printf("%s ours / bare Bullet: ratio %.3f (target <= 1.1)\n", name.c_str() + 3, r);
    }
    // The check builds and steps two whole piles, so it runs only when both pile benchmarks have
    // times to back up.
    if (times.count("BM_PileStep_Ours") && times.count("BM_PileStep_Bare")) PrintPileCheck();
    benchmark::Shutdown();
    return 0;
}
