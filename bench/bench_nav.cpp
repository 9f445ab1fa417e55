// Navigation: the build time of a level's navigation mesh, and 32 navigation
// agents against a bare Detour crowd doing the same walks. Prints the ratio
// of the agents' update to the bare crowd's (ours / bare) after the runs.
// Most of what ours costs beyond the crowd is turning each agent's object to
// face where it walks, which the bare crowd leaves undone.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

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
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/TriangleMesh.h"

namespace {

using fps::Vector3;

std::string Level(const char* name) {
    return std::string(FPS_SHARED_DATA_DIR) + "/levels/" + name;
}

fps::NavMeshSettings DemoSettings() {
    fps::NavMeshSettings s;
    s.agentRadius = 0.6f;
    s.agentHeight = 2.0f;
    s.agentClimb = 0.9f;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    return s;
}

bool LoadLevel(const char* name, fps::TriangleMesh& mesh, benchmark::State& state) {
    std::string error;
    if (fps::LoadObj(Level(name), mesh, error)) return true;
    state.SkipWithError(("the shared level meshes are not beside the project: " + error).c_str());
    return false;
}

void BM_BuildNavMesh_Dungeon(benchmark::State& state) {
    fps::TriangleMesh mesh;
    if (!LoadLevel("dungeon.obj", mesh, state)) return;
    int polygons = 0;
    for (auto _ : state) {
        std::string error;
        auto nav = fps::BuildNavMesh(mesh, DemoSettings(), error);
        polygons = nav ? nav->PolygonCount() : 0;
        benchmark::DoNotOptimize(nav.get());
    }
    state.counters["polygons"] = polygons;
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
}
BENCHMARK(BM_BuildNavMesh_Dungeon)->Unit(benchmark::kMillisecond);

constexpr int kAgents = 32;
constexpr float kDt = 1.0f / 60;
// Every agent gets a new destination this often, on both sides alike.
constexpr int kRetargetEvery = 120;

// A world with the nav_test level's mesh and 32 agents, and the points they
// start at and walk to.
struct Crowds {
    std::unique_ptr<fps::World> world;
    fps::NavSystem* nav = nullptr;
    std::vector<fps::NavAgent*> agents;
    std::vector<Vector3> points;

    bool Make(benchmark::State& state) {
        fps::Log::SetQuiet(true);
        fps::RegisterPhysicsTypes();
        fps::RegisterNavTypes();
        fps::TriangleMesh mesh;
        if (!LoadLevel("nav_test.obj", mesh, state)) return false;
        world = std::make_unique<fps::World>();
        nav = &world->System<fps::NavSystem>();
        std::string error;
        nav->SetMesh(fps::BuildNavMesh(mesh, DemoSettings(), error));
        if (!nav->Mesh()) {
            state.SkipWithError(error.c_str());
            return false;
        }
        // Points on the floor of the level, from a fixed seed.
        std::mt19937 rng(11);
        fps::Bounds b = nav->Mesh()->GetBounds();
        std::uniform_real_distribution<float> x(b.min.x, b.max.x), z(b.min.z, b.max.z);
        while (points.size() < 4096) {
            fps::NavMeshHit hit;
            if (nav->Mesh()->SamplePosition({x(rng), -2.4f, z(rng)}, 1.0f, hit))
                points.push_back(hit.position);
        }
        return true;
    }
    // The agents both benchmarks start from, at the first sample points.
    void AddAgents() {
        for (int i = 0; i < kAgents; ++i) {
            fps::SceneObject& o = world->CreateObject("Agent");
            o.GetTransform().SetPosition(points[static_cast<std::size_t>(i)]);
            agents.push_back(o.AddComponent<fps::NavAgent>());
        }
    }
    Vector3 Target(int agent, int round) const {
        return points[(kAgents + agent * 37 + round * 101) % points.size()];
    }
};

// Runs the same crowd work the agents do on a crowd of its own.
void BM_Agents32_Ours(benchmark::State& state) {
    Crowds c;
    if (!c.Make(state)) return;
    c.AddAgents();
    int frame = 0, round = 0;
    for (auto _ : state) {
        if (frame++ % kRetargetEvery == 0) {
            for (int i = 0; i < kAgents; ++i)
                c.agents[static_cast<std::size_t>(i)]->SetDestination(c.Target(i, round));
            ++round;
        }
        c.nav->Update(kDt);
    }
    benchmark::DoNotOptimize(c.agents[0]->Velocity());
}
// A fixed number of frames: both sides walk exactly the same rounds.
BENCHMARK(BM_Agents32_Ours)->Iterations(kRetargetEvery * 20);

void BM_Agents32_Bare(benchmark::State& state) {
    Crowds c;
    if (!c.Make(state)) return;
    // The crowd the agents would make, with the parameters they would give it.
    c.AddAgents();
    dtCrowd* ours = c.nav->Crowd();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(fps::NavSystem::kMaxAgents, fps::NavSystem::kMaxAgentRadius,
                c.nav->Mesh()->DetourMesh());
    crowd->setObstacleAvoidanceParams(0, ours->getObstacleAvoidanceParams(0));
    std::vector<int> ids;
    for (int i = 0; i < kAgents; ++i) {
        // The agents went into an empty crowd in order.
        dtCrowdAgentParams p = ours->getAgent(i)->params;
        p.userData = nullptr;
        ids.push_back(crowd->addAgent(&c.points[static_cast<std::size_t>(i)].x, &p));
    }
    // Only the bare crowd runs from here.
    for (fps::NavAgent* a : c.agents)
        a->SetEnabled(false);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    int frame = 0, round = 0;
    for (auto _ : state) {
        if (frame++ % kRetargetEvery == 0) {
            for (int i = 0; i < kAgents; ++i) {
                Vector3 t = c.Target(i, round), nearest;
                dtPolyRef ref = 0;
                query->findNearestPoly(&t.x, crowd->getQueryHalfExtents(), crowd->getFilter(0),
                                       &ref, &nearest.x);
                crowd->requestMoveTarget(ids[static_cast<std::size_t>(i)], ref, &nearest.x);
            }
            ++round;
        }
        crowd->update(kDt, nullptr);
    }
    benchmark::DoNotOptimize(crowd->getAgent(0)->vel[0]);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_Agents32_Bare)->Iterations(kRetargetEvery * 20);

}  // namespace

int main(int argc, char** argv) {
    auto times = bench::RunForRatios(argc, argv);
    double agents = bench::Ratio(times, "BM_Agents32_Ours", "BM_Agents32_Bare");
    if (agents >= 0)
        std::printf("32 agents ours / bare Detour crowd: ratio %.3f (target at most 1.1)\n",
                    agents);
    auto build = times.find("BM_BuildNavMesh_Dungeon");
    if (build != times.end())
        std::printf("navigation mesh build of dungeon.obj: %.1f ms\n", build->second);
    benchmark::Shutdown();
    return 0;
}
