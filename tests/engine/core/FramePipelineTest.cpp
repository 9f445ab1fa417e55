/*
 * Steps a test world frame by frame and compares what systems and component handlers recorded with
 * the exact sequence expected. The local systems and tickers append to one list behind Calls(),
 * which SetUp empties, so the order of its lines is the order of the calls. Another test compares
 * hook masks without running a frame, and the last one reads the Journal and frame count of Probe
 * instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The list is a function-local static, so it outlives each fixture and would carry lines from one
// test into the next if it were not cleared.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each SystemOrder value makes a separate type, so the world can hold several of these at once.
// The number in a recorded line is the enumerator's own value, which makes the order readable in
// the expected list.
template <SystemOrder Order>
class OrderedSystem : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = Order;
    explicit OrderedSystem(World&) {}
    void Simulate(float) override { Note("Simulate"); }
    void UpdateInput() override { Note("UpdateInput"); }
    void Animate(float) override { Note("Animate"); }
    void Render() override { Note("Render"); }

private:
    void Note(const char* what) {
        Calls().push_back(std::string(what) + " " + std::to_string(static_cast<int>(Order)));
    }
};
using PhysicsLike = OrderedSystem<SystemOrder::Physics>;
using InputLike = OrderedSystem<SystemOrder::Input>;
using RenderLike = OrderedSystem<SystemOrder::Render>;

// Overrides nothing that runs per frame.
class Idle : public Component {
    FPS_TYPE(Idle, Component)

protected:
    void OnCreate() override {}
};
void Idle::Reflect(TypeBuilder<Idle>&) {}

// Handlers of each visibility, which the hook check must all see.
class Ticker : public Component {
    FPS_TYPE(Ticker, Component)

public:
    std::string name;
    void OnOverlay() override { Calls().push_back(name + " overlay"); }

protected:
    void OnFrame() override { Calls().push_back(name + " frame"); }

private:
    // Private here, yet the mask expected for Ticker includes kAfterFrameHook, so detection must
    // not depend on access.
    void OnAfterFrame() override { Calls().push_back(name + " after"); }
};
void Ticker::Reflect(TypeBuilder<Ticker>&) {}

// Adds just the physics handler. The other three come from Ticker, and its expected mask has all
// four bits, so inherited overrides count too.
class LateTicker : public Ticker {
    FPS_TYPE(LateTicker, Ticker)

protected:
    void OnPhysicsStep() override { Calls().push_back(name + " physics"); }
};
void LateTicker::Reflect(TypeBuilder<LateTicker>&) {}

class FramePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Register<Idle>();
        Register<Ticker>();
        Register<LateTicker>();
        Calls().clear();
    }
    World& world() { return tw.world(); }
    TestWorld tw;
};

// The frame order of systems comes from their declared place, not from which
// was touched first.
TEST_F(FramePipelineTest, SystemsRunInTheirDeclaredOrderWhateverWasTouchedFirst) {
    world().System<RenderLike>();
    world().System<PhysicsLike>();
    world().System<InputLike>();
    // One Step has to yield exactly one Simulate per system for the list below to match. Each
    // phase finishes for all systems before the next phase begins.
    world().Clock().SetFixedStep(1.0f / 60.0f);
    world().Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Simulate 100", "Simulate 300", "Simulate 700", "UpdateInput 100",
                           "UpdateInput 300", "UpdateInput 700", "Animate 100", "Animate 300",
                           "Animate 700", "Render 100", "Render 300", "Render 700"}));
}

TEST_F(FramePipelineTest, EachTypeTicksInExactlyThePhasesItOverrides) {
    struct Case {
        std::uint8_t mask;
        std::uint8_t expected;
    };
    // Idle overrides OnCreate, but that is no per-frame hook, so its mask stays 0.
    const Case cases[] = {
        {Component::HookMaskOf<Idle>(), 0},
        {Component::HookMaskOf<Transform>(), 0},
        {Component::HookMaskOf<Ticker>(),
         Component::kFrameHook | Component::kAfterFrameHook | Component::kOverlayHook},
        {Component::HookMaskOf<LateTicker>(), Component::kFrameHook | Component::kAfterFrameHook |
                                                  Component::kOverlayHook |
                                                  Component::kPhysicsStepHook},
        {Component::HookMaskOf<Probe>(), Component::kFrameHook | Component::kPhysicsStepHook},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mask, c.expected);
}

TEST_F(FramePipelineTest, HandlersRunPerPhaseInCreationOrder) {
    world().Clock().SetFixedStep(1.0f / 60.0f);
    world().CreateObject("I").AddComponent<Idle>();
    // "b" is created before "a", so creation order and name order differ and a sort by name would
    // fail the test.
    auto* b = world().CreateObject("B").AddComponent<LateTicker>();
    b->name = "b";
    auto* a = world().CreateObject("A").AddComponent<Ticker>();
    a->name = "a";
    world().Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b physics", "b frame", "a frame", "b after",
                                                 "a after", "b overlay", "a overlay"}));
    Calls().clear();
    b->SetEnabled(false);
    // The next Step must record nothing: a destroyed object gets no last frame. From here on the
    // pointer a must not be used.
    world().Destroy(a->Owner());
    world().Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    b->SetEnabled(true);
    world().Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b physics", "b frame", "b after", "b overlay"}));
}

TEST_F(FramePipelineTest, AComponentDisabledBeforeItsStartStartsOnceWhenEnabledAgain) {
    SceneObject& o = world().CreateObject("P");
    auto* p = o.AddComponent<Probe>();
    p->label = "p";
    p->SetEnabled(false);
    world().StepFrames(2);
    // On, off and on again between two frames must still give a single start, not one per
    // enabling.
    p->SetEnabled(true);
    p->SetEnabled(false);
    p->SetEnabled(true);
    world().StepFrames(2);
    int starts = 0;
    for (const auto& line : Journal())
        starts += line == "p:Start";
    EXPECT_EQ(starts, 1);
    // Four frames were stepped, but the two spent disabled do not count.
    EXPECT_EQ(p->frames, 2);
}

}  // namespace
}  // namespace fps::test
