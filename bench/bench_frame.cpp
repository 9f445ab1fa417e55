// A whole world frame (World::Step) over 1k, 10k and 100k idle objects,
// against a bare loop that makes one virtual call per object on the same
// component objects (so both sides see the same memory). An idle object is a
// scene object with a component that overrides no per-frame handler; every
// fourth one also has a child (a transform only). The world should pay
// nothing per idle object, so the bare loop is the generous side here: it
// pays a call per object that the world skips. For the cost of objects that
// do tick, the same sizes are also run with a component whose frame handler
// counts, against the same bare loop over those components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioRuns.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

const int kSizes[] = {1000, 10000, 100000};

// The virtual the bare loop calls.
class Counted : public fps::Component {
    FPS_TYPE(Counted, fps::Component)

public:
    std::uint64_t count = 0;
    virtual void Poke() { ++count; }
};
void Counted::Reflect(fps::TypeBuilder<Counted>&) {}

class IdleMarker : public Counted {
    FPS_TYPE(IdleMarker, Counted)
};
void IdleMarker::Reflect(fps::TypeBuilder<IdleMarker>&) {}

class FrameCounter : public Counted {
    FPS_TYPE(FrameCounter, Counted)

protected:
    void OnFrame() override { ++count; }
};
void FrameCounter::Reflect(fps::TypeBuilder<FrameCounter>&) {}

struct WorldFixture {
    fps::World world;
    std::vector<Counted*> items;
    template <class C>
    WorldFixture(int objects, C*) {
        fps::RegisterCoreTypes();
        fps::Register<IdleMarker>();
        fps::Register<FrameCounter>();
        for (int i = 0; i < objects; ++i) {
            fps::SceneObject& o = world.CreateObject("o");
            items.push_back(o.AddComponent<C>());
            if (i % 4 == 0) world.CreateObject("child", &o.GetTransform());
        }
        world.Step();
    }
};

template <class C>
void WorldFrame(benchmark::State& state, int objects) {
    WorldFixture f(objects, static_cast<C*>(nullptr));
    for (auto _ : state) {
        f.world.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

template <class C>
void BareLoop(benchmark::State& state, int objects) {
    WorldFixture f(objects, static_cast<C*>(nullptr));
    Counted* const* items = f.items.data();
    const std::size_t n = f.items.size();
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            items[i]->Poke();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

std::string Name(const char* what, int objects) {
    return std::string("BM_") + what + "_" + std::to_string(objects);
}

}  // namespace

int main(int argc, char** argv) {
    fps::Log::SetQuiet(true);
    for (int n : kSizes) {
        benchmark::RegisterBenchmark(Name("IdleFrame", n).c_str(), WorldFrame<IdleMarker>, n);
        benchmark::RegisterBenchmark(Name("TickingFrame", n).c_str(), WorldFrame<FrameCounter>, n);
        benchmark::RegisterBenchmark(Name("IdleBare", n).c_str(), BareLoop<IdleMarker>, n);
        benchmark::RegisterBenchmark(Name("TickingBare", n).c_str(), BareLoop<FrameCounter>, n);
    }
    auto times = bench::RunForRatios(argc, argv);
    for (int n : kSizes) {
        struct Line {
            const char* label;
            const char* ours;
            const char* bare;
            const char* target;
        };
        for (const Line& l : {Line{"idle", "IdleFrame", "IdleBare", " (target at most 1.5)"},
                              Line{"ticking", "TickingFrame", "TickingBare", ""}}) {
            double r = bench::Ratio(times, Name(l.ours, n), Name(l.bare, n));
            if (r < 0) continue;
            std::printf(
                "%d %s objects: world frame %.0f ns, bare virtual loop %.0f ns, ratio %.4f%s\n", n,
                l.label, times[Name(l.ours, n)], times[Name(l.bare, n)], r, l.target);
        }
    }
    benchmark::Shutdown();
    return 0;
}
