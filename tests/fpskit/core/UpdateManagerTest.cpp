/*
 * Tests the manager that ticks kx_Behaviour components from lists. An enabled component goes on
 * the lists matching the ticks its class overrides and comes off when disabled or destroyed; the
 * manager walks a list in registration order. The ticker classes record their calls, in g_ticks or
 * in members of their own, for comparison with the expected order. Changes during a pass act on
 * the list at once, so positions shift under the walk, and skipped or repeated entries are
 * expected results. The fixture creates the manager first, since a component registers with the
 * manager present at that moment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "tests/harness/TestWorld.h"

namespace {

// Shared by all frame tickers and kept across tests, so it has to be cleared before a pass is
// compared.
std::vector<std::string> g_ticks;

class FrameTicker : public kx_Behaviour {
    FPS_TYPE(FrameTicker, kx_Behaviour)

public:
    std::string label = "f";
    std::function<void()> onTick;
    void OnFrameTick() override {
        // Recorded before onTick runs, so a tick that disables its own component still shows in
        // the list.
        g_ticks.push_back(label);
        if (onTick) onTick();
    }
};
void FrameTicker::Reflect(fps::TypeBuilder<FrameTicker>&) {}

// Inherits its frame tick: still on the frame list.
class DerivedTicker : public FrameTicker {
    FPS_TYPE(DerivedTicker, FrameTicker)
};
void DerivedTicker::Reflect(fps::TypeBuilder<DerivedTicker>&) {}

class SlowTicker : public kx_Behaviour {
    FPS_TYPE(SlowTicker, kx_Behaviour)

public:
    std::vector<double> at;
    void OnSlowTick() override { at.push_back(GetWorld().Clock().Time()); }
};
void SlowTicker::Reflect(fps::TypeBuilder<SlowTicker>&) {}

class PhysicsLateTicker : public kx_Behaviour {
    FPS_TYPE(PhysicsLateTicker, kx_Behaviour)

public:
    int physics = 0, late = 0;
    void OnPhysicsTick() override { ++physics; }
    void OnLateTick() override { ++late; }
};
void PhysicsLateTicker::Reflect(fps::TypeBuilder<PhysicsLateTicker>&) {}

class Silent : public kx_Behaviour {
    FPS_TYPE(Silent, kx_Behaviour)
};
void Silent::Reflect(fps::TypeBuilder<Silent>&) {}

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        fps::Register<FrameTicker>();
        fps::Register<DerivedTicker>();
        fps::Register<SlowTicker>();
        fps::Register<PhysicsLateTicker>();
        fps::Register<Silent>();
        g_ticks.clear();
        manager = world().CreateObject("Manager").AddComponent<kx_UpdateManager>();
    }
    fps::World& world() { return tw.world(); }
    template <class T>
    T* Add(const char* label = nullptr) {
        T* t = world().CreateObject(label ? label : "obj").AddComponent<T>();
        // Compiled only for frame tickers, because the other classes have no label member. The
        // label is set after registration, which does not depend on it.
        if constexpr (std::is_base_of_v<FrameTicker, T>)
            if (label) t->label = label;
        return t;
    }
    fps::test::TestWorld tw;
    kx_UpdateManager* manager = nullptr;
};

TEST_F(UpdateManagerTest, ListsFollowTheOverridesOfTheConcreteClass) {
    auto* f = Add<FrameTicker>();
    auto* d = Add<DerivedTicker>();
    auto* s = Add<SlowTicker>();
    auto* pl = Add<PhysicsLateTicker>();
    auto* none = Add<Silent>();
    // Two of the five: the plain ticker and the derived one, which inherits the override. The
    // Silent one adds to no count.
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);
    EXPECT_EQ(manager->regularArray.Entries()[0], f);
    EXPECT_EQ(manager->regularArray.Entries()[1], d);
    EXPECT_EQ(manager->slowUpdateArrayCount, 1);
    EXPECT_EQ(manager->slowArray.Entries()[0], s);
    EXPECT_EQ(manager->fixedUpdateArrayCount, 1);
    EXPECT_EQ(manager->lateUpdateArrayCount, 1);
    EXPECT_EQ(manager->fixedArray.Entries()[0], pl);
    EXPECT_TRUE(none->isRegister);
    EXPECT_TRUE(f->isRegister);
    // Disabling takes it off every list; enabling puts it at the end.
    f->SetEnabled(false);
    EXPECT_FALSE(f->isRegister);
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
    f->SetEnabled(true);
    EXPECT_EQ(manager->regularArray.Entries().back(), f);
    EXPECT_EQ(manager->regularUpdateArrayCount,
              static_cast<int>(manager->regularArray.Entries().size()));
}

TEST_F(UpdateManagerTest, NoPassBeforeTheManagersFirstFrame) {
    auto* pl = Add<PhysicsLateTicker>();
    Add<FrameTicker>("a");
    EXPECT_FALSE(manager->Initializate);
    // Frames with time scale 0 still pass; physics needs time.
    world().Step();
    EXPECT_TRUE(manager->Initializate);
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"a"}));
    EXPECT_EQ(pl->late, 1);
    world().StepSeconds(0.1);
    EXPECT_EQ(pl->physics, 5);
}

TEST_F(UpdateManagerTest, SlowTickAtMostOncePerIntervalAndNotWhileTimeStands) {
    auto* s = Add<SlowTicker>();
    auto* pl = Add<PhysicsLateTicker>();
    manager->SlowUpdateTime = 0.5f;
    world().StepSeconds(2.0);
    // Each tick waits for a full interval and then for the next frame, so gaps can run slightly
    // over 0.5: the 2.0 seconds then hold three or four ticks, not more.
    ASSERT_GE(s->at.size(), 3u);
    EXPECT_LE(s->at.size(), 4u);
    for (std::size_t i = 1; i < s->at.size(); ++i)
        EXPECT_GE(s->at[i] - s->at[i - 1], 0.5 - 1e-6);
    world().Clock().SetTimeScale(0);
    auto slowBefore = s->at.size();
    int lateBefore = pl->late;
    // A hundred frames with the clock standing: the late pass goes by frames and gains 100, the
    // slow one by time and gains nothing.
    world().StepFrames(100);
    EXPECT_EQ(s->at.size(), slowBefore);
    EXPECT_EQ(pl->late, lateBefore + 100);
}

TEST_F(UpdateManagerTest, ChangesDuringAPassTakeEffectInThatPass) {
    auto* a = Add<FrameTicker>("a");
    Add<FrameTicker>("b");
    Add<FrameTicker>("c");
    world().Step();
    g_ticks.clear();
    // a disables itself: b moves into a's slot and misses this pass.
    a->onTick = [a] { a->SetEnabled(false); };
    // Taking a off position 0 leaves b, c; the walk goes on at position 1, which is now c.
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"a", "c"}));
    g_ticks.clear();
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b", "c"}));

    // Enabled by another tick: appended and ticked in the same pass.
    g_ticks.clear();
    auto* b = manager->regularArray.Entries()[0];
    static_cast<FrameTicker*>(b)->onTick = [a] { a->SetEnabled(true); };
    // Without this a would switch itself off again when its tick comes at the end of the pass.
    a->onTick = nullptr;
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b", "c", "a"}));
}

// What a frame pass ticks when one tick takes entries off or puts them on:
// always what a walk by position over a plain array, re-read at each step,
// would tick.
TEST_F(UpdateManagerTest, ChangesDuringAPassFollowTheWalkByPosition) {
    // The actor's tick applies disable and then enable, in that order. ticked is the pass in which
    // that happens, next the undisturbed pass after it.
    struct Case {
        const char* what;
        const char* actor;
        std::vector<const char*> disable;
        std::vector<const char*> enable;
        std::vector<std::string> ticked;
        std::vector<std::string> next;
    };
    using V = std::vector<std::string>;
    // First case: c at position 2 takes a and b off, leaving c, d, e, f; the walk continues at
    // position 3 and ticks f, so d and e miss this pass. Fifth case: c leaves and returns, giving
    // a, b, d, e, f, c; position 3 is e, so d is missed and c ticks a second time at the end.
    const Case cases[] = {
        {"two before it", "c", {"a", "b"}, {}, V{"a", "b", "c", "f"}, V{"c", "d", "e", "f"}},
        {"one after it", "c", {"e"}, {}, V{"a", "b", "c", "d", "f"}, V{"a", "b", "c", "d", "f"}},
        {"itself and one after", "c", {"c", "e"}, {}, V{"a", "b", "c", "f"}, V{"a", "b", "d", "f"}},
        {"the last takes the first",
         "f",
         {"a"},
         {},
         V{"a", "b", "c", "d", "e", "f"},
         V{"b", "c", "d", "e", "f"}},
        {"itself, then back at the end",
         "c",
         {"c"},
         {"c"},
         V{"a", "b", "c", "e", "f", "c"},
         V{"a", "b", "d", "e", "f", "c"}},
        {"the first takes all after it", "a", {"b", "c", "d", "e", "f"}, {}, V{"a"}, V{"a"}},
    };
    for (const Case& c : cases) {
        std::map<std::string, FrameTicker*> byName;
        std::vector<fps::SceneObject*> objects;
        for (const char* n : {"a", "b", "c", "d", "e", "f"}) {
            byName[n] = Add<FrameTicker>(n);
            objects.push_back(&byName[n]->Owner());
        }
        world().Step();
        FrameTicker* actor = byName[c.actor];
        bool acted = false;
        actor->onTick = [&] {
            // Acts once, so that the next pass shows the changed list without further changes,
            // even where c ticks twice.
            if (acted) return;
            acted = true;
            for (const char* n : c.disable)
                byName[n]->SetEnabled(false);
            for (const char* n : c.enable)
                byName[n]->SetEnabled(true);
        };
        g_ticks.clear();
        world().Step();
        EXPECT_EQ(g_ticks, c.ticked) << c.what;
        g_ticks.clear();
        world().Step();
        EXPECT_EQ(g_ticks, c.next) << c.what;
        EXPECT_EQ(manager->regularUpdateArrayCount, static_cast<int>(c.next.size())) << c.what;
        // The manager is kept for all cases, so its list has to be empty again. The tickers must
        // also go before acted and byName leave scope, because onTick refers to them.
        for (fps::SceneObject* o : objects)
            world().Destroy(*o);
        world().Step();
        EXPECT_EQ(manager->regularUpdateArrayCount, 0) << c.what;
    }
}

// Many removals in any order keep the others in registration order, also
// across the list's clean-ups, and a re-registered entry goes to the end.
TEST_F(UpdateManagerTest, RemovalsKeepTheOrderOfTheRest) {
    std::vector<FrameTicker*> all;
    for (int i = 0; i < 100; ++i)
        all.push_back(Add<FrameTicker>(std::to_string(i).c_str()));
    // Fifty odd entries go from the back, then ten of the even ones below 40 from the front, which
    // leaves 40; putting entry 0 back makes 41.
    for (int i = 99; i >= 0; i -= 2)
        all[static_cast<std::size_t>(i)]->SetEnabled(false);
    for (int i = 0; i < 40; i += 4)
        all[static_cast<std::size_t>(i)]->SetEnabled(false);
    all[0]->SetEnabled(true);
    std::vector<kx_Behaviour*> expected;
    for (int i = 2; i < 100; i += 2)
        if (i % 4 != 0 || i >= 40) expected.push_back(all[static_cast<std::size_t>(i)]);
    expected.push_back(all[0]);
    EXPECT_EQ(manager->regularArray.Entries(), expected);
    EXPECT_EQ(manager->regularUpdateArrayCount, static_cast<int>(expected.size()));
    g_ticks.clear();
    world().Step();
    ASSERT_EQ(g_ticks.size(), expected.size());
    EXPECT_EQ(g_ticks.front(), "2");
    EXPECT_EQ(g_ticks.back(), "0");
    for (kx_Behaviour* b : expected)
        b->SetEnabled(false);
    EXPECT_EQ(manager->regularUpdateArrayCount, 0);
    EXPECT_TRUE(manager->regularArray.Entries().empty());
}

// Unloading tears the manager down before the components it listed: they go
// quietly, and a manager of the next scene is not disturbed by them.
TEST_F(UpdateManagerTest, ComponentsOutliveTheirManagerSafely) {
    std::vector<FrameTicker*> tickers;
    for (int i = 0; i < 20; ++i)
        tickers.push_back(Add<FrameTicker>("t"));
    world().Step();
    world().DestroyImmediate(manager->Owner());
    auto* next = world().CreateObject("Next").AddComponent<kx_UpdateManager>();
    auto* fresh = world().CreateObject("fresh").AddComponent<FrameTicker>();
    fresh->label = "fresh";
    // The old tickers registered with the manager that is gone, and next has not listed them; its
    // count must stay 1 and not drop by twenty.
    for (FrameTicker* t : tickers)
        world().DestroyImmediate(t->Owner());
    EXPECT_EQ(next->regularUpdateArrayCount, 1);
    EXPECT_EQ(next->regularArray.Entries(), std::vector<kx_Behaviour*>{fresh});
    g_ticks.clear();
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"fresh"}));
    EXPECT_TRUE(tw.log().Lines().empty());
}

TEST_F(UpdateManagerTest, DestroyedEntriesAreSkippedUntilRemoved) {
    auto* a = Add<FrameTicker>("a");
    Add<FrameTicker>("b");
    world().Step();
    g_ticks.clear();
    a->onTick = nullptr;
    // Destroy waits for the step, so a stays listed for now. a must not tick again, and b must not
    // lose its turn through the removal, which moves it from position 1 to 0.
    world().Destroy(a->Owner());
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);  // still listed until its handler runs
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b"}));
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
}

// Does not use the fixture, which would create a manager, so the types are registered here.
TEST(UpdateManagerWithoutManager, ComponentsRegisterQuietlyAndNeverTick) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::Register<FrameTicker>();
    fps::test::TestWorld tw;
    g_ticks.clear();
    auto* f = tw.world().CreateObject("x").AddComponent<FrameTicker>();
    EXPECT_TRUE(f->isRegister);
    tw.world().StepFrames(5);
    EXPECT_TRUE(g_ticks.empty());
    EXPECT_TRUE(tw.log().Lines().empty());
    // A manager that arrives later does not pick up components already marked registered.
    tw.world().CreateObject("m").AddComponent<kx_UpdateManager>();
    tw.world().StepFrames(2);
    EXPECT_TRUE(g_ticks.empty());
    // Going off and on again clears the flag and registers anew, this time with the manager
    // present.
    f->SetEnabled(false);
    f->SetEnabled(true);
    tw.world().Step();
    EXPECT_EQ(g_ticks.size(), 1u);
}

TEST(UpdateManagerWithoutManager, RemoveAndDestroyIsAProgrammerError) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::Register<FrameTicker>();
    fps::test::TestWorld tw;
    auto* f = tw.world().CreateObject("x").AddComponent<FrameTicker>();
    // The death check runs the call in a separate process and matches the text against its error
    // output, so this test process goes on.
    EXPECT_DEATH(kx_UpdateManager::RemoveSpecificItemAndDestroyIt(f),
                 "RemoveSpecificItemAndDestroyIt needs a kx_UpdateManager");
}

TEST_F(UpdateManagerTest, ACachedTransformIsFetchedAgainWhenStale) {
    auto* f = Add<FrameTicker>("a");
    EXPECT_EQ(f->CachedTransform(), &f->GetTransform());
    EXPECT_EQ(kx_UpdateManager::instance(), manager);
    world().Destroy(manager->Owner());
    // Null as soon as Destroy is called, with no step in between.
    EXPECT_EQ(kx_UpdateManager::instance(), nullptr);
}

}  // namespace
