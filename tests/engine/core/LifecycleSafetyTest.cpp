/*
 * Checks what happens to objects, scenes and routines when something is destroyed, unloaded or
 * switched at an awkward moment, such as from inside a creation or destroy handler. Small
 * components provoke each case, and results are read from globals, the Probe journal and the log,
 * which can still be read once the components are gone. SetUp registers the types and resets the
 * globals and journal, so a test sees only its own events.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Kept outside the components because the tests read them after the owner was destroyed.
int g_conditionChecks = 0;
int g_reloadsFinished = 0;
int g_firesFinished = 0;

struct GrowAttempt {
    bool tried = false;
    bool added = false;
    bool childLive = false;
};
GrowAttempt g_grow;

// From its destroy handler, tries to grow the dying object.
class Grower : public Component {
    FPS_TYPE(Grower, Component)

protected:
    // The two refusals look different. AddComponent returns null, while CreateObject returns a
    // reference and can report failure only through an object that is not live. The label is set
    // only if the child accepted a Probe, so a wrongly created one would show up in the journal as
    // "sprout".
    void OnDestroyed() override {
        g_grow.tried = true;
        g_grow.added = Owner().AddComponent<Probe>() != nullptr;
        SceneObject& child = GetWorld().CreateObject("Sprout", &GetTransform());
        g_grow.childLive = child.IsLive();
        if (Probe* p = child.AddComponent<Probe>()) p->label = "sprout";
    }
};
void Grower::Reflect(TypeBuilder<Grower>&) {}

// Asks for another scene while its own scene is being activated.
class EagerLoader : public Component {
    FPS_TYPE(EagerLoader, Component)

public:
    std::string scene;

protected:
    void OnCreate() override { GetWorld().LoadScene(scene); }
};
void EagerLoader::Reflect(TypeBuilder<EagerLoader>& b) {
    b.Field("scene", &EagerLoader::scene);
}

// Asks for another scene from its first frame.
class FrameLoader : public Component {
    FPS_TYPE(FrameLoader, Component)

public:
    std::string scene;

protected:
    void OnFrame() override {
        // The exchange empties the field before the request is made, so later frames do not ask
        // again.
        if (!scene.empty()) GetWorld().LoadScene(std::exchange(scene, {}));
    }
};
void FrameLoader::Reflect(TypeBuilder<FrameLoader>& b) {
    b.Field("scene", &FrameLoader::scene);
}

// Tries to survive the unload of its scene from its destroy handler.
class Clinger : public Component {
    FPS_TYPE(Clinger, Component)

protected:
    void OnDestroyed() override { GetWorld().KeepOnLoad(Owner()); }
};
void Clinger::Reflect(TypeBuilder<Clinger>&) {}

class Gun : public Component {
    FPS_TYPE(Gun, Component)

public:
    int rounds = 0;
    // Everything after the wait writes to the Gun, so the routine must not be resumed once its
    // component is gone.
    Routine Reload() {
        co_await WaitSeconds{1};
        rounds = 10;
        ++g_reloadsFinished;
    }
};
void Gun::Reflect(TypeBuilder<Gun>&) {}

class Shooter : public Component {
    FPS_TYPE(Shooter, Component)

public:
    bool fired = false;
    // Depends on two components at once: it runs on the Shooter but waits for a routine of the
    // Gun. Destroying either one has to stop both.
    Routine Fire(Gun* gun) {
        co_await gun->Reload();
        fired = true;
        ++g_firesFinished;
    }
    // The condition is never true, so the routine never ends by itself and the counter shows how
    // often it was polled.
    Routine Watch() {
        co_await WaitUntil{[] {
            ++g_conditionChecks;
            return false;
        }};
    }
};
void Shooter::Reflect(TypeBuilder<Shooter>&) {}

class EarlyStarter : public Component {
    FPS_TYPE(EarlyStarter, Component)

public:
    // Starts at a value other than 0, so a test that reads 0 knows StartRoutine's result was
    // stored.
    RoutineId id = 99;
    Routine Idle() { co_await WaitFrame{}; }

protected:
    void OnCreate() override { id = StartRoutine(Idle()); }
};
void EarlyStarter::Reflect(TypeBuilder<EarlyStarter>&) {}

// Counts the components handed to systems before their memory goes.
class FreedCounter : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Effects;
    explicit FreedCounter(World&) {}
    // The address serves only as a key and must not be dereferenced, since the component's memory
    // goes after the call. A count rather than a set lets a component reported twice show up as 2.
    std::map<const Component*, int> freed;
    void ComponentFreed(Component& c) override { ++freed[&c]; }
};

class LifecycleSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Register<Grower>();
        Register<EagerLoader>();
        Register<FrameLoader>();
        Register<Clinger>();
        Register<Gun>();
        Register<Shooter>();
        Register<EarlyStarter>();
        Journal().clear();
        g_conditionChecks = g_reloadsFinished = g_firesFinished = 0;
        g_grow = {};
    }
    World& world() { return tw.world(); }
    TestWorld tw;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleSafetyTest, ADyingObjectGetsNoNewComponentOrLiveChild) {
    SceneObject& o = world().CreateObject("Dying");
    o.AddComponent<Grower>();
    world().Step();
    world().Destroy(o);
    world().Step();
    ASSERT_TRUE(g_grow.tried);
    EXPECT_FALSE(g_grow.added);
    EXPECT_FALSE(g_grow.childLive);
    EXPECT_TRUE(tw.log().Contains("cannot add Probe to 'Dying': the object is being destroyed"));
    EXPECT_TRUE(tw.log().Contains("cannot create 'Sprout' under 'Dying'"));
    // Neither the refused component nor the child's was ever created or ticked.
    EXPECT_EQ(Journal(), Lines{});
    // Further frames make sure the refused child does not turn up late.
    world().StepFrames(3);
    EXPECT_EQ(world().Find("Sprout"), nullptr);
    for (Component* c : world().AllComponents())
        EXPECT_TRUE(c->IsLive());
}

TEST_F(LifecycleSafetyTest, ABatchOfDestroyedChildrenLeavesTheirParentWithTheRest) {
    // The system is touched first so that it exists before anything is freed.
    auto& counter = world().System<FreedCounter>();
    SceneObject& pool = world().CreateObject("Pool");
    std::vector<SceneObject*> items;
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = world().CreateObject("item" + std::to_string(i), &pool.GetTransform());
        o.AddComponent<Probe>();
        world().CreateObject("grandchild", &o.GetTransform());
        items.push_back(&o);
    }
    world().Step();
    // Addresses are gathered before Destroy, while the component lists can still be walked.
    std::vector<const Component*> doomed;
    for (int i = 0; i < 40; i += 2) {
        for (auto& c : items[i]->Components())
            doomed.push_back(c.get());
        for (auto& c : items[i]->GetTransform().Child(0)->Owner().Components())
            doomed.push_back(c.get());
        world().Destroy(*items[i]);
    }
    // A child and its parent in the same batch, the child first.
    SceneObject& grandchild = items[3]->GetTransform().Child(0)->Owner();
    for (auto* o : {&grandchild, items[3]})
        for (auto& c : o->Components())
            doomed.push_back(c.get());
    // The grandchild is doomed twice, by itself and through its parent, but must be freed just
    // once.
    world().Destroy(grandchild);
    world().Destroy(*items[3]);
    world().Step();
    // This has to come before the loop, because operator[] inserts missing keys and would change
    // the size. Equal sizes also mean that no component outside the doomed list was freed.
    EXPECT_EQ(counter.freed.size(), doomed.size());
    for (const Component* c : doomed)
        EXPECT_EQ(counter.freed[c], 1);
    // 40 items less the 20 even ones and item3 leave 19. It is an ASSERT because the loop below
    // indexes that many children.
    ASSERT_EQ(pool.GetTransform().ChildCount(), 19);
    for (int i = 0; i < 19; ++i) {
        const std::string name = pool.GetTransform().Child(i)->Owner().Name();
        // The survivors keep their order: item1, item5, item7 and so on. For i = 1 the formula
        // gives 2 * 1 + 3 = 5, and for i = 18 it gives 39.
        EXPECT_EQ(name, "item" + std::to_string(i == 0 ? 1 : 2 * i + 3));
    }
}

TEST_F(LifecycleSafetyTest, ADyingObjectCannotBeKeptAcrossTheLoad) {
    world().CreateObject("Clinging").AddComponent<Clinger>();
    world().Step();
    // Unloading the scene runs Clinger's destroy handler, whose KeepOnLoad call must not move the
    // dying object into the persistent scene.
    world().ResetActiveScene("Next");
    EXPECT_TRUE(world().PersistentScene().Objects().empty());
    world().Step();
}

TEST_F(LifecycleSafetyTest, AnObjectMovedUnderADoomedOneGoesWithIt) {
    SceneObject& doomed = world().CreateObject("Doomed");
    SceneObject& mover = world().CreateObject("Mover");
    mover.AddComponent<Probe>()->label = "mover";
    world().Step();
    world().Destroy(doomed);
    // The move comes after Destroy but before the Step that carries it out, so the doomed subtree
    // cannot be fixed at the time of the Destroy call.
    mover.GetTransform().SetParent(&doomed.GetTransform());
    Journal().clear();
    world().Step();
    EXPECT_EQ(Journal(), (Lines{"mover:Disabled", "mover:Destroyed"}));
    EXPECT_EQ(world().Find("Mover"), nullptr);
    for (Component* c : world().AllComponents())
        EXPECT_TRUE(c->IsLive());
    world().StepFrames(2);
}

// Level's first object asks for Other from its creation handler.
std::unique_ptr<TestWorld> EagerContent() {
    // The scenes form a chain: MainMenu asks for Level from a frame, and Level asks for Other
    // while it is being activated. In Level the Probe is listed after the loader, so its journal
    // lines show whether the rest of the scene was still activated.
    auto t = TestWorld::WithTempContent();
    t->WriteContent("build.json", R"({"scenes": ["MainMenu", "Level", "Other"]})");
    t->WriteContent("scenes/MainMenu.json", R"({"objects": [
        {"name": "M", "components": [{"type": "FrameLoader", "fields": {"scene": "Level"}}]}]})");
    t->WriteContent("scenes/Level.json", R"({"objects": [
        {"name": "L", "components": [{"type": "EagerLoader", "fields": {"scene": "Other"}}]},
        {"name": "P", "components": [{"type": "Probe", "fields": {"label": "level"}}]}]})");
    t->WriteContent("scenes/Other.json", R"({"objects": [
        {"name": "O", "components": [{"type": "Probe", "fields": {"label": "other"}}]}]})");
    return t;
}

// Level is fully created and enabled before it is torn down, and Other begins only after that.
// There is no Start line because neither scene has reached a frame of its own yet.
const Lines kLevelThenOther = {"level:Create",    "level:Enabled", "level:Disabled",
                               "level:Destroyed", "other:Create",  "other:Enabled"};

TEST_F(LifecycleSafetyTest, ASceneSwitchAskedDuringAFirstLoadWaitsForTheActivation) {
    auto t = EagerContent();
    World& w = t->world();
    // Outside a frame the load happens within the call, so Other is already active when
    // LoadScene("Level") returns, without a Step.
    ASSERT_FALSE(w.InFrame());
    ASSERT_TRUE(w.LoadScene("Level"));
    EXPECT_EQ(w.ActiveSceneName(), "Other");
    EXPECT_EQ(Journal(), kLevelThenOther);
    w.Step();
    EXPECT_NE(w.Find("O"), nullptr);
}

TEST_F(LifecycleSafetyTest, ASceneSwitchAskedDuringAnEndOfFrameActivationFollowsIt) {
    auto t = EagerContent();
    World& w = t->world();
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    // A single Step covers both switches: the frame asks for Level, and Level's own request for
    // Other is served before the Step returns.
    w.Step();
    EXPECT_EQ(w.ActiveSceneName(), "Other");
    EXPECT_EQ(Journal(), kLevelThenOther);
    w.Step();
    EXPECT_NE(w.Find("O"), nullptr);
}

TEST_F(LifecycleSafetyTest, AWaitConditionIsNeverCheckedForADestroyedOwner) {
    auto* s = world().CreateObject("S").AddComponent<Shooter>();
    s->StartRoutine(s->Watch());
    world().StepFrames(2);
    const int before = g_conditionChecks;
    // Without at least one poll before the destruction, the equality below would prove nothing.
    EXPECT_GT(before, 0);
    world().Destroy(*s);
    world().StepFrames(3);
    EXPECT_EQ(g_conditionChecks, before);
}

struct AwaitCase {
    const char* name;
    bool destroyGun;
};

class AwaitedRoutineTest : public LifecycleSafetyTest,
                           public ::testing::WithParamInterface<AwaitCase> {};

TEST_P(AwaitedRoutineTest, EndsWithEitherComponent) {
    auto* gun = world().CreateObject("Gun").AddComponent<Gun>();
    auto* shooter = world().CreateObject("Shooter").AddComponent<Shooter>();
    // An id of 0 means the routine was refused, in which case the zero counts below would pass for
    // the wrong reason.
    ASSERT_NE(shooter->StartRoutine(shooter->Fire(gun)), 0u);
    // Gets both routines under way while the one-second reload is still waiting.
    world().StepFrames(2);
    if (GetParam().destroyGun)
        world().Destroy(*gun);
    else
        world().Destroy(*shooter);
    // Two seconds is longer than the reload, so a surviving routine would have finished and raised
    // its counter.
    world().StepSeconds(2);
    EXPECT_EQ(g_reloadsFinished, 0);
    EXPECT_EQ(g_firesFinished, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AwaitedRoutineTest,
                         ::testing::Values(AwaitCase{"GunGoes", true},
                                           AwaitCase{"ShooterGoes", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleSafetyTest, AwaitingALiveComponentsRoutineStillFinishes) {
    auto* gun = world().CreateObject("Gun").AddComponent<Gun>();
    auto* shooter = world().CreateObject("Shooter").AddComponent<Shooter>();
    shooter->StartRoutine(shooter->Fire(gun));
    // The half second beyond the reload leaves time for Fire to resume after the routine it
    // awaits.
    world().StepSeconds(1.5);
    EXPECT_EQ(gun->rounds, 10);
    EXPECT_TRUE(shooter->fired);
}

TEST_F(LifecycleSafetyTest, ARoutineStartedBeforeEnablingIsRefusedAloud) {
    auto* e = world().CreateObject("E").AddComponent<EarlyStarter>();
    // No Step is needed: AddComponent has already run OnCreate, which comes before the component
    // is enabled, so StartRoutine returned 0.
    EXPECT_EQ(e->id, 0u);
    EXPECT_TRUE(tw.log().Contains(
        "routine of EarlyStarter on 'E' dropped: the component is not active and enabled"));
}

TEST_F(LifecycleSafetyTest, ObjectsThatNeverBecameActiveAnnounceTheirDestruction) {
    SceneObject& parked = world().CreateObject("Parked");
    // Deactivated before the Probe is added, so neither it nor the child's Probe is ever created
    // or enabled. That is why the journal later shows Destroyed without a Disabled line, the
    // parent ahead of the child.
    parked.SetActive(false);
    parked.AddComponent<Probe>()->label = "parked";
    SceneObject& dormantChild = world().CreateObject("Child", &parked.GetTransform());
    dormantChild.AddComponent<Probe>()->label = "child";
    world().Step();
    EXPECT_EQ(Journal(), Lines{});
    world().Destroy(parked);
    world().Step();
    EXPECT_EQ(Journal(), (Lines{"parked:Destroyed", "child:Destroyed"}));
    // The same when the scene goes.
    Journal().clear();
    SceneObject& hidden = world().CreateObject("Hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Probe>()->label = "hidden";
    world().ResetActiveScene("Next");
    // Checked without a Step, since resetting the scene destroys its objects within the call.
    EXPECT_EQ(Journal(), Lines{"hidden:Destroyed"});
}

using LifecycleSafetyDeathTest = LifecycleSafetyTest;

TEST_F(LifecycleSafetyDeathTest, ProgrammerErrorsAbortWithTheirMessage) {
    // In this style the child process runs the test binary afresh up to the death statement
    // instead of just forking, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<Probe> empty;
    EXPECT_DEATH((void)empty->frames, "dereferencing an empty or destroyed Ref");
    auto stray = []() -> Routine { co_await WaitFrame{}; };
    // Release hands over the coroutine handle, and resuming it by hand makes it reach its wait
    // with no scheduler in charge, which must abort.
    EXPECT_DEATH(
        {
            Routine r = stray();
            r.Release().resume();
        },
        "outside the world's routine scheduler");
}

}  // namespace
}  // namespace fps::test
