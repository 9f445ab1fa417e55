// Bullet marks: the ring, materials by surface tag, following what they sit
// on, and no allocation once the ring exists.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/decals/kx_BulletDecalBase.h"
#include "fpskit/decals/kx_BulletDecalList.h"
#include "fpskit/decals/kx_BulletDecalManager.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The world owns what the fixture points at, and the mark template and the list are built first
// because MakeManager hands both to the manager it creates. Marks are then placed through a static
// call that names no manager, so a test has to call MakeManager before it places one.
class BulletDecalTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterFpskitTypes();
        mark = &world().Templates().Create("Mark");
        // The template's own scale is the base that a surface's size multiplies: 0.1 times 2 gives
        // the 0.2 expected on metal, 0.1 times 1 the 0.1 on concrete.
        mark->GetTransform().SetLocalScale({0.1f, 0.1f, 0.01f});
        mark->AddComponent<MeshRenderer>();
        mark->AddComponent<kx_BulletDecal>();
        list = static_cast<kx_BulletDecalList*>(
            world().Assets().Adopt("test/decals", std::make_unique<kx_BulletDecalList>()));
        kx_BulletDecalList::SurfaceDecal metal;
        metal.SurfaceTag = "Metal";
        metal.DecalMaterials = {{Color{0.8f, 0.8f, 0.8f, 1}, ""}};
        // Equal ends leave the size no spread, so the tests can compare scales with exact numbers.
        metal.SizeRange = {2, 2};
        kx_BulletDecalList::SurfaceDecal generic;
        generic.SurfaceTag = "Concrete";
        generic.DecalMaterials = {{Color{0.2f, 0.2f, 0.2f, 1}, ""}};
        generic.SizeRange = {1, 1};
        list->surfaceDecals = {metal, generic};
        // An index into surfaceDecals, so 1 is the concrete entry. Reordering the list would
        // change which look untagged surfaces get.
        list->genericSurfaceId = 1;
    }
    World& world() { return tw.world(); }

    // The object stays inactive while its fields are filled in, so the manager first wakes with
    // its ring size, template and list in place. The single step afterwards lets it start before a
    // test looks at decalPool.
    kx_BulletDecalManager* MakeManager(int ring, bool show = true) {
        SceneObject& o = world().CreateObject("Decals");
        o.SetActive(false);
        auto* m = o.AddComponent<kx_BulletDecalManager>();
        m->maxDecalInstances = ring;
        m->decalTemplate.Reset(mark);
        m->decalList.Reset(list);
        m->showDecals = show;
        o.SetActive(true);
        world().Step();
        return m;
    }
    SceneObject& Surface(const char* tag, Vector3 at) {
        SceneObject& o = world().CreateObject(std::string("Surface") + tag);
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        return o;
    }
    // Builds a hit by hand, so no collider or raycast is needed. Only the point, the normal and
    // the struck transform are filled in; the other fields keep their defaults.
    static RaycastHit HitOn(SceneObject& o, Vector3 point, Vector3 normal) {
        RaycastHit h;
        h.point = point;
        h.normal = normal;
        h.transform.Reset(&o.GetTransform());
        return h;
    }
    // The index must lie inside the ring, since nothing here checks it. With marks hidden the pool
    // is empty and no index is valid.
    kx_BulletDecalBase* Slot(kx_BulletDecalManager* m, int i) {
        return m->decalPool[static_cast<std::size_t>(i)].Get();
    }

    TestWorld tw;
    SceneObject* mark = nullptr;
    kx_BulletDecalList* list = nullptr;
};

TEST_F(BulletDecalTest, TheRingRecyclesTheOldestMark) {
    auto* m = MakeManager(3);
    ASSERT_EQ(m->decalPool.size(), 3u);
    SceneObject& wall = Surface("Concrete", {0, 0, 5});
    // Fills slots 0, 1 and 2 with marks at x = 0, 1 and 2, so the next one has to reuse a slot.
    for (int i = 0; i < 3; ++i)
        kx_BulletDecalManagerBase::InstantiateDecal(
            HitOn(wall, {static_cast<float>(i), 0, 5}, {0, 0, -1}));
    kx_BulletDecalBase* first = Slot(m, 0);
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(wall, {9, 0, 5}, {0, 0, -1}));
    // currentPool is the slot just written, not the next one to write: with a ring of three, four
    // marks run 0, 1, 2, 0.
    EXPECT_EQ(m->currentPool, 0);
    EXPECT_EQ(Slot(m, 0), first) << "the fourth mark is the first one, moved";
    EXPECT_NEAR(first->GetTransform().Position().x, 9, 1e-4f);
    EXPECT_TRUE(first->Owner().ActiveSelf());
    Vector3 forward = first->GetTransform().Forward();
    // The normal points along -z, towards the shooter, so the mark's forward is its opposite, +z.
    EXPECT_NEAR(forward.z, 1, 1e-4f) << "facing into the surface";
}

TEST_F(BulletDecalTest, MaterialsAndSizesFollowTheSurfaceTag) {
    auto* m = MakeManager(4);
    SceneObject& plate = Surface("Metal", {0, 0, 3});
    // No list entry carries this tag, so the lookup has to fall back on genericSurfaceId.
    SceneObject& odd = Surface("Untagged", {0, 0, 4});
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(plate, {0, 0, 3}, {0, 0, -1}));
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(odd, {0, 0, 4}, {0, 0, -1}));
    auto* a = Slot(m, 0)->GetComponent<MeshRenderer>();
    auto* b = Slot(m, 1)->GetComponent<MeshRenderer>();
    EXPECT_FLOAT_EQ(a->GetColor().r, 0.8f);
    EXPECT_FLOAT_EQ(b->GetColor().r, 0.2f) << "no entry for the tag: the generic one";
    EXPECT_NEAR(Slot(m, 0)->GetTransform().LocalScale().x, 0.2f, 1e-4f);
    EXPECT_NEAR(Slot(m, 1)->GetTransform().LocalScale().x, 0.1f, 1e-4f);
}

