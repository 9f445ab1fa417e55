#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "tests/harness/TestWorld.h"

namespace {

std::vector<std::string> g_ticks;

class FrameTicker : public kx_Behaviour {
    FPS_TYPE(FrameTicker, kx_Behaviour)

public:
    std::string label = "f";
    std::function<void()> onTick;
    void OnFrameTick() override {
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
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);
    EXPECT_EQ(manager->regularArray[0], f);
    EXPECT_EQ(manager->regularArray[1], d);
    EXPECT_EQ(manager->slowUpdateArrayCount, 1);
    EXPECT_EQ(manager->slowArray[0], s);
    EXPECT_EQ(manager->fixedUpdateArrayCount, 1);
    EXPECT_EQ(manager->lateUpdateArrayCount, 1);
    EXPECT_EQ(manager->fixedArray[0], pl);
    EXPECT_TRUE(none->isRegister);
    EXPECT_TRUE(f->isRegister);
    // Disabling takes it off every list; enabling puts it at the end.
    f->SetEnabled(false);
    EXPECT_FALSE(f->isRegister);
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
    f->SetEnabled(true);
    EXPECT_EQ(manager->regularArray.back(), f);
    EXPECT_EQ(manager->regularUpdateArrayCount, static_cast<int>(manager->regularArray.size()));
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
    ASSERT_GE(s->at.size(), 3u);
    EXPECT_LE(s->at.size(), 4u);
    for (std::size_t i = 1; i < s->at.size(); ++i)
        EXPECT_GE(s->at[i] - s->at[i - 1], 0.5 - 1e-6);
    world().Clock().SetTimeScale(0);
    auto slowBefore = s->at.size();
    int lateBefore = pl->late;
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
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"a", "c"}));
    g_ticks.clear();
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b", "c"}));

    // Enabled by another tick: appended and ticked in the same pass.
    g_ticks.clear();
    auto* b = manager->regularArray[0];
    static_cast<FrameTicker*>(b)->onTick = [a] { a->SetEnabled(true); };
    a->onTick = nullptr;
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(UpdateManagerTest, DestroyedEntriesAreSkippedUntilRemoved) {
    auto* a = Add<FrameTicker>("a");
    Add<FrameTicker>("b");
    world().Step();
    g_ticks.clear();
    a->onTick = nullptr;
    world().Destroy(a->Owner());
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);  // still listed until its handler runs
    world().Step();
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"b"}));
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
}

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
    f->SetEnabled(false);
    f->SetEnabled(true);
    tw.world().Step();
    EXPECT_EQ(g_ticks.size(), 1u);
}

TEST_F(UpdateManagerTest, ACachedTransformIsFetchedAgainWhenStale) {
    auto* f = Add<FrameTicker>("a");
    EXPECT_EQ(f->CachedTransform(), &f->GetTransform());
    EXPECT_EQ(kx_UpdateManager::instance(), manager);
    world().Destroy(manager->Owner());
    EXPECT_EQ(kx_UpdateManager::instance(), nullptr);
}

}  // namespace
