// The kit update manager's frame pass over 10,000 registered components,
// against a bare loop of virtual calls over a contiguous array of the same
// objects. Prints the ratio of the two, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"

namespace {

constexpr int kComponents = 10000;

class Ticker : public kx_Behaviour {
    FPS_TYPE(Ticker, kx_Behaviour)

public:
    std::uint64_t ticks = 0;
    void OnFrameTick() override { ++ticks; }
};
void Ticker::Reflect(fps::TypeBuilder<Ticker>&) {}

struct Fixture {
    fps::World world;
    kx_UpdateManager* manager = nullptr;
    std::vector<kx_Behaviour*> bare;
    Fixture() {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        fps::Register<Ticker>();
        manager = world.CreateObject("Manager").AddComponent<kx_UpdateManager>();
        for (int i = 0; i < kComponents; ++i)
            bare.push_back(world.CreateObject("t").AddComponent<Ticker>());
        world.Step();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_UpdateManagerFramePass(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.manager->FramePass();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_UpdateManagerFramePass);

void BM_BareVirtualLoop(benchmark::State& state) {
    Fixture& f = Shared();
    kx_Behaviour* const* items = f.bare.data();
    const std::size_t n = f.bare.size();
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            items[i]->OnFrameTick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BareVirtualLoop);

class Plain : public fps::Component {
    FPS_TYPE(Plain, fps::Component)
};
void Plain::Reflect(fps::TypeBuilder<Plain>&) {}

// Nanoseconds per component to unload a scene of `n` objects, each with one
// component: kit tickers (the manager among them) or plain components.
double UnloadPerComponent(int n, bool kit) {
    fps::World world;
    if (kit) world.CreateObject("Manager").AddComponent<kx_UpdateManager>();
    for (int i = 0; i < n; ++i) {
        fps::SceneObject& o = world.CreateObject("t");
        if (kit)
            o.AddComponent<Ticker>();
        else
            o.AddComponent<Plain>();
    }
    world.Step();
    auto t0 = std::chrono::steady_clock::now();
    world.ResetActiveScene("Empty");
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

double TimePerPass(void (*pass)(Fixture&), Fixture& f, int reps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        pass(f);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

}  // namespace

int main(int argc, char** argv) {
    fps::Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Fixture& f = Shared();
    auto managed = [](Fixture& x) { x.manager->FramePass(); };
    auto bare = [](Fixture& x) {
        for (kx_Behaviour* b : x.bare)
            b->OnFrameTick();
    };
    // Interleaved rounds, best of each, so both see the same machine state.
    double bestManaged = 1e30, bestBare = 1e30;
    for (int round = 0; round < 15; ++round) {
        bestManaged = std::min(bestManaged, TimePerPass(managed, f, 200));
        bestBare = std::min(bestBare, TimePerPass(bare, f, 200));
    }
    std::printf(
        "update manager frame pass: %.0f ns, bare virtual loop: %.0f ns, ratio %.3f "
        "(target <= 1.25)\n",
        bestManaged, bestBare, bestManaged / bestBare);
    // Unloading must cost the same per component at any scene size, and
    // about what plain components cost.
    fps::Register<Plain>();
    for (int n : {16384, 32768}) {
        double kit = 1e30, plain = 1e30;
        for (int round = 0; round < 5; ++round) {
            kit = std::min(kit, UnloadPerComponent(n, true));
            plain = std::min(plain, UnloadPerComponent(n, false));
        }
        std::printf(
            "unload of %d kit components: %.0f ns each, plain components: %.0f ns each, ratio "
            "%.3f (target <= 1.5)\n",
            n, kit, plain, kit / plain);
    }
    benchmark::Shutdown();
    return 0;
}
