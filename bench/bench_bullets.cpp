// 256 pooled kit bullets in flight, stepped by the engine (the kit's physics
// tick, the bullet's ray through the physics world, the transform move),
// against a bare loop that integrates the same flights and casts the same
// overlapping segments on the Bullet world directly, inside the same engine
// frame with the pooled bullets idle (so the scene's own frame cost is in
// both). Two yards of the same props: a closed one whose props the rays
// cross in the broadphase and never meet, and an open one whose props they
// meet and fly through ("IgnoreBullet": the bullet is set onto the hit point
// and flies on), so hits are found, read back and routed on both sides while
// all 256 stay in flight. Checks that both sides fly the same flights, then
// prints the ratios.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/RatioRuns.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/kx_Bullet.h"
#include "fpskit/weapon/kx_Gun.h"
#include "tests/harness/AllocationCounter.h"

namespace {

using fps::Quaternion;
using fps::Vector3;

constexpr int kBullets = 256;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 200;
// Flights restart before the bullets' 5 s life runs out.
constexpr int kStepsPerFlight = 200;
// The closed yard's props sit on layer 2, which the bullets' mask leaves out;
// the open yard's on the default layer.
constexpr int kClosedLayer = 2;
constexpr int kOpenLayer = 0;
// What the bullets' mask leaves out on both sides: layer 2 and the local
// player's layer 30.
constexpr std::uint32_t kBareMask = ~(1u << kClosedLayer) & ~(1u << 30);

enum class Yard { Closed, Open };

struct Range {
    std::unique_ptr<fps::World> world;
    fps::PhysicsWorld* physics = nullptr;
    kx_ObjectPooling* pool = nullptr;
    std::vector<fps::SceneObject*> props;
    std::vector<kx_Bullet*> bullets;
    std::vector<Vector3> starts, forwards;
    BulletData data;
    // The bare side's own record of what it may fly through, by Bullet object:
    // what a user of the bare library keeps to route a hit.
    std::unordered_map<const btCollisionObject*, bool> passThrough;

    Range() {
        fps::Log::SetQuiet(true);
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        fps::WorldOptions o;
        o.frameTime = kStep;
        world = std::make_unique<fps::World>(o);
        physics = &world->System<fps::PhysicsWorld>();
        world->CreateObject("Kit").AddComponent<kx_UpdateManager>();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        // Brush of small props filling the range: every ray crosses a crowded broadphase.
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                fps::SceneObject& c = world->CreateObject("Brush");
                c.GetTransform().SetPosition(
                    {-200 + 25.0f * i + 4 * unit(rng), 2, -200 + 25.0f * j + 4 * unit(rng)});
                c.AddComponent<fps::BoxCollider>()->SetSize(
                    {4 + 6 * unit(rng), 4, 4 + 6 * unit(rng)});
                props.push_back(&c);
            }
        fps::SceneObject& t = world->Templates().Create("Bullet");
        t.AddComponent<kx_Bullet>();
        fps::SceneObject& po = world->CreateObject("Pool");
        po.SetActive(false);
        pool = po.AddComponent<kx_ObjectPooling>();
        pool->pooledTemplates = {{"bullet", &t, kBullets}};
        po.SetActive(true);
        for (int i = 0; i < kBullets; ++i) {
            starts.push_back({-200 + 400 * unit(rng), 1 + 3 * unit(rng), -200 + 400 * unit(rng)});
            forwards.push_back(Vector3{unit(rng) - 0.5f, 0, unit(rng) - 0.5f}.Normalized());
        }
        data.Speed = kSpeed;
        data.IsLocalPlayer = true;
        data.Inaccuracity = {0.5f, -0.5f, 1};
        Enter(Yard::Closed);
        Launch();
        world->Step();
    }
    void Enter(Yard yard) {
        const bool open = yard == Yard::Open;
        for (fps::SceneObject* c : props) {
            c->SetLayer(open ? kOpenLayer : kClosedLayer);
            c->SetTag(open ? "IgnoreBullet" : "Untagged");
        }
        physics->SyncTransforms();
        passThrough.clear();
        const btCollisionObjectArray& all = physics->BulletWorld()->getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i)
            passThrough[all[i]] = open;
    }
    void Ground() {
        for (kx_Bullet* b : bullets)
            b->Disable();
    }
    void Launch() {
        bullets.clear();
        for (int i = 0; i < kBullets; ++i) {
            fps::SceneObject* o =
                pool->Instantiate("bullet", starts[i], Quaternion::LookRotation(forwards[i]));
            auto* b = o->GetComponent<kx_Bullet>();
            b->InitProjectile(data);
            bullets.push_back(b);
        }
    }
};

