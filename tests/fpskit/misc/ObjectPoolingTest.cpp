/*
 * Drives the object pool and its deactivator through a small test world, one fresh world per test.
 * A test makes a template in the world's template library, hands it to a pool as a named entry,
 * and activating the pool object turns the entries into rings of inactive copies. Requests by name
 * then walk a ring, while stepping the world moves the clock that the give-back timers wait on.
 * Results are read from the pool's own public fields and from the world's log, so a log that must
 * hold exact lines is cleared before the call under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/misc/kx_PoolObjectDeactivator.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::Quaternion;
using fps::SceneObject;
using fps::Vector3;

constexpr const char* kNotRegistered = "Object spark has not been register for pooling.";

class ObjectPoolingTest : public ::testing::Test {
protected:
    // The world already exists here, as a member of the fixture; the types have to be registered
    // before a test adds its first component to it.
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
    }
    fps::World& world() { return tw.world(); }

    // A template with a deactivator.
    SceneObject& MakeTemplate(const char* name, float lifeTime, bool pooled = true) {
        // Templates live in the library, apart from the objects of the world, so a search for
        // components in the world does not come across the template's own deactivator.
        SceneObject& t = world().Templates().Create(name);
        auto* d = t.AddComponent<kx_PoolObjectDeactivator>();
        d->lifeTime = lifeTime;
        d->Pooled = pooled;
        return t;
    }
    // A pool component created with these entries, the way a level loads it.
    kx_ObjectPooling* MakePool(std::vector<kx_ObjectPooling::PreRegister> entries) {
        SceneObject& o = world().CreateObject("Pool");
        // The object is switched off before the component is added. Were it active, the component
        // could start with an empty entry list and register nothing.
        o.SetActive(false);
        auto* pool = o.AddComponent<kx_ObjectPooling>();
        pool->pooledTemplates = std::move(entries);
        // Activation is what registers the entries. Tests read the pools straight after this call,
        // without a step in between.
        o.SetActive(true);
        return pool;
    }
    // The template may be null and the count zero or negative; such entries are passed on
    // unchanged, as the refusal tests depend on them.
    static kx_ObjectPooling::PreRegister Entry(const char* name, SceneObject* t, int n) {
        kx_ObjectPooling::PreRegister e;
        e.Name = name;
        e.Template.Reset(t);
        e.Lenght = n;
        return e;
    }
    // Steps whole frames until the game clock reaches `t` seconds.
    void StepTo(double t) {
        // The small tolerance absorbs rounding in the summed frame times. Without it a clock
        // standing a hair below t would run one frame more. The clock ends at t or less than one
        // frame past it.
        while (world().Clock().Time() + 1e-6 < t)
            world().Step();
    }

    // Owns the objects and components that the tests hold by raw pointer, so those pointers are
    // good until the object is destroyed or the test ends.
    fps::test::TestWorld tw;
};

TEST_F(ObjectPoolingTest, RegisteringMakesInactiveCopiesUnderThePool) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 5), 3)});
    ASSERT_EQ(pool->pools.count("spark"), 1u);
    const auto& ring = pool->pools.at("spark");
    EXPECT_EQ(ring.Name, "spark");
    EXPECT_EQ(ring.CurrentPool, 0);
    ASSERT_EQ(ring.PoolList.size(), 3u);
    EXPECT_EQ(pool->GetTransform().ChildCount(), 3);
    for (const auto& slot : ring.PoolList) {
        // A slot is a reference that can turn empty, so it is tested before it is followed.
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->ActiveSelf());
        EXPECT_EQ(slot->Parent(), &pool->Owner());
        EXPECT_NE(slot.Get(), ring.Template.Get()) << "copies, not the template";
    }
    // An ordinary registration logs nothing at all, not even a warning.
    EXPECT_TRUE(tw.log().Lines().empty());
}

TEST_F(ObjectPoolingTest, ARingOfThreeAskedFourTimesReusesTheFirstEvenWhileActive) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 5), 3)});
    const auto& ring = pool->pools.at("spark");
    std::vector<SceneObject*> copies;
    // The order of the slots is noted before the first request, so the results can be compared
    // with it by address.
    for (const auto& slot : ring.PoolList)
        copies.push_back(slot.Get());

    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    std::vector<SceneObject*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(pool->Instantiate("spark", Vector3{float(i), 0, 0}, turned));
    // With three slots the index goes 0, 1, 2 and wraps to 0, so the fourth request gets the first
    // copy again; the index then stands at 1.
    EXPECT_EQ(got, (std::vector<SceneObject*>{copies[0], copies[1], copies[2], copies[0]}));
    EXPECT_EQ(ring.CurrentPool, 1);
    // The first copy was still active when asked again: it jumped to the new place.
    EXPECT_TRUE(copies[0]->ActiveSelf());
    // The first copy was placed at x = 0 by request 0 and moved to x = 3 by request 3, while the
    // second keeps x = 1 from its single request.
    EXPECT_NEAR(copies[0]->GetTransform().Position().x, 3, 1e-5);
    EXPECT_NEAR(copies[1]->GetTransform().Position().x, 1, 1e-5);
    // The dot product of two unit quaternions is 1 when they are the same rotation, which spares
    // comparing four components.
    EXPECT_NEAR(Quaternion::Dot(copies[1]->GetTransform().Rotation(), turned), 1, 1e-4);
    EXPECT_TRUE(copies[2]->ActiveSelf());
}

TEST_F(ObjectPoolingTest, ADestroyedObjectIsReplacedInItsSlot) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 5), 2)});
    const auto& ring = pool->pools.at("spark");
    // Two requests on a ring of two bring the index back to slot 0, so the third request below
    // meets exactly the slot whose object is destroyed.
    SceneObject* first = pool->Instantiate("spark", {}, {});
    SceneObject* second = pool->Instantiate("spark", {}, {});
    // Copied now, because the object cannot be read once it is gone. An address would prove
    // nothing, since a new object may be given the same memory.
    const auto firstId = first->InstanceId();
    world().Destroy(*first);
    world().Step();

    SceneObject* fresh = pool->Instantiate("spark", Vector3{0, 2, 0}, {});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->InstanceId(), firstId) << "a new copy (its memory may be the old one's)";
    EXPECT_NE(fresh, second);
    EXPECT_EQ(ring.PoolList.size(), 2u);
    EXPECT_EQ(ring.PoolList[0].Get(), fresh);
    EXPECT_EQ(ring.PoolList[1].Get(), second);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    EXPECT_EQ(fresh->Parent(), &pool->Owner());
    EXPECT_NEAR(fresh->GetTransform().Position().y, 2, 1e-5);
    // Refilling slot 0 counts as an ordinary turn: the index has moved to slot 1, whose living
    // object is handed out untouched.
    EXPECT_EQ(pool->Instantiate("spark", {}, {}), second) << "the ring goes on";
}

TEST_F(ObjectPoolingTest, FailedRegistrationsAndRequestsAreLoggedAndAnswerNothing) {
    SceneObject& spark = MakeTemplate("Spark", 5);
    SceneObject& smoke = MakeTemplate("Smoke", 5);
    kx_ObjectPooling* pool = MakePool({
        Entry("missing", nullptr, 4), Entry("empty", &spark, 0), Entry("negative", &spark, -2),
        Entry("smoke", &smoke, 2),
        Entry("smoke", &spark, 5),  // a name taken twice keeps the first pool
        Entry("after", &spark, 1),  // and later entries still register
    });
    EXPECT_TRUE(tw.log().Contains(
        "Can't pooled the prefab for: missing because the prefab has not been assigned."));
    // Just the entry without a template warns. The entry of size 0 is passed over without a line,
    // and the other two refusals are errors.
    EXPECT_EQ(tw.log().Texts(fps::LogLevel::Warning).size(), 1u);
    EXPECT_EQ(pool->pools.count("missing"), 0u);
    const auto errors = tw.log().Texts(fps::LogLevel::Error);
    // Fatal on a mismatch, because the next lines index into the list. The errors come in the
    // order of the entries.
    ASSERT_EQ(errors.size(), 2u) << "the negative size and the duplicate name";
    EXPECT_NE(errors[0].find("Pool negative asks for -2 copies"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("smoke"), std::string::npos) << errors[1];
    EXPECT_EQ(pool->pools.count("negative"), 0u);
    EXPECT_EQ(pool->pools.at("smoke").PoolList.size(), 2u);
    // The size and the template both belong to the first "smoke" entry, so the duplicate changed
    // neither.
    EXPECT_EQ(pool->pools.at("smoke").Template.Get(), &smoke);
    EXPECT_EQ(pool->pools.count("after"), 1u);
    // Two copies for "smoke" and one for "after" make three. A duplicate that made its copies
    // before being refused would show up here as five more.
    EXPECT_EQ(pool->GetTransform().ChildCount(), 3) << "no copies for the refused entries";

    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"missing", "Object missing has not been register for pooling."},
        {"empty", "Object empty has not been register for pooling."},
        {"negative", "Object negative has not been register for pooling."},
        {"Smoke", "Object Smoke has not been register for pooling."},  // names are case-sensitive
        {"never", "Object never has not been register for pooling."},
    };
    for (const Case& c : cases) {
        tw.log().Clear();
        // The test compares the full list of errors, so one request must log one line and no more.
        // The log is cleared per case for that reason.
        EXPECT_EQ(pool->Instantiate(c.name, {}, {}), nullptr) << c.name;
        EXPECT_EQ(tw.log().Texts(fps::LogLevel::Error), std::vector<std::string>{c.error});
    }
}

// Sizes no pool can hold are refused with one error each, before anything is
// made; the pools after them still come.
TEST_F(ObjectPoolingTest, SizesThatCannotBeAllocatedAreRefused) {
    SceneObject& spark = MakeTemplate("Spark", 5);
    // A pool that works is registered first. Its single copy is the baseline for the child count
    // checked after the refusals.
    kx_ObjectPooling* pool = MakePool({Entry("after", &spark, 1)});
    // Values on both sides of the allowed range: negatives, the first one above the limit, and
    // sizes that do not fit an int. Narrowing 2 to the power 40 to 32 bits would give 0 and slip
    // past a range check.
    const std::int64_t sizes[] = {-1,
                                  std::numeric_limits<int>::min(),
                                  kx_ObjectPooling::kMaxLength + 1,
                                  std::numeric_limits<int>::max(),
                                  std::int64_t{1} << 40,
                                  std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t size : sizes) {
        tw.log().Clear();
        // Called directly because the helper that builds entries takes an int and could not carry
        // the larger sizes.
        pool->RegisterObject("huge", &spark, size);
        EXPECT_EQ(pool->pools.count("huge"), 0u) << size;
        const auto errors = tw.log().Texts(fps::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << size;
        // The message must show the size as it was asked for, which also proves that it was not
        // narrowed on the way.
        EXPECT_NE(errors[0].find("Pool huge asks for " + std::to_string(size) + " copies"),
                  std::string::npos)
            << errors[0];
    }
    EXPECT_EQ(pool->GetTransform().ChildCount(), 1);
    // The refusals leave the pool component usable: a later, reasonable size still registers.
    pool->RegisterObject("more", &spark, 2);
    EXPECT_EQ(pool->pools.at("more").PoolList.size(), 2u);
}

// A template that holds a pool of itself, directly, through a child or through
// another template's pool, would make copies until the stack runs out.
TEST_F(ObjectPoolingTest, APoolWhoseTemplateHoldsItselfIsRefusedOnce) {
    // Gives the holder a pool component with an entry for the target, which may be the holder
    // itself. That is the link from which the loops below are built.
    auto poolInside = [](SceneObject& holder, SceneObject& target) {
        auto* inner = holder.AddComponent<kx_ObjectPooling>();
        inner->pooledTemplates.push_back(Entry("inner", &target, 2));
    };
    SceneObject& self = MakeTemplate("Self", 5);
    // The shortest loop: the template's own pool asks for the template.
    poolInside(self, self);
    SceneObject& outer = MakeTemplate("Outer", 5);
    SceneObject& child = world().Templates().Create("OuterChild");
    // The pool sits on a child of the template here, so a check of the root's components alone
    // would miss the loop.
    child.GetTransform().SetParent(&outer.GetTransform());
    poolInside(child, outer);
    SceneObject& a = MakeTemplate("A", 5);
    SceneObject& b = MakeTemplate("B", 5);
    // A loop of two: A pools B and B pools A. Neither template refers to itself directly.
    poolInside(a, b);
    poolInside(b, a);
    SceneObject& fine = MakeTemplate("Fine", 5);
    SceneObject& holder = MakeTemplate("Holder", 5);
    // A chain that ends: Holder pools Fine, and Fine has no pool. It is the counterexample to the
    // loops.
    poolInside(holder, fine);

    struct Case {
        SceneObject* templateRoot;
        const char* loop;
    };
    const Case cases[] = {{&self, "Self"}, {&outer, "Outer"}, {&a, "A"}};
    for (const Case& c : cases) {
        tw.log().Clear();
        kx_ObjectPooling* pool = MakePool({Entry("looped", c.templateRoot, 3)});
        EXPECT_EQ(pool->pools.count("looped"), 0u) << c.loop;
        EXPECT_EQ(pool->GetTransform().ChildCount(), 0) << c.loop;
        const auto errors = tw.log().Texts(fps::LogLevel::Error);
        // The entry asks for three copies, yet one error is logged, so the refusal concerns the
        // entry and is not repeated per copy.
        ASSERT_EQ(errors.size(), 1u) << c.loop;
        EXPECT_NE(errors[0].find(std::string("holds a pool of template ") + c.loop),
                  std::string::npos)
            << errors[0];
    }

    // A pool inside a template is fine while its chain ends.
    tw.log().Clear();
    kx_ObjectPooling* nested = MakePool({Entry("holders", &holder, 2)});
    ASSERT_EQ(nested->pools.count("holders"), 1u);
    EXPECT_EQ(nested->pools.at("holders").PoolList.size(), 2u);
    EXPECT_TRUE(tw.log().Texts(fps::LogLevel::Error).empty());
}

TEST_F(ObjectPoolingTest, TheDeactivatorGivesTheObjectBackAfterItsLifetime) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 5), 2)});
    // Stands outside the pool's hierarchy, so that the give-back has a parent to undo.
    SceneObject& wall = world().CreateObject("Wall");
    SceneObject* spark = pool->Instantiate("spark", Vector3{1, 2, 3}, {});
    // Its user attaches it elsewhere (a decal on a wall).
    spark->GetTransform().SetParent(&wall.GetTransform());

    StepTo(4.9);
    EXPECT_TRUE(spark->ActiveSelf());
    EXPECT_EQ(spark->Parent(), &wall);
    // Far enough past 5 s for the frame in which the call falls due to have run; a frame lasts
    // about 0.017 s.
    StepTo(5.02);
    EXPECT_FALSE(spark->ActiveSelf());
    EXPECT_EQ(spark->Parent(), &pool->Owner());
    EXPECT_NEAR(spark->GetTransform().Position().z, 3, 1e-4) << "re-parented where it was";
}

TEST_F(ObjectPoolingTest, AReactivatedObjectStartsAFullLifetime) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 5), 1)});
    SceneObject* spark = pool->Instantiate("spark", {}, {});  // t = 0
    StepTo(2);
    spark->SetActive(false);  // given back early by its user
    StepTo(3);
    ASSERT_EQ(pool->Instantiate("spark", {}, {}), spark);  // t = 3: due at 8, not at 5

    struct Row {
        double t;
        bool active;
    };
    // A call left over from the first activation would switch the object off at 5 s, which the 5.2
    // row would catch. The second activation counts from 3 s, so 3 + 5 = 8 lies between the last
    // two rows.
    const Row rows[] = {{4.9, true}, {5.2, true}, {7.9, true}, {8.05, false}};
    for (const Row& r : rows) {
        StepTo(r.t);
        EXPECT_EQ(spark->ActiveSelf(), r.active) << "at " << r.t << " s";
    }
}

TEST_F(ObjectPoolingTest, AnUnpooledObjectIsDestroyedAndItsSlotRefilled) {
    kx_ObjectPooling* pool = MakePool({Entry("shell", &MakeTemplate("Shell", 1, false), 1)});
    // Held by a reference and not a raw pointer, because the reference turns empty when the object
    // is destroyed and can still be tested.
    fps::Ref<SceneObject> shell(pool->Instantiate("shell", {}, {}));
    StepTo(1.1);
    EXPECT_FALSE(shell) << "destroyed instead of deactivated";
    // The ring has one slot, so this request must meet the emptied one.
    SceneObject* next = pool->Instantiate("shell", {}, {});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->ActiveInHierarchy());
    EXPECT_EQ(pool->pools.at("shell").PoolList[0].Get(), next);
}

// Destroyed while handed out (or with the whole pool): its give-back goes with
// it, and nothing of it runs later.
TEST_F(ObjectPoolingTest, ADestroyedObjectLeavesNoGiveBackBehind) {
    kx_ObjectPooling* pool = MakePool({Entry("spark", &MakeTemplate("Spark", 1), 3)});
    SceneObject* first = pool->Instantiate("spark", {}, {});
    pool->Instantiate("spark", {}, {});
    auto* d = first->GetComponent<kx_PoolObjectDeactivator>();
    // Proves that a give-back really was waiting; otherwise the silence checked at the end would
    // mean nothing.
    ASSERT_TRUE(d->IsCallPending("Disable"));
    world().Destroy(*first);
    world().Step();
    // The pool's copies are its children and go with it, including the second one, whose own
    // give-back is still pending.
    world().Destroy(pool->Owner());
    // Both give-backs were due at 1 s, so a call that outlived its object would have run by now.
    StepTo(2);
    EXPECT_EQ(world().FindObjectOfType<kx_PoolObjectDeactivator>(true), nullptr);
    EXPECT_TRUE(tw.log().Lines().empty());
}

TEST_F(ObjectPoolingTest, InstanceFindsThePoolAndForgetsItWhenItIsGone) {
    EXPECT_EQ(kx_ObjectPoolingBase::Instance(), nullptr) << "never creates one";
    kx_ObjectPooling* pool = MakePool({});
    EXPECT_EQ(kx_ObjectPoolingBase::Instance(), pool);
    world().Destroy(pool->Owner());
    // Asked before the world has stepped: the pool is forgotten at the moment of the call, not at
    // the end of the frame.
    EXPECT_EQ(kx_ObjectPoolingBase::Instance(), nullptr);
    world().Step();
    // A later pool takes over the place, so the first one's going leaves nothing behind that
    // blocks it.
    kx_ObjectPooling* second = MakePool({});
    EXPECT_EQ(kx_ObjectPoolingBase::Instance(), second);
}

}  // namespace
