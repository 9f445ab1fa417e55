// Soldiers of the shipped templates (hit boxes, animation, pooled bullets,
// ragdoll bodies) spawned by an enemy spawner onto a level-sized arena and
// fighting a player that cannot die, at 12, 50, 100 and 200 of them.
//
// Each frame the soldiers' state machines are run in one timed pass (the AI),
// with every world query they make recorded; the world then steps with the
// machines idle (animation, aim, physics, bullets, navigation), and the two
// together are the whole frame. The recorded queries are replayed straight on
// Bullet and Detour, not through the engine's wrappers: AI / bare replay says
// what the AI adds on top of the libraries. Also printed: the frame in which
// 100 soldiers are spawned at once.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "enemyai/EnemyAiTypes.h"
#include "enemyai/controller/AiQueries.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/health/EnemyHealth.h"
#include "enemyai/level/EnemiesSpawner.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "game/GameTypes.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/flow/ResultCounter.h"

namespace {

using fps::Vector3;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Arena puts the player's capsule on this layer and BareReplay finds it again by the layer's bit,
// 1 << 8 = 256, so nothing else in the arena may go on it.
constexpr int kPlayerLayer = 8;
constexpr int kCoverLayer = 10;

// The recorded queries, replayed on the libraries themselves.
class BareReplay {
public:
    // Borrows the engine's Bullet world and navigation mesh, so the arena must have built its mesh
    // first and must outlive this object.
    BareReplay(fps::World& world) {
        bullet_ = world.System<fps::PhysicsWorld>().BulletWorld();
        fps::NavSystem& nav = world.System<fps::NavSystem>();
        dtNavMesh* mesh = nav.Mesh()->DetourMesh();
        query_ = dtAllocNavMeshQuery();
        query_->init(mesh, 2048);
        // A crowd of its own, on the same mesh and with the engine's limits, so the replayed move
        // requests leave the soldiers' real agents alone.
        crowd_ = dtAllocCrowd();
        crowd_->init(fps::NavSystem::kMaxAgents, fps::NavSystem::kMaxAgentRadius, mesh);
        ours_ = nav.Crowd();
        // The player's capsule: the one object on its layer.
        auto& objects = bullet_->getCollisionObjectArray();
        // Objects without a broadphase handle have no filter group to read and are passed over.
        // With no match target_ stays null, and Run skips the OverlapAmong test.
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getBroadphaseHandle() &&
                (objects[i]->getBroadphaseHandle()->m_collisionFilterGroup & (1 << kPlayerLayer)))
                target_ = objects[i];
    }
    // Frees just the query and the crowd allocated here; the Bullet world, the mesh and ours_ are
    // the engine's.
    ~BareReplay() {
        dtFreeNavMeshQuery(query_);
        dtFreeCrowd(crowd_);
    }
    // Untimed: the bare crowd gets an agent for each agent the calls name.
    void Prepare(const std::vector<AiQueries::Call>& calls) {
        for (const AiQueries::Call& c : calls)
            if (c.kind == AiQueries::Kind::Destination && !agents_.count(c.agent)) {
                // The parameters are copied from slot 0 of the engine's crowd, without its
                // userData pointer. The new agent is placed on the first destination asked for it
                // and kept for later frames.
                dtCrowdAgentParams p = ours_->getAgent(0)->params;
                p.userData = nullptr;
                Vector3 at = c.origin;
                agents_[c.agent] = crowd_->addAgent(&at.x, &p);
            }
    }
    // Repeats the calls in recorded order. Prepare must have seen the same calls first: for an
    // unknown agent, agents_[c.agent] would insert slot 0 and steer the wrong one.
    void Run(const std::vector<AiQueries::Call>& calls) {
        for (const AiQueries::Call& c : calls) {
            btVector3 from(c.origin.x, c.origin.y, c.origin.z);
            btVector3 dir(c.direction.x, c.direction.y, c.direction.z);
            switch (c.kind) {
                case AiQueries::Kind::Raycast: {
                    // Bullet takes an end point, not a length: from x = 2 along (1, 0, 0) for 5,
                    // the ray ends at x = 7.
                    btVector3 to = from + dir * c.distance;
                    btCollisionWorld::ClosestRayResultCallback cb(from, to);
                    // Group -1 has every bit set, so the ray passes any object mask that is not
                    // zero, and the recorded mask does the choosing.
                    cb.m_collisionFilterGroup = -1;
                    cb.m_collisionFilterMask = static_cast<int>(c.mask.bits);
                    bullet_->rayTest(from, to, cb);
                    hits_ += cb.hasHit();
                    break;
                }
                case AiQueries::Kind::SphereCast: {
                    btSphereShape sphere(c.radius);
                    btTransform a(btQuaternion::getIdentity(), from);
                    // Both transforms keep the identity rotation, so the sphere moves in a
                    // straight line without turning.
                    btTransform b(btQuaternion::getIdentity(), from + dir * c.distance);
                    btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
                    cb.m_collisionFilterGroup = -1;
                    cb.m_collisionFilterMask = static_cast<int>(c.mask.bits);
                    bullet_->convexSweepTest(&sphere, a, b, cb);
                    hits_ += cb.hasHit();
                    break;
                }
                case AiQueries::Kind::Overlap:
                case AiQueries::Kind::OverlapAmong: {
                    btSphereShape sphere(c.radius);
                    btCollisionObject probe;
                    probe.setCollisionShape(&sphere);
                    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
                    // Overlap tests the sphere against the world, OverlapAmong against the
                    // player's capsule alone. `touched` starts false, so a skipped test counts as
                    // no hit.
                    Touch cb;
                    if (c.kind == AiQueries::Kind::Overlap)
                        bullet_->contactTest(&probe, cb);
                    else if (target_)
                        bullet_->contactPairTest(&probe, target_, cb);
                    hits_ += cb.touched;
                    break;
                }
                case AiQueries::Kind::Destination: {
                    // For this kind c.origin is the wished destination. The reference stays 0 when
                    // no polygon lies within the search box, and then no move is requested.
                    // Nothing here updates the crowd, so a request is stored but no agent walks.
                    dtPolyRef ref = 0;
                    float nearest[3];
                    Vector3 t = c.origin;
                    query_->findNearestPoly(&t.x, crowd_->getQueryHalfExtents(),
                                            crowd_->getFilter(0), &ref, nearest);
                    if (ref) crowd_->requestMoveTarget(agents_[c.agent], ref, nearest);
                    break;
                }
            }
        }
    }
    // Queries that met something, at most one for each call however many contacts it had;
    // Destination calls add nothing.
    long hits_ = 0;

private:
    struct Touch : btCollisionWorld::ContactResultCallback {
        bool touched = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet can report a pair that is close but still apart, with a positive distance;
            // only zero or less is a touch.
            if (cp.getDistance() <= 0) touched = true;
            return 0;
        }
    };
    btDiscreteDynamicsWorld* bullet_ = nullptr;
    btCollisionObject* target_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtCrowd* ours_ = nullptr;
    // Slot in crowd_ for each engine agent. The pointers serve as keys and are never followed.
    std::unordered_map<const fps::NavAgent*, int> agents_;
};

