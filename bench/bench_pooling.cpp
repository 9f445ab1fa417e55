// Tearing down a scene with large object pools, against a scene holding the
// same number of plain objects. Prints the ratio at two pool sizes: the cost
// per pooled object must not grow with the pool.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/misc/kx_PoolObjectDeactivator.h"

namespace {

// Stands for a pooled bullet: a kit component with a physics tick.
class PooledTicker : public kx_Behaviour {
    FPS_TYPE(PooledTicker, kx_Behaviour)

public:
    void OnPhysicsTick() override {}
};
void PooledTicker::Reflect(fps::TypeBuilder<PooledTicker>&) {}

class Plain : public fps::Component {
    FPS_TYPE(Plain, fps::Component)
};
void Plain::Reflect(fps::TypeBuilder<Plain>&) {}

// Nanoseconds per object to unload a scene holding `n` objects: the copies of
// one pool (a deactivator and a kit ticker on each; `handedOut` of them live,
// each with its give-back pending), or plain objects with two plain
// components.
double UnloadPerObject(int n, bool pooled, int handedOut = 0) {
    fps::World world;
    if (pooled) {
        world.CreateObject("Manager").AddComponent<kx_UpdateManager>();
        fps::SceneObject& t = world.Templates().Create("Bullet");
        t.AddComponent<kx_PoolObjectDeactivator>();
        t.AddComponent<PooledTicker>();
        fps::SceneObject& o = world.CreateObject("Pool");
        o.SetActive(false);
        auto* pool = o.AddComponent<kx_ObjectPooling>();
        kx_ObjectPooling::PreRegister e;
        e.Name = "bullet";
        e.Template.Reset(&t);
        e.Lenght = n;
        pool->pooledTemplates.push_back(e);
        o.SetActive(true);
        for (int i = 0; i < handedOut; ++i)
            pool->Instantiate("bullet", {}, {});
    } else {
        for (int i = 0; i < n; ++i) {
            fps::SceneObject& o = world.CreateObject("t");
            o.AddComponent<Plain>();
            o.AddComponent<Plain>();
        }
    }
    world.Step();
    auto t0 = std::chrono::steady_clock::now();
    world.ResetActiveScene("Empty");
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

}  // namespace

int main() {
    fps::Log::SetQuiet(true);
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::Register<PooledTicker>();
    fps::Register<Plain>();
    for (bool handing : {false, true}) {
        for (int n : {8192, 32768}) {
            double pooled = 1e30, plain = 1e30;
            for (int round = 0; round < 5; ++round) {
                pooled = std::min(pooled, UnloadPerObject(n, true, handing ? n / 2 : 0));
                plain = std::min(plain, UnloadPerObject(n, false));
            }
            std::printf(
                "unload of a pool of %d, %s: %.0f ns per object, plain objects: %.0f ns each, "
                "ratio %.3f (target <= 2)\n",
                n, handing ? "half handed out" : "all idle", pooled, plain, pooled / plain);
        }
    }
    return 0;
}
