// Counts heap allocations made while pooled objects are handed out.
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/misc/kx_PoolObjectDeactivator.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace {

using CountAllocations = fps::test::AllocationCounter;

TEST(PoolAllocationTest, HandingOutPooledObjectsAllocatesNothing) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::test::TestWorld tw;
    fps::World& world = tw.world();

    // Longer than any string's own buffer, so a copied name would show.
    const char* names[] = {"bullet pool with a long name", "impact decal with a long name",
                           "blood splash with a long name"};
    fps::SceneObject& poolObject = world.CreateObject("Pool");
    auto* pool = poolObject.AddComponent<kx_ObjectPooling>();
    for (const char* name : names) {
        fps::SceneObject& t = world.Templates().Create(name);
        t.AddComponent<kx_PoolObjectDeactivator>()->lifeTime = 0.25f;
        pool->RegisterObject(name, &t, 8);
    }
    // One round trip of every copy: first activation, first frame, first give-back.
    for (int i = 0; i < 8; ++i)
        for (const char* name : names)
            pool->Instantiate(name, {}, {});
    world.StepSeconds(0.5);

    const fps::Quaternion rotation = fps::Quaternion::Euler(10, 20, 30);
    for (int round = 0; round < 3; ++round) {
        long allocations = 0;
        long activations = 0;
        {
            CountAllocations count;
            // 20 requests per pool of 8: idle copies first, then still active ones.
            for (int i = 0; i < 20; ++i)
                for (const char* name : names) {
                    const kx_ObjectPooling::PoolObject& ring = pool->pools.find(name)->second;
                    activations += ring.GetCurrent()->ActiveSelf() ? 0 : 1;
                    if (!pool->Instantiate(name, fps::Vector3{float(i), 1, 2}, rotation))
                        ADD_FAILURE() << name;
                }
            allocations = count.Count();
        }
        EXPECT_EQ(activations, 24) << "round " << round;
        EXPECT_EQ(allocations, 0) << "round " << round;
        world.StepSeconds(0.5);  // the deactivators give everything back
    }

    // Recycling objects that are still out costs nothing at all.
    long recycled = 0;
    for (int i = 0; i < 8; ++i)
        for (const char* name : names)
            pool->Instantiate(name, {}, {});
    {
        CountAllocations count;
        for (int i = 0; i < 40; ++i)
            for (const char* name : names)
                pool->Instantiate(name, {}, rotation);
        recycled = count.Count();
    }
    EXPECT_EQ(recycled, 0);
}

}  // namespace
