// Queries of the physics world against the same queries made on its Bullet
// world directly. Prints, after the runs, the ratio of each pair (ours / bare).

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include "bench/RatioRuns.h"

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

// A yard of 400 crates of mixed sizes on a floor, a fifth of them on layer 2
// (which the default query mask leaves out), and a few resting bodies.
struct Yard {
    std::unique_ptr<fps::World> world;
    fps::PhysicsWorld* physics = nullptr;
    std::vector<Vector3> origins, directions;

    Yard() {
        fps::Log::SetQuiet(true);
        fps::RegisterPhysicsTypes();
        world = std::make_unique<fps::World>();
        physics = &world->System<fps::PhysicsWorld>();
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
                Vector3 size{0.5f + 2 * unit(rng), 0.5f + 3 * unit(rng), 0.5f + 2 * unit(rng)};
                box({-95 + 10.0f * i, size.y / 2, -95 + 10.0f * j}, size,
                    (i * 20 + j) % 5 == 0 ? 2 : 0);
            }
        for (int i = 0; i < 20; ++i)
            box({-90 + 9.0f * i, 0.5f, 3}, {1, 1, 1}, 0).AddComponent<fps::RigidBody>();
        world->StepSeconds(3);  // the bodies settle and sleep
        for (int i = 0; i < 1024; ++i) {
            origins.push_back({-100 + 200 * unit(rng), 1 + 4 * unit(rng), -100 + 200 * unit(rng)});
            directions.push_back(
                Vector3{unit(rng) - 0.5f, -0.3f * unit(rng), unit(rng) - 0.5f}.Normalized());
        }
        physics->SyncTransforms();
    }
};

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
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast_Ours);

void BM_Raycast_Bare(benchmark::State& state) {
    Yard& y = TheYard();
    btDiscreteDynamicsWorld* bw = y.physics->BulletWorld();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        Vector3 o = y.origins[i], e = y.origins[i] + y.directions[i] * kRayLength;
        btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_collisionFilterMask = static_cast<int>(fps::kDefaultQueryLayers.bits);
        bw->rayTest(from, to, cb);
        hits += cb.hasHit();
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast_Bare);

constexpr float kOverlapRadius = 6;

void BM_OverlapSphere_Ours(benchmark::State& state) {
    Yard& y = TheYard();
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

struct CollectObjects : btCollisionWorld::ContactResultCallback {
    btAlignedObjectArray<const btCollisionObject*>* out;
    const btCollisionObject* probe;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* o =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        if (out->size() == 0 || (*out)[out->size() - 1] != o) out->push_back(o);
        return 0;
    }
};

void BM_OverlapSphere_Bare(benchmark::State& state) {
    Yard& y = TheYard();
    btDiscreteDynamicsWorld* bw = y.physics->BulletWorld();
    btAlignedObjectArray<const btCollisionObject*> found;
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        btSphereShape sphere(kOverlapRadius);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        Vector3 c = y.origins[i];
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        found.resize(0);
        CollectObjects cb;
        cb.out = &found;
        cb.probe = &probe;
        cb.m_collisionFilterMask = static_cast<int>(fps::kDefaultQueryLayers.bits);
        bw->contactTest(&probe, cb);
        total += found.size();
        i = (i + 1) & 1023;
        benchmark::DoNotOptimize(found.size());
    }
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSphere_Bare);

}  // namespace

int main(int argc, char** argv) {
    auto times = bench::RunForRatios(argc, argv);
    for (std::string name : {"BM_Raycast", "BM_OverlapSphere"}) {
        double r = bench::Ratio(times, name + "_Ours", name + "_Bare");
        if (r >= 0)
            std::printf("%s ours / bare Bullet: %.3f (target at most 1.1)\n", name.c_str() + 3, r);
    }
    benchmark::Shutdown();
    return 0;
}
