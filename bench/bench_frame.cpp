// A whole game frame (World::Step) of a world with the game's systems at
// work, with 1k, 10k and 100k idle objects added, against the same world
// without them. The world: a floor and a stack of crates (physics), eight
// soldiers of the shipped model walking patrols on a navigation mesh with
// kinematic capsules (navigation, physics sync), animated by the shipped
// soldier controller (animation), each with a looping sound and the clips'
// footstep sounds on the headless output, heard by the player's camera
// (audio), and a HUD canvas with a column of rows (UI). An
// idle object is a scene object with a component that overrides no frame
// handler; every fourth one also has a child (a transform only). Idle objects
// should cost the frame nothing, so the ratio shows what they do cost.
//
// For the cost of objects that do tick, the same sizes also run with a
// component whose frame handler counts, in a world with no systems, against
// a bare loop making one virtual call per component on the same objects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioRuns.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using fps::Vector3;

const int kSizes[] = {1000, 10000, 100000};
constexpr int kSoldiers = 8;
constexpr int kCrates = 24;
constexpr int kHudRows = 6;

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

// Hears the soldier clips' footstep events and plays a step on the
// soldier's sound source.
class StepSounds : public fps::Component {
    FPS_TYPE(StepSounds, fps::Component)

public:
    const fps::AudioClip* step = nullptr;
    void FootStep() {
        if (auto* source = GetComponent<fps::AudioSource>()) source->PlayOneShot(step, 0.5f);
    }
};
void StepSounds::Reflect(fps::TypeBuilder<StepSounds>& b) {
    b.Operation("FootStep", &StepSounds::FootStep);
}

void RegisterTypes() {
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    fps::RegisterNavTypes();
    fps::RegisterAnimationTypes();
    fps::RegisterAudioTypes();
    fps::RegisterUiTypes();
    fps::Register<IdleMarker>();
    fps::Register<FrameCounter>();
    fps::Register<StepSounds>();
}

template <class C>
void AddObjects(fps::World& world, int objects, std::vector<Counted*>& items) {
    for (int i = 0; i < objects; ++i) {
        fps::SceneObject& o = world.CreateObject("o");
        items.push_back(o.AddComponent<C>());
        if (i % 4 == 0) world.CreateObject("child", &o.GetTransform());
    }
}

// The world with the game's systems, and `idle` idle objects besides.
struct GameWorld {
    std::unique_ptr<fps::World> world;
    std::unique_ptr<fps::AudioClip> footsteps;
    std::vector<fps::NavAgent*> soldiers;
    std::vector<Counted*> items;
    int frame = 0;