// A complete small level around one player. The world owns the objects behind `heart` and
// `spawner`, so both pointers are good only as long as the arena lives.
struct Arena {
    fps::World world;
    PlayerHeartManager* heart = nullptr;
    EnemiesSpawner* spawner = nullptr;

    // The order matters: floor and cover come before the navigation mesh built from them, and the
    // spawner goes active last. The checkerboard of cover has 41 even cells, less the player's own
    // in the middle: 40 boxes.
    explicit Arena(int soldiers) {
        world.ResetActiveScene("Arena");
        world.SetFrameTime(1.0f / 60);
        // The centre lies half the height below zero, which puts the floor's top at y = 0, where
        // the cover, player and spawn points stand.
        Box({0, -0.5f, 0}, {90, 1, 90}, 0);
        // Rows of low cover over the whole floor.
        for (int x = -4; x <= 4; ++x)
            for (int z = -4; z <= 4; ++z)
                if ((x + z) % 2 == 0 && (x != 0 || z != 0))
                    Box({9.0f * x, 0.6f, 9.0f * z + 2}, {3, 1.2f, 0.6f}, kCoverLayer);
        // The player does not exist yet at the build, so its capsule cannot take part in it. The
        // climb of 0.4 is below the cover's 1.2 height, so soldiers have to walk around the boxes.
        fps::NavMeshSettings s;
        s.agentRadius = 0.35f;
        s.agentHeight = 1.8f;
        s.agentClimb = 0.4f;
        s.cellSize = 0.25f;
        s.cellHeight = 0.1f;
        world.System<fps::NavSystem>().BuildFromScene(s);
        // What a level holds besides: the kit's update loop, the object pool,
        // a results counter and the player's main camera.
        world.CreateObject("Kit").AddComponent<kx_UpdateManager>();
        if (fps::SceneObject* pool = world.Templates().Get("pool/ObjectPooling"))
            world.Instantiate(*pool);
        world.CreateObject("Results").AddComponent<ResultCounter>();
        fps::SceneObject& player = world.CreateObject("Player");
        player.SetTag("Player");
        player.SetLayer(kPlayerLayer);
        auto* capsule = player.AddComponent<fps::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(2);
        capsule->SetCenter({0, 1, 0});
        heart = player.AddComponent<PlayerHeartManager>();
        fps::SceneObject& eyes = world.CreateObject("Eyes", &player.GetTransform());
        eyes.SetTag(fps::Camera::kMainCameraTag);
        eyes.GetTransform().SetLocalPosition({0, 1.6f, 0});
        eyes.AddComponent<fps::Camera>();
        fps::SceneObject& aim = world.CreateObject("AimPosition", &player.GetTransform());
        aim.GetTransform().SetLocalPosition({0, 1.25f, 0});

        fps::SceneObject& holder = world.CreateObject("Spawner");
        // Inactive until its points, templates and target are set, so the spawner never runs half
        // configured.
        holder.SetActive(false);
        for (int i = 0; i < soldiers; ++i) {
            // Rings from 8 to 38 m around the player.
            float a = 6.2831853f * static_cast<float>(i) * 0.618034f;
            // The radius grows by 2 m a point and starts over after 16: point 0 is at 8 m, 1 at
            // 10, 15 at 38, and 16 at 8 again but at another angle.
            float r = 8 + 30 * static_cast<float>(i % 16) / 15;
            fps::SceneObject& p = world.CreateObject("SpawnPoint", &holder.GetTransform());
            p.GetTransform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
            p.AddComponent<SpawnPoint>();
        }
        spawner = holder.AddComponent<EnemiesSpawner>();
        // A template the library lacks is passed over silently, leaving the spawner with fewer
        // kinds.
        for (const char* name : {"enemy/Rifleman", "enemy/Sniper"})
            if (fps::SceneObject* t = world.Templates().Get(name))
                spawner->_enemiesTemplates.emplace_back(t->GetComponent<EnemyHealth>());
        spawner->_playerTarget.Reset(&aim.GetTransform());
        spawner->_enemiesCount = 0;
        holder.SetActive(true);
        // Gets the arena's own first frame over with, so that Spawn's timing does not include it.
        world.Step();
    }
    void Box(Vector3 at, Vector3 size, int layer) {
        fps::SceneObject& o = world.CreateObject("Box");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        o.AddComponent<fps::BoxCollider>()->SetSize(size);
    }
    // The spawn call and the frame that starts the new soldiers, in ms.
    double Spawn(double* call = nullptr) {
        auto t0 = Clock::now();
        spawner->Spawn();
        auto t1 = Clock::now();
        world.Step();
        // This part is contained in the returned total, not added to it.
        if (call) *call = Ms(t0, t1);
        return Ms(t0, Clock::now());
    }
    // Call it after Spawn; before that there are no soldiers to find.
    std::vector<StateController*> Controllers() {
        std::vector<StateController*> out;
        world.FindObjectsOfType(out);
        return out;
    }
};

