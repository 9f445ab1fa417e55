// Enemies fighting on an arena (the shipped soldier states and statistics on
// bodiless enemies), 12 and 100 of them. Each frame the AI's pass (the state
// machine, the locomotion step and the aim) is timed with its ray, sphere,
// overlap and navigation calls recorded; the same calls are then replayed
// bare and timed. The world then steps with the AI idle, so both see the same
// frame. Prints ours / bare and the AI's time per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "enemyai/EnemyAiTypes.h"
#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiQueries.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/machine/State.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "game/GameTypes.h"
#include "game/combat/HealthManager.h"

namespace {

using fps::Vector3;
using Clock = std::chrono::steady_clock;

// Health reads 100 of 100 at every call, so anything that asks sees an unhurt player for the whole
// run.
class Target : public HealthManager {
    FPS_TYPE(Target, HealthManager)
public:
    int GetHealth() override { return 100; }
    int GetMaxHealth() override { return 100; }
};
void Target::Reflect(fps::TypeBuilder<Target>&) {}

// Totals over one fight, in seconds for the two times; main() divides them by each other and by
// the frames.
struct Result {
    double ours = 0, bare = 0;
    int frames = 0;
    long calls = 0;
};

// The size goes to the collider and the transform keeps its scale. Nothing here is drawn: the
// object carries only a collider.
fps::SceneObject& Box(fps::World& w, Vector3 at, Vector3 size, int layer) {
    fps::SceneObject& o = w.CreateObject("Box");
    o.SetLayer(layer);
    o.GetTransform().SetPosition(at);
    o.AddComponent<fps::BoxCollider>()->SetSize(size);
    return o;
}

// Builds a fresh arena, lets the fight develop, then times the AI pass and the bare replay of its
// queries frame by frame. The world is local, so one run leaves no objects behind for the next.
Result Fight(int enemies, int frames) {
    fps::World world;
    world.ResetActiveScene("Arena");
    // The floor is 1 thick and centred at -0.5, which puts its top at y 0; it reaches 40 from the
    // origin on each side.
    Box(world, {0, -0.5f, 0}, {80, 1, 80}, 0);
    // Twelve low walls stand on the floor from x -27 to 28, alternating between z -6 and 6.
    for (int i = 0; i < 12; ++i)
        Box(world, {-27.0f + 5 * i, 0.6f, (i % 2) ? 6.0f : -6.0f}, {3, 1.2f, 0.6f}, 10);
    fps::NavMeshSettings s;
    s.agentRadius = 0.35f;
    s.cellSize = 0.25f;
    // The mesh is built with floor and walls in place but before the player and enemies exist, so
    // their colliders are not in the scene it is built from. Its agent radius matches the one
    // given to each NavAgent below.
    world.System<fps::NavSystem>().BuildFromScene(s);
    fps::SceneObject& player = world.CreateObject("Player");
    player.SetLayer(8);
    player.GetTransform().SetPosition({0, 0, 0});
    auto* capsule = player.AddComponent<fps::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    player.AddComponent<Target>();
    auto* general = world.Assets().Load<GeneralStats>("ai/stats/Soldier");
    auto* rifleman = world.Assets().Load<ClassStats>("ai/stats/Rifleman");
    // The shots are counted, not spawned: bullets are the bullets' own cost.
    // (This world's copy of the asset; the next world loads its own.)
    rifleman->Bullet.Reset();
    rifleman->muzzleFlash.Reset();
    auto* attack = world.Assets().Load<State>("ai/states/Attack");
    auto* remain = world.Assets().Load<State>("ai/states/Remain");
    std::vector<StateController*> controllers;
    std::vector<EnemyAnimation*> animations;
    // Restarts the random sequence for each fight, so repeated runs of one size begin from the
    // same numbers.
    fps::Random::Seed(11);
    for (int i = 0; i < enemies; ++i) {
        fps::SceneObject& holder = world.CreateObject("Holder");
        // Each enemy is put together under an inactive holder, which is switched on only after the
        // stats, states, target and ranges are set. Activating earlier would expose a
        // half-configured controller.
        holder.SetActive(false);
        fps::SceneObject& o = world.CreateObject("Enemy", &holder.GetTransform());
        o.SetLayer(9);
        // Enemies are spread evenly by angle over rings of radius 10, 24 and 38, all within the
        // floor. Enemy 4 of 12 stands at 120 degrees on the ring of 24.
        float a = 6.2831853f * i / enemies;
        float r = 10 + 14 * static_cast<float>(i % 3);
        o.GetTransform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
        // The player stands at the origin, so the negated position is the direction towards it.
        o.GetTransform().SetRotation(fps::Quaternion::LookRotation(-o.GetTransform().Position()));
        auto* agent = o.AddComponent<fps::NavAgent>();
        agent->SetRadius(0.35f);
        o.AddComponent<fps::SphereCollider>()->SetCenter({0, 1, 0});
        auto* c = o.AddComponent<StateController>();
        c->generalStats.Reset(general);
        c->classStats.Reset(rifleman);
        c->currentState.Reset(attack);
        c->remainState.Reset(remain);
        c->aimTarget.Reset(&player.GetTransform());
        c->viewRadius = 45;
        c->perceptionRadius = 12;
        c->bullets = 30;
        holder.SetActive(true);
        controllers.push_back(c);
        animations.push_back(c->enemyAnimation.Get());
    }
    // Two seconds pass untimed so that the measurement does not start on the opening frames. The
    // animations are disabled afterwards because the loop below calls their steps by hand.
    world.StepSeconds(2);
    for (EnemyAnimation* a : animations)
        a->SetEnabled(false);
    std::vector<AiQueries::Call> calls;
    // Room for 65536 calls is reserved up front, so recording does not normally allocate inside
    // the timed span.
    calls.reserve(1 << 16);
    std::vector<fps::Collider*> scratch;
    scratch.reserve(256);
    Result out;
    for (int f = 0; f < frames; ++f) {
        calls.clear();
        AiQueries::Record(&calls);
        auto t0 = Clock::now();
        // The three steps run in turn for each enemy, and all their queries land in `calls` in the
        // order they were made.
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            controllers[i]->aiActive = true;
            controllers[i]->Think();
            animations[i]->NavAnimSetup();
            animations[i]->Aim();
        }
        auto t1 = Clock::now();
        // Recording stops before the replay, so `calls` cannot grow while it is being walked.
        AiQueries::Record(nullptr);
        for (const AiQueries::Call& call : calls)
            AiQueries::Replay(call, scratch);
        auto t2 = Clock::now();
        out.ours += std::chrono::duration<double>(t1 - t0).count();
        out.bare += std::chrono::duration<double>(t2 - t1).count();
        out.calls += static_cast<long>(calls.size());
        ++out.frames;
        for (StateController* c : controllers)
            c->aiActive = false;
        world.Step();
    }
    return out;
}

}  // namespace

