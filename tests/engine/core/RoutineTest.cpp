/*
 * Drives routines, delayed calls, messages and callback lists, and checks when and in what order
 * each one runs. Walker is a component whose routine passes through each kind of wait and stamps
 * the world clock after it, so the tests can compare frames, physics steps and seconds. Delayed
 * calls and messages reach Probe operations by name and leave lines in the journal or errors in
 * the log. The last test needs no world: it changes a CallbackList from inside its own callbacks.
 */
#include <gtest/gtest.h>

#include "engine/core/CallbackList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// A snapshot of the world clock, so that the tests can check afterwards when a routine resumed.
struct Stamp {
    std::string what;
    std::uint64_t frame;
    std::uint64_t step;
    double time;
};

class Walker : public Component {
    FPS_TYPE(Walker, Component)

public:
    std::vector<Stamp> stamps;
    void Mark(const char* what) {
        const auto& c = GetWorld().Clock();
        stamps.push_back({what, c.FrameCount(), c.PhysicsStepCount(), c.Time()});
    }
    // Awaited by Walk, which goes on only once this has run to its end.
    Routine Inner() {
        co_await WaitFrame{};
        Mark("inner");
    }
    // Leaves seven stamps when it runs through. The tests use them by index: 0 begin, 1 frame, 2
    // physics, 3 seconds, 4 inner, 5 after inner, 6 end of frame.
    Routine Walk() {
        Mark("begin");
        co_await WaitFrame{};
        Mark("frame");
        co_await WaitPhysicsStep{};
        Mark("physics");
        co_await WaitSeconds{0.5f};
        Mark("seconds");
        co_await Inner();
        Mark("after inner");
        co_await WaitEndOfFrame{};
        Mark("end of frame");
    }
};
void Walker::Reflect(TypeBuilder<Walker>&) {}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Register<Walker>();
        Journal().clear();
    }
    TestWorld tw;
    World& world() { return tw.world(); }
};

TEST_F(RoutineTest, StepsAcrossFramesPhysicsStepsAndSeconds) {
    auto* w = world().CreateObject("W").AddComponent<Walker>();
    world().Step();
    // A started routine gives a nonzero id; 0 means that it was refused, as for a disabled
    // component.
    ASSERT_NE(w->StartRoutine(w->Walk()), 0u);
    ASSERT_EQ(w->stamps.size(), 1u);  // ran at once up to the first wait
    world().StepSeconds(2);
    std::vector<std::string> order;
    for (auto& s : w->stamps)
        order.push_back(s.what);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "frame", "physics", "seconds", "inner",
                                               "after inner", "end of frame"}));
    const auto& s = w->stamps;
    EXPECT_EQ(s[1].frame, s[0].frame + 1);
    EXPECT_GT(s[2].step, s[1].step);
    EXPECT_GE(s[3].time, s[2].time + 0.5 - 1e-6);
    // The wait ends on the first frame at or past half a second, so it may run over by up to one
    // frame of 1/60 s. The 1e-6 allows for rounding in the summed times.
    EXPECT_LT(s[3].time, s[2].time + 0.5 + 1.0 / 60 + 1e-6);
    // The nested routine begins with a wait of its own, which costs one frame.
    EXPECT_EQ(s[4].frame, s[3].frame + 1);
    EXPECT_EQ(s[6].frame, s[5].frame);  // the end of the same frame
}