TEST_F(BulletDecalTest, AMarkFollowsAMovingObjectAndKeepsItsDrawnScale) {
    auto* m = MakeManager(2);
    SceneObject& crate = Surface("Metal", {0, 0, 3});
    // A parent scaled by 4 would draw a child at four times its local scale. To be drawn at 0.2,
    // the mark's local scale has to come out at 0.2 / 4 = 0.05.
    crate.GetTransform().SetLocalScale({4, 4, 4});
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(crate, {0, 0.5f, 2}, {0, 0, -1}));
    kx_BulletDecalBase* d = Slot(m, 0);
    EXPECT_EQ(d->GetTransform().Parent(), &crate.GetTransform());
    // Only the crate is moved. The mark was placed at x = 0, y = 0.5, so reading x = 10 with y
    // unchanged shows that parenting alone carries it.
    crate.GetTransform().SetPosition({10, 0, 3});
    EXPECT_NEAR(d->GetTransform().Position().x, 10, 1e-4f);
    EXPECT_NEAR(d->GetTransform().Position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(d->GetTransform().LossyScale().x, 0.2f, 1e-3f) << "whatever the crate's scale";
}

TEST_F(BulletDecalTest, AMarkDestroyedWithItsObjectIsReplacedWhenItsSlotComesRound) {
    // With a ring of one, the very next mark must use the slot whose mark was lost.
    auto* m = MakeManager(1);
    SceneObject& bottle = Surface("Concrete", {0, 0, 3});
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(bottle, {0, 0, 3}, {0, 0, -1}));
    world().Destroy(bottle);
    // The mark is a child of the bottle and goes with it. The step lets the destruction finish
    // before the pool's reference is tested.
    world().Step();
    EXPECT_FALSE(m->decalPool[0]);
    SceneObject& wall = Surface("Concrete", {0, 0, 6});
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(wall, {0, 0, 6}, {0, 0, -1}));
    // Fatal on failure, because the next line dereferences the slot.
    ASSERT_TRUE(m->decalPool[0]);
    EXPECT_EQ(Slot(m, 0)->GetTransform().Parent(), &wall.GetTransform());
}

TEST_F(BulletDecalTest, HiddenMarksMakeNoRing) {
    auto* m = MakeManager(5, false);
    SceneObject& wall = Surface("Concrete", {0, 0, 5});
    // Placing a mark must be harmless while no ring exists, so callers need not ask first whether
    // marks are shown.
    kx_BulletDecalManagerBase::InstantiateDecal(HitOn(wall, {0, 0, 5}, {0, 0, -1}));
    EXPECT_FALSE(m->HasRing());
    EXPECT_TRUE(m->decalPool.empty());
}

TEST_F(BulletDecalTest, PlacingMarksAllocatesNothingOnceTheRingExists) {
    MakeManager(8);
    SceneObject& wall = Surface("Metal", {0, 0, 5});
    SceneObject& floor = Surface("Concrete", {0, -1, 0});
    // Sixteen marks take the ring of eight round twice and use both surfaces, so first-use work is
    // over before counting starts.
    for (int i = 0; i < 16; ++i)
        kx_BulletDecalManagerBase::InstantiateDecal(
            HitOn(i % 2 ? wall : floor, {0, 0, 5}, {0, 0, -1}));
    long allocations = 0;
    {
        // The count is copied out while the counter is alive and compared after its scope ends,
        // which keeps the test framework's own allocations out of it.
        AllocationCounter counter;
        // 500 marks over 8 slots is more than 62 full rounds, so an allocation on reuse would show
        // up many times over.
        for (int i = 0; i < 500; ++i)
            kx_BulletDecalManagerBase::InstantiateDecal(
                HitOn(i % 2 ? wall : floor, {static_cast<float>(i % 7), 0, 5}, {0, 0, -1}));
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(BulletDecalTest, BadRingsAndListsAreLoadErrors) {
    auto temp = TestWorld::WithTempContent();
    temp->WriteContent("templates/ring0.json",
                       R"({"name": "D", "components": [{"type": "kx_BulletDecalManager", )"
                       R"("fields": {"maxDecalInstances": 0}}]})");
    LoadError e;
    // A rejected template comes back as null with the reason in the error. The message must name
    // both the file and the field, so that whoever edits the content can find the mistake.
    EXPECT_EQ(temp->world().Templates().TryGet("ring0", e), nullptr);
    EXPECT_NE(e.Message().find("ring0.json"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("maxDecalInstances"), std::string::npos) << e.Message();
    // The list has one entry, so index 0 is the only valid generic surface and 2 points past the
    // end.
    temp->WriteContent("assets/decals/bad.json",
                       R"({"type": "kx_BulletDecalList", "fields": {"genericSurfaceId": 2, )"
                       R"("surfaceDecals": [{"SurfaceTag": "Metal"}]}})");
    LoadError e2;
    EXPECT_EQ(temp->world().Assets().TryLoad("decals/bad", nullptr, e2), nullptr);
    EXPECT_NE(e2.Message().find("genericSurfaceId"), std::string::npos) << e2.Message();
}

}  // namespace
}  // namespace fps::test