int main() {
    // All types are registered before the first world is created, since Fight() adds components
    // and loads assets straight away.
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    fps::RegisterNavTypes();
    fps::RegisterAnimationTypes();
    fps::RegisterAudioTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    RegisterEnemyAiTypes();
    fps::Register<Target>();
    // Log lines are swallowed so that they neither mix with the printed results nor add output
    // cost to the timings.
    fps::Log::SetSink([](const fps::LogLine&) {});
    for (int n : {12, 100}) {
        std::vector<double> ratios, perFrame;
        long calls = 0;
        for (int run = 0; run < 5; ++run) {
            Result r = Fight(n, 600);
            ratios.push_back(r.ours / r.bare);
            // Seconds over frames, in milliseconds: 0.6 s over 600 frames is 1 ms.
            perFrame.push_back(r.ours / r.frames * 1000);
            calls = r.calls / r.frames;
        }
        // Index 2 of five sorted values is the median. The two lists are sorted separately, so the
        // printed ratio and time may come from different runs, while the query count is the last
        // run's whole-number average.
        std::sort(ratios.begin(), ratios.end());
        std::sort(perFrame.begin(), perFrame.end());
        std::printf(
            "%d enemies fighting, AI pass / bare replay of its %ld queries a frame: %.3f (target "
            "at "
            "most 1.3); AI %.3f ms a frame (noted: at most 2 ms for 100)\n",
            n, calls, ratios[2], perFrame[2]);
    }
    fps::Log::SetSink({});
    return 0;
}