TEST_F(RoutineTest, AtTimeScaleZeroSecondsNeverPassButFramesDo) {
    auto* w = world().CreateObject("W").AddComponent<Walker>();
    world().Step();
    world().Clock().SetTimeScale(0);
    // Frames go on at time scale 0 but physics steps do not, so the walk gets past WaitFrame and
    // then holds at WaitPhysicsStep.
    auto steps = world().Clock().PhysicsStepCount();
    w->StartRoutine(w->Walk());
    world().StepFrames(200);
    ASSERT_EQ(w->stamps.size(), 2u);  // waits for a physics step forever
    EXPECT_EQ(w->stamps[1].what, "frame");
    EXPECT_EQ(world().Clock().PhysicsStepCount(), steps);
    EXPECT_EQ(world().Clock().DeltaTime(), 0.0f);
    world().Clock().SetTimeScale(1);
    world().StepSeconds(1);
    // The held routine was not lost: with time running again, it makes its remaining five stamps
    // within the second.
    EXPECT_EQ(w->stamps.size(), 7u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirComponent) {
    auto* w = world().CreateObject("W").AddComponent<Walker>();
    world().Step();
    w->StartRoutine(w->Walk());
    w->SetEnabled(false);
    world().StepSeconds(1);
    // Only "begin" from before the disabling. Enabling the component again does not bring the old
    // routine back, so the second stamp below is the "begin" of a new walk.
    EXPECT_EQ(w->stamps.size(), 1u);
    w->SetEnabled(true);
    w->StartRoutine(w->Walk());
    EXPECT_EQ(w->stamps.size(), 2u);
    // Destroyed while waiting: the routine is dropped, never resumed on freed memory.
    world().Destroy(w->Owner());
    world().StepSeconds(1);
    // Disabled components start nothing.
    auto* v = world().CreateObject("V").AddComponent<Walker>();
    v->SetEnabled(false);
    EXPECT_EQ(v->StartRoutine(v->Walk()), 0u);
}

TEST_F(RoutineTest, DelayedCallsByNameOnceRepeatingAndCancelled) {
    auto* p = world().CreateObject("P").AddComponent<Probe>();
    p->label = "p";
    world().Step();
    p->CallLater("Ping", 0.5f);
    EXPECT_TRUE(p->IsCallPending("Ping"));
    // 0.45 s is short of the 0.5 s delay, and the next 0.1 s takes the clock to 0.55 s, past it.
    world().StepSeconds(0.45);
    EXPECT_TRUE(Journal().empty() || Journal().back() != "p:Ping");
    world().StepSeconds(0.1);
    // The journal also holds lines from other handlers, so the test counts the Ping lines instead
    // of comparing the whole list.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:Ping"), 1);
    EXPECT_FALSE(p->IsCallPending("Ping"));

    Journal().clear();
    p->CallRepeating("Ping", 0.1f, 0.2f);  // at 0.1, 0.3, 0.5, 0.7, 0.9
    // The sixth call would be due at 1.1 s, which is outside this second, so five are counted.
    world().StepSeconds(1.0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:Ping"), 5);
    p->CancelCall("Ping");
    world().StepSeconds(1.0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:Ping"), 5);

    p->CallLater("Ping", 0.2f);
    p->CancelAllCalls();
    EXPECT_FALSE(p->IsAnyCallPending());
    p->CallLater("Pong", 0.2f);
    p->CallLater("Count", 0.2f);  // takes an argument: not callable later
    // One error for the unknown name and one for the operation that takes an argument. Both are
    // reported when the call is requested, without waiting for the delay.
    EXPECT_EQ(tw.log().Texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(tw.log().Contains("has no operation 'Pong'"));
}

TEST_F(RoutineTest, MessagesGoUpwardsThroughParents) {
    SceneObject& root = world().CreateObject("Root");
    SceneObject& mid = world().CreateObject("Mid", &root.GetTransform());
    SceneObject& leaf = world().CreateObject("Leaf", &mid.GetTransform());
    root.AddComponent<Probe>()->label = "root";
    mid.AddComponent<Probe>()->label = "mid";
    world().Step();
    Journal().clear();

    // Leaf has no probe, so the count of 2 comes from its parents, the nearest first.
    EXPECT_EQ(leaf.SendUpwards("Ping"), 2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mid:Ping", "root:Ping"}));
    EXPECT_EQ(root.Send("Count", Value{3}), 1);
    EXPECT_EQ(Journal().back(), "root:Count 3");

    // No receiver: an error only when one is required.
    EXPECT_EQ(leaf.Send("Ping", {}, SendMode::DontRequireReceiver), 0);
    // Must come before the sends below, which do log errors.
    EXPECT_TRUE(tw.log().Texts(LogLevel::Error).empty());
    EXPECT_EQ(leaf.Send("Ping"), 0);
    EXPECT_EQ(leaf.SendUpwards("Nothing"), 0);
    // Each line names the message and the object it was sent to.
    EXPECT_EQ(
        tw.log().Texts(LogLevel::Error),
        (std::vector<std::string>{"message 'Ping' has no receiver on Leaf",
                                  "message 'Nothing' has no receiver on Leaf or its parents"}));
    // A wrong argument kind is reported, not called.
    EXPECT_EQ(root.Send("Count", Value{std::string("x")}), 0);
    EXPECT_TRUE(tw.log().Contains("takes int, not string"));
}

TEST(CallbackListTest, ARaiseCallsTheSubscribersPresentWhenItBegan) {
    CallbackList<int> list;
    std::vector<std::string> calls;
    CallbackToken b = 0, c = 0;
    list.Subscribe([&](int v) {
        // The token starts at 0 and is nonzero once subscribed, so the second raise does not add
        // another "c".
        calls.push_back("a" + std::to_string(v));
        // Added now: waits for the next raise. Removed now: still called by this one.
        if (!c) c = list.Subscribe([&](int w) { calls.push_back("c" + std::to_string(w)); });
        // The second raise runs this again with b already gone; removing an unknown token does
        // nothing, as with 12345 below.
        list.Unsubscribe(b);
    });
    b = list.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    CallbackToken self = 0;
    self = list.Subscribe([&](int v) {
        calls.push_back("d" + std::to_string(v));
        list.Unsubscribe(self);  // may remove itself while running
    });
    list.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "d1"}));
    calls.clear();
    list.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c2"}));
    // Of a, b, c and d, b was removed by a and d removed itself, which leaves a and c.
    EXPECT_EQ(list.Count(), 2u);
    list.Unsubscribe(12345);
    EXPECT_EQ(list.Count(), 2u);

    // A raise started inside another sees the set as it was when it began.
    CallbackList<> nested;
    std::vector<std::string> order;
    CallbackToken late = 0;
    bool inner = false;
    nested.Subscribe([&] {
        order.push_back("outer");
        // The flag lets only the first call raise again; without it the callback would recurse
        // without end.
        if (!inner) {
            inner = true;
            late = nested.Subscribe([&] { order.push_back("late"); });
            nested.Raise();
        }
    });
    nested.Raise();
    // The outer raise began with one subscriber and calls just that one. The inner raise began
    // after "late" was added, so it gives the second "outer" and then "late".
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "outer", "late"}));
    (void)late;
}

}  // namespace
}  // namespace fps::test