// Fight first sums into these, then divides by the frame count. Times are in ms, and `frame`
// includes `ai`.
struct Figures {
    double ai = 0, frame = 0, bare = 0;
    long calls = 0;
};

// Warms an arena up, then for each frame times the AI pass, the world step and the bare replay one
// after another, and returns the means.
Figures Fight(int soldiers, int frames) {
    Arena arena(soldiers);
    arena.Spawn();
    std::vector<StateController*> controllers = arena.Controllers();
    // Two seconds of game time at 60 frames a second, untimed, to get the fight going. Health is
    // refilled before each step so that the player lasts.
    for (int i = 0; i < 120; ++i) {
        arena.heart->health = 100;
        arena.world.Step();
    }
    BareReplay bare(arena.world);
    std::vector<AiQueries::Call> calls;
    // Room for 65,536 calls up front, and clear() keeps it, so recording need not allocate inside
    // the timed pass below that number.
    calls.reserve(1 << 16);
    Figures f;
    for (int i = 0; i < frames; ++i) {
        arena.heart->health = 100;
        calls.clear();
        // Recording is on only around the AI pass; queries made during the world step must not
        // reach the replay.
        AiQueries::Record(&calls);
        auto t0 = Clock::now();
        for (StateController* c : controllers) {
            // The flag is up only for this direct call. Left on, the machines would run again
            // inside the step and be counted twice in the frame.
            c->aiActive = true;
            c->Think();
            c->aiActive = false;
        }
        auto t1 = Clock::now();
        AiQueries::Record(nullptr);
        arena.world.Step();
        auto t2 = Clock::now();
        // Done after t2 and before t3, so adding agents counts neither as frame nor as replay
        // time. The replay meets the world as it is after the step.
        bare.Prepare(calls);
        auto t3 = Clock::now();
        bare.Run(calls);
        auto t4 = Clock::now();
        f.ai += Ms(t0, t1);
        f.frame += Ms(t0, t2);
        f.bare += Ms(t3, t4);
        f.calls += static_cast<long>(calls.size());
    }
    f.ai /= frames;
    f.frame /= frames;
    f.bare /= frames;
    // Integer division, so the mean number of queries is cut to a whole one.
    f.calls /= frames;
    return f;
}

