// A rifle emptying magazines into a wall: every bullet leaves an impact
// effect and a mark, and none of it allocates once warm.
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/decals/kx_BulletDecalBase.h"
#include "fpskit/decals/kx_BulletDecalList.h"
#include "fpskit/decals/kx_BulletDecalManager.h"
#include "tests/fpskit/weapon/GunFixture.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

// Runs in two phases with the trigger held throughout: a warm-up in which first-time allocations
// are allowed, then a longer stretch in which none are. The gun, the pool and the shot count come
// from the fixture.
TEST_F(GunTest, ImpactsAndMarksAllocateNothingOnceWarm) {
    SceneObject& impact = world().Templates().Create("Impact");
    impact.AddComponent<MeshRenderer>();
    pool->RegisterObject("decalc", &impact, 16);
    SceneObject& mark = world().Templates().Create("Mark");
    mark.AddComponent<MeshRenderer>();
    mark.AddComponent<kx_BulletDecal>();
    auto* list = static_cast<kx_BulletDecalList*>(
        world().Assets().Adopt("test/marks", std::make_unique<kx_BulletDecalList>()));
    kx_BulletDecalList::SurfaceDecal concrete;
    concrete.SurfaceTag = "Concrete";
    concrete.DecalMaterials = {{Color{0.2f, 0.2f, 0.2f, 1}, "marks/concrete.png"}};
    // One entry is enough because the wall below carries the same tag.
    list->surfaceDecals = {concrete};
    SceneObject& marks = world().CreateObject("Marks");
    // Kept inactive until the ring size, template and list are set, so the manager does not wake
    // without them.
    marks.SetActive(false);
    auto* manager = marks.AddComponent<kx_BulletDecalManager>();
    manager->maxDecalInstances = 32;
    manager->decalTemplate.Reset(&mark);
    manager->decalList.Reset(list);
    marks.SetActive(true);

    SceneObject& wall = world().CreateObject("Wall");
    wall.SetTag("Concrete");
    wall.GetTransform().SetPosition({0, 1.6f, 12});
    // Centred at z = 12 and 0.5 thick, its near face is at z = 11.75. At 20 by 20 it leaves wide
    // room for the rifle's spread.
    wall.AddComponent<BoxCollider>()->SetSize({20, 20, 0.5f});
    // The run is 1800 steps in all, so even a shot on each step would not empty 5000 rounds and no
    // reload interrupts the firing.
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 5000; });
    g->Info.FireRate = 0.1f;
    // Log lines go to a sink that does nothing, so storing or printing them cannot add to the
    // count. The empty sink set after the measurement removes it again.
    Log::SetSink([](const LogLine&) {});
    Press(KeyCode::Mouse0);
    Steps(300);  // warm-up: both rings go round, delayed calls, audio voices
    const int before = shots;
    const int firstMark = manager->currentPool;
    long allocations = 0;
    {
        AllocationCounter counter;
        Steps(1500);
        allocations = counter.Count();
    }
    Release(KeyCode::Mouse0);
    Log::SetSink({});
    // Guards against an empty result: zero allocations would mean little if the gun had stopped.
    // 400 shots are also over twelve rounds of the 32 marks.
    EXPECT_GE(shots - before, 400);
    EXPECT_NE(manager->currentPool, firstMark) << "marks were placed";
    EXPECT_TRUE(manager->decalPool[0]->GetTransform().Parent() == &wall.GetTransform());
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fps::test