    explicit GameWorld(int idle) {
        RegisterTypes();
        world = std::make_unique<fps::World>();
        fps::World& w = *world;
        // Physics: a yard's floor and crates resting on it.
        fps::SceneObject& floor = w.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<fps::BoxCollider>()->SetSize({40, 1, 40});
        for (int i = 0; i < kCrates; ++i) {
            fps::SceneObject& c = w.CreateObject("Crate");
            c.GetTransform().SetPosition({-15.0f + 1.3f * (i % 6), 0.5f + 1.0f * (i / 6), 15});
            c.AddComponent<fps::BoxCollider>();
            c.AddComponent<fps::RigidBody>();
        }
        // Navigation over the floor.
        fps::NavSystem& nav = w.System<fps::NavSystem>();
        fps::NavMeshSettings settings;
        settings.cellSize = 0.3f;
        settings.cellHeight = 0.2f;
        if (!nav.BuildFromScene(settings)) return;
        // Soldiers: the shipped model and controller, walking, with a
        // looping sound each.
        std::vector<float> noise(4410);
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));
        footsteps = fps::AudioClip::FromSamples("footsteps", std::move(noise), 1, 44100);
        auto model = fps::Models().Load("models/soldier.gltf");
        auto* controller = w.Assets().Load<fps::AnimatorController>("anim/soldier");
        if (!model || !controller) return;
        for (int i = 0; i < kSoldiers; ++i) {
            fps::SceneObject& s = w.CreateObject("Soldier");
            s.GetTransform().SetPosition({-12.0f + 3.0f * i, 0, -10});
            fps::InstantiateModel(w, model, &s.GetTransform());
            auto* animator = s.AddComponent<fps::Animator>();
            animator->SetController(controller);
            animator->SetFloat("Speed", 1);
            auto* capsule = s.AddComponent<fps::CapsuleCollider>();
            capsule->SetRadius(0.4f);
            capsule->SetHeight(1.8f);
            s.AddComponent<fps::RigidBody>()->SetKinematic(true);
            auto* agent = s.AddComponent<fps::NavAgent>();
            agent->SetSpeed(2);
            soldiers.push_back(agent);
            auto* source = s.AddComponent<fps::AudioSource>();
            source->clip = footsteps.get();
            source->loop = true;
            source->spatialBlend = 1;
            source->Play();
            s.AddComponent<StepSounds>()->step = footsteps.get();
        }
        // The player's camera hears them.
        fps::SceneObject& camera = w.CreateObject("PlayerCamera");
        camera.GetTransform().SetPosition({0, 1.7f, -15});
        camera.AddComponent<fps::AudioListener>();
        // UI: a HUD canvas with a column of rows, each an icon and a text.
        fps::SceneObject& hud = w.CreateObject("Hud");
        hud.AddComponent<fps::RectTransform>()->SetSize({1280, 720});
        hud.AddComponent<fps::Canvas>();
        fps::SceneObject& column = w.CreateObject("Column", &hud.GetTransform());
        column.AddComponent<fps::RectTransform>()->SetSize({300, 400});
        column.AddComponent<fps::VerticalLayoutGroup>()->SetSpacing(4);
        for (int i = 0; i < kHudRows; ++i) {
            fps::SceneObject& row = w.CreateObject("Row", &column.GetTransform());
            row.AddComponent<fps::RectTransform>()->SetSize({300, 40});
            row.AddComponent<fps::Image>();
            fps::SceneObject& label = w.CreateObject("Label", &row.GetTransform());
            label.AddComponent<fps::RectTransform>()->SetSize({260, 40});
            label.AddComponent<fps::Text>()->SetText("Mission row " + std::to_string(i));
        }
        w.System<fps::PointerEvents>();
        w.System<fps::AudioSystem>();
        w.System<fps::AnimationSystem>();
        AddObjects<IdleMarker>(w, idle, items);
        Patrol();
        w.StepFrames(30);
    }
    bool Ready() const { return soldiers.size() == kSoldiers; }

    // Each soldier walks between two ends of the yard, turning every few
    // seconds on both sides alike.
    void Patrol() {
        int leg = frame / 240;
        for (int i = 0; i < kSoldiers; ++i) {
            float z = (leg + i) % 2 ? 10.0f : -10.0f;
            soldiers[static_cast<std::size_t>(i)]->SetDestination({-12.0f + 3.0f * i, 0, z});
        }
    }
    void Step() {
        if (++frame % 240 == 0) Patrol();
        world->Step();
    }
};

void GameFrame(benchmark::State& state, int idle) {
    fps::Log::SetQuiet(true);
    GameWorld g(idle);
    if (!g.Ready()) {
        state.SkipWithError(
            "no navigation mesh, or the shipped soldier model or controller is missing");
        return;
    }
    for (auto _ : state) {
        g.Step();
        benchmark::ClobberMemory();
    }
    state.counters["animators"] = g.world->System<fps::AnimationSystem>().AnimatorCount();
    state.counters["agents"] = g.world->System<fps::NavSystem>().AgentCount();
}

// Ticking objects in a world of their own, and a bare loop over them.
struct TickingWorld {
    fps::World world;
    std::vector<Counted*> items;
    explicit TickingWorld(int objects) {
        RegisterTypes();
        AddObjects<FrameCounter>(world, objects, items);
        world.Step();
    }
};

void TickingFrame(benchmark::State& state, int objects) {
    TickingWorld f(objects);
    for (auto _ : state) {
        f.world.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

void TickingBare(benchmark::State& state, int objects) {
    TickingWorld f(objects);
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
    benchmark::RegisterBenchmark(Name("GameFrame", 0).c_str(), GameFrame, 0);
    for (int n : kSizes) {
        benchmark::RegisterBenchmark(Name("GameFrame", n).c_str(), GameFrame, n);
        benchmark::RegisterBenchmark(Name("TickingFrame", n).c_str(), TickingFrame, n);
        benchmark::RegisterBenchmark(Name("TickingBare", n).c_str(), TickingBare, n);
    }
    auto times = bench::RunForRatios(argc, argv);
    const std::string none = Name("GameFrame", 0);
    for (int n : kSizes) {
        double r = bench::Ratio(times, Name("GameFrame", n), none);
        if (r >= 0)
            std::printf(
                "game frame with %d idle objects %.0f ns, without %.0f ns: ratio %.3f (target at "
                "most 1.5)\n",
                n, times[Name("GameFrame", n)], times[none], r);
    }
    for (int n : kSizes) {
        double r = bench::Ratio(times, Name("TickingFrame", n), Name("TickingBare", n));
        if (r >= 0)
            std::printf(
                "%d ticking objects: world frame %.0f ns, bare virtual loop %.0f ns, ratio %.3f\n",
                n, times[Name("TickingFrame", n)], times[Name("TickingBare", n)], r);
    }
    benchmark::Shutdown();
    return 0;
}