// Sorts its own copy and leaves the caller's order alone. The vector must not be empty; with an
// even count the upper middle wins, so {1, 2, 3, 4} gives 3.
template <class T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // "spawn": only the spawn figure (for profiling it).
    const bool spawnOnly = argc > 1 && std::string_view(argv[1]) == "spawn";
    // The types are registered before the first Arena, which creates components and looks
    // templates up by name.
    fps::RegisterCoreTypes();
    fps::RegisterPhysicsTypes();
    fps::RegisterNavTypes();
    fps::RegisterAnimationTypes();
    fps::RegisterAudioTypes();
    fps::RegisterRenderTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    RegisterEnemyAiTypes();
    // Swallows log lines, so that writing them does not weigh on the timings.
    fps::Log::SetSink([](const fps::LogLine&) {});
    fps::Random::Seed(11);

    // The spawn frame: the spawner's call and the frame that starts the
    // soldiers; at 50 and 200 too, to see it grow linearly.
    for (int n : {50, 100, 200}) {
        std::vector<double> spawns, calls;
        for (int run = 0; run < 5; ++run) {
            // A fresh arena each run, so every spawn starts with no soldiers present.
            Arena arena(n);
            double call = 0;
            spawns.push_back(arena.Spawn(&call));
            calls.push_back(call);
        }
        // The two medians are taken separately and may come from different runs.
        std::printf(
            "spawn of %d soldiers in one frame: %.2f ms, of which the spawner's call %.2f "
            "ms (target for 100: under 5 ms)\n",
            n, Median(spawns), Median(calls));
    }
    if (spawnOnly) return 0;

    double frame100 = 0, frame200 = 0, ai100 = 0, ai200 = 0;
    for (int n : {12, 50, 100, 200}) {
        std::vector<double> ai, frame, ratio;
        long calls = 0;
        for (int run = 0; run < 3; ++run) {
            Figures f = Fight(n, 300);
            ai.push_back(f.ai);
            frame.push_back(f.frame);
            // -1 marks a run without measurable replay time. It sorts lowest, so {-1, 1.1, 1.2}
            // still prints 1.1.
            ratio.push_back(f.bare > 0 ? f.ai / f.bare : -1);
            // Overwritten each run: the count printed is the last run's, not a median.
            calls = f.calls;
        }
        double a = Median(ai), fr = Median(frame);
        if (n == 100) frame100 = fr, ai100 = a;
        if (n == 200) frame200 = fr, ai200 = a;
        std::printf(
            "%3d soldiers: AI %.3f ms, whole frame %.3f ms a frame; AI / bare Bullet and Detour "
            "replay of its %ld queries: ratio %.3f (target at most 1.3)\n",
            n, a, fr, calls, Median(ratio));
    }
    // A ratio of 2 means cost in step with the number of soldiers. Both 100 and 200 must stay in
    // the list above, or these divide zeros.
    std::printf(
        "growth from 100 to 200 soldiers: whole frame ratio %.2f, AI ratio %.2f (target at most "
        "2.2); targets: 100 soldiers at most 1 ms of AI and 2 ms a frame, 200 at most 4 ms a "
        "frame\n",
        frame200 / frame100, ai200 / ai100);
    fps::Log::SetSink({});
    return 0;
}