Range& TheRange() {
    static Range r;
    return r;
}

// The bare side: the same flights as plain records and the same overlapping
// segments cast on the Bullet world, a hit on a fly-through prop setting the
// flight onto the hit point as the kit bullet does.
struct BareFlights {
    struct Flight {
        Vector3 pos, newPos, oldPos, velocity;
    };
    Range& r;
    btDiscreteDynamicsWorld* bw;
    std::vector<Flight> flights;
    long hits = 0;

    explicit BareFlights(Range& range)
        : r(range), bw(range.physics->BulletWorld()), flights(kBullets) {
        Launch();
    }
    void Launch() {
        for (int i = 0; i < kBullets; ++i) {
            Quaternion q = Quaternion::LookRotation(r.forwards[i]);
            Vector3 v = q * Vector3::Forward() * kSpeed + q * r.data.Inaccuracity;
            flights[i] = {r.starts[i], r.starts[i], r.starts[i], v};
        }
    }
    void Step() {
        for (Flight& f : flights) {
            f.newPos += f.velocity * kStep;
            Vector3 a = f.oldPos, b = f.newPos;
            btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_collisionFilterMask = static_cast<int>(kBareMask);
            bw->rayTest(from, to, cb);
            if (cb.hasHit()) {
                ++hits;
                auto it = r.passThrough.find(cb.m_collisionObject);
                // The point at the hit's fraction of the segment, worked out
                // as the engine does, so both sides fly on from the same place.
                if (it != r.passThrough.end() && it->second)
                    f.newPos = a + (b - a) * cb.m_closestHitFraction;
            }
            f.oldPos = f.pos;
            f.pos = f.newPos;
        }
        r.world->Step();
    }
};

void Flights_Ours(benchmark::State& state, Yard yard) {
    Range& r = TheRange();
    r.Enter(yard);
    r.Launch();
    int steps = 0;
    for (auto _ : state) {
        r.world->Step();
        if (++steps == kStepsPerFlight) {
            state.PauseTiming();
            r.Launch();
            steps = 0;
            state.ResumeTiming();
        }
    }
    int flying = 0;
    for (kx_Bullet* b : r.bullets)
        flying += b->Owner().ActiveSelf() ? 1 : 0;
    state.counters["flying"] = flying;
}

void Flights_Bare(benchmark::State& state, Yard yard) {
    Range& r = TheRange();
    r.Enter(yard);
    // The same engine frame around the rays, with the pooled bullets idle.
    r.Ground();
    BareFlights bare(r);
    int steps = 0;
    for (auto _ : state) {
        bare.Step();
        if (++steps == kStepsPerFlight) {
            bare.Launch();
            steps = 0;
        }
    }
    state.counters["hits"] =
        benchmark::Counter(static_cast<double>(bare.hits), benchmark::Counter::kAvgIterations);
}

void BM_BulletFlight_Ours(benchmark::State& state) {
    Flights_Ours(state, Yard::Closed);
}
BENCHMARK(BM_BulletFlight_Ours);
void BM_BulletFlight_Bare(benchmark::State& state) {
    Flights_Bare(state, Yard::Closed);
}
BENCHMARK(BM_BulletFlight_Bare);
void BM_BulletFlightHits_Ours(benchmark::State& state) {
    Flights_Ours(state, Yard::Open);
}
BENCHMARK(BM_BulletFlightHits_Ours);
void BM_BulletFlightHits_Bare(benchmark::State& state) {
    Flights_Bare(state, Yard::Open);
}
BENCHMARK(BM_BulletFlightHits_Bare);

// One flight of each side in a yard, untimed: whether they end where the
// other does, and how many rays hit something per step.
struct SameFlights {
    float largestGap = 0;
    int flying = 0;
    double hitsPerStep = 0;
    long allocations = -1;
};
SameFlights FlyBothSides(Yard yard) {
    Range& r = TheRange();
    r.Enter(yard);
    constexpr int kSteps = kStepsPerFlight - 1;
    r.Launch();
    SameFlights out;
    {
        fps::test::AllocationCounter counter;
        for (int i = 0; i < kSteps; ++i)
            r.world->Step();
        out.allocations = counter.Count();
    }
    std::vector<Vector3> ours;
    for (kx_Bullet* b : r.bullets) {
        ours.push_back(b->GetTransform().Position());
        out.flying += b->Owner().ActiveSelf() ? 1 : 0;
    }
    r.Ground();
    BareFlights bare(r);
    for (int i = 0; i < kSteps; ++i)
        bare.Step();
    for (int i = 0; i < kBullets; ++i)
        out.largestGap = std::max(out.largestGap, (ours[i] - bare.flights[i].pos).Magnitude());
    out.hitsPerStep = static_cast<double>(bare.hits) / kSteps;
    return out;
}

// Sustained fire of the shipped assault rifle through the key map: heap
// allocations made by 1,000 shots once the pools, voices and call lists are warm.
struct SustainedFire {
    long allocations = -1;
    int shots = 0;
};
SustainedFire FireAThousand() {
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    RegisterFpskitTypes();
    fps::Log::SetSink([](const fps::LogLine&) {});
    SustainedFire out;
    {
        fps::World world;
        world.CreateObject("Kit").AddComponent<kx_UpdateManager>();
        fps::SceneObject& t = world.Templates().Create("Bullet");
        t.AddComponent<kx_Bullet>();
        fps::SceneObject& po = world.CreateObject("Pool");
        po.SetActive(false);
        auto* pool = po.AddComponent<kx_ObjectPooling>();
        pool->pooledTemplates = {{"bullet", &t, 64}};
        po.SetActive(true);
        fps::SceneObject& o = world.CreateObject("Rifle");
        o.SetActive(false);
        auto* gun = o.AddComponent<kx_Gun>();
        gun->bulletsPerClip = 1200;
        o.SetActive(true);
        kx_Input::Initialize();
        int shots = 0;
        kx_EventHandler::onLocalPlayerFire.Subscribe([&shots](int) { ++shots; });
        fps::Input::Current()->Scripted().PressKey(fps::KeyCode::Mouse0);
        // Past the bullets' 5 s life, so every list has met its longest length.
        world.StepFrames(400);
        int before = shots;
        fps::test::AllocationCounter counter;
        for (int frame = 0; frame < 20000 && shots - before < 1000; ++frame)
            world.Step();
        out.allocations = counter.Count();
        out.shots = shots - before;
    }
    fps::Log::SetSink({});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    SustainedFire fire = FireAThousand();
    SameFlights closed = FlyBothSides(Yard::Closed), open = FlyBothSides(Yard::Open);
    auto times = bench::RunForRatios(argc, argv);
    for (const auto& [yard, check] : {std::pair{"closed", closed}, std::pair{"open", open}})
        std::printf(
            "%s yard, one flight: %d of 256 flying, %.1f rays hit per step, largest gap between "
            "the sides %.4f m, %ld heap allocations by ours\n",
            yard, check.flying, check.hitsPerStep, check.largestGap, check.allocations);
    double r = bench::Ratio(times, "BM_BulletFlight_Ours", "BM_BulletFlight_Bare");
    if (r >= 0)
        std::printf("256 bullets in flight, ours / bare ray loop: %.3f (target at most 1.1)\n", r);
    r = bench::Ratio(times, "BM_BulletFlightHits_Ours", "BM_BulletFlightHits_Bare");
    if (r >= 0)
        std::printf(
            "256 bullets in flight through props they hit, ours / bare ray loop: %.3f (target at "
            "most 1.1)\n",
            r);
    std::printf("sustained fire: %d shots after warm-up, %ld heap allocations (target 0)\n",
                fire.shots, fire.allocations);
    benchmark::Shutdown();
    return 0;
}
