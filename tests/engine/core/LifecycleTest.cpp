/*
 * Follows components and objects from scene load to destruction by comparing the lines that probes
 * write to a shared journal. The fixture writes a build list and two small scenes, and the tests
 * load one, clear the journal, act, and compare what was added. Some calls take effect at once,
 * such as SetActive and DestroyImmediate, while others wait for Step, such as Start handlers,
 * Destroy and background loads. The later tests cover handles to freed objects, objects kept
 * across loads, and scene switches requested in the middle of a frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // The journal is shared between tests, so lines left by an earlier one would upset the
        // exact comparisons.
        Journal().clear();
        tw = TestWorld::WithTempContent();
        // The order gives the build indices: MainMenu is 0 and Level is 1, so LoadScene(0) opens
        // MainMenu and LoadScene(7) is refused.
        tw->WriteContent("build.json", R"({"scenes": ["MainMenu", "Level"]})");
        tw->WriteContent("scenes/MainMenu.json", R"({"objects": [
            {"name": "Menu", "components": [{"type": "Probe", "fields": {"label": "menu"}}]}]})");
        // Object A carries two probes to show the order among components. Object B starts
        // inactive, so its probe has had no handler called after the load.
        tw->WriteContent("scenes/Level.json", R"({"objects": [
            {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a1"}},
                                         {"type": "Probe", "fields": {"label": "a2"}}]},
            {"name": "B", "active": false,
             "components": [{"type": "Probe", "fields": {"label": "b"}}]}]})");
    }
    World& world() { return tw->world(); }
    // Gives the first probe on the object. Find passes over inactive objects and the result is
    // used unchecked, so this is only for active objects that have a probe: "A" works after
    // loading Level, "B" does not until it is switched on.
    Probe* ProbeOn(const char* object) { return world().Find(object)->GetComponent<Probe>(); }
    std::unique_ptr<TestWorld> tw;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, LoadCreatesAndEnablesInOrderAndStartsBeforeTheFirstFrame) {
    ASSERT_TRUE(world().LoadScene("Level"));
    // Each component is created and enabled before the next one is created. Nothing from b
    // appears, and no Start line either, as those wait for the first Step.
    EXPECT_EQ(Journal(), (Lines{"a1:Create", "a1:Enabled", "a2:Create", "a2:Enabled"}));
    Journal().clear();
    world().Step();
    EXPECT_EQ(Journal(), (Lines{"a1:Start", "a2:Start"}));
    EXPECT_EQ(ProbeOn("A")->frames, 1);

    // An inactive object's components wait for its first activation.
    SceneObject* b = nullptr;
    // Find would not return an inactive object, so B is looked up in the scene's own list.
    for (auto& o : world().ActiveScene()->Objects())
        if (o->Name() == "B") b = o.get();
    ASSERT_NE(b, nullptr);
    Journal().clear();
    b->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"b:Create", "b:Enabled"}));
    world().Step();
    EXPECT_EQ(Journal(), (Lines{"b:Create", "b:Enabled", "b:Start"}));
}

TEST_F(LifecycleTest, EnableDisableAndDeactivation) {
    world().LoadScene("Level");
    world().Step();
    Probe* a1 = ProbeOn("A");
    Journal().clear();
    a1->SetEnabled(false);
    a1->SetEnabled(false);  // no second call
    world().Step();
    // The one frame counted is from the Step before the probe was disabled.
    EXPECT_EQ(a1->frames, 1);
    a1->SetEnabled(true);
    world().Find("A")->SetActive(false);
    // Switching the object off disables both of its enabled probes, in component order. The
    // doubled SetEnabled(false) left a single "a1:Disabled" at the front.
    EXPECT_EQ(Journal(), (Lines{"a1:Disabled", "a1:Enabled", "a1:Disabled", "a2:Disabled"}));
    world().Step();
    EXPECT_EQ(a1->frames, 1);
    EXPECT_EQ(world().Find("A"), nullptr);  // searches skip inactive objects
    EXPECT_NE(world().FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, DestroyIsDeferredButHandlesReadEmptyAtOnce) {
    world().LoadScene("Level");
    world().Step();
    SceneObject* a = world().Find("A");
    Ref<SceneObject> handle(a);
    Ref<Probe> probe(a->GetComponent<Probe>());
    Journal().clear();
    world().Destroy(*a);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probe);
    EXPECT_EQ(world().Find("A"), nullptr);
    // The search includes inactive objects, and A's probes still await their handlers, yet it
    // passes over them and answers with B's probe.
    EXPECT_EQ(world().FindObjectOfType<Probe>(true)->label, "b");
    EXPECT_TRUE(Journal().empty());
    world().Step();
    // Handlers run component by component: a1 is disabled and destroyed before a2 is touched.
    EXPECT_EQ(Journal(), (Lines{"a1:Disabled", "a1:Destroyed", "a2:Disabled", "a2:Destroyed"}));
    EXPECT_EQ(world().ActiveScene()->Objects().size(), 1u);
}

// Slots are handed out again once their object is freed; a handle to the old
// object must not come back to life as the newcomer.
TEST_F(LifecycleTest, AStaleHandleStaysEmptyAfterItsSlotIsReused) {
    world().LoadScene("Level");
    world().Step();
    SceneObject* a = world().Find("A");
    Ref<SceneObject> staleObject(a);
    Ref<Probe> staleProbe(a->GetComponent<Probe>());
    // The slot numbers must be read now, because after the destruction the handles no longer lead
    // to the objects.
    const std::uint32_t objectSlot = a->Slot(), probeSlot = staleProbe->Slot();
    world().Destroy(*a);
    world().Step();  // freed now, its slots open for new objects

    Object* inObjectSlot = nullptr;
    Object* inProbeSlot = nullptr;
    // Creates objects until both old slots are taken again, at most 64 times so that the test ends
    // even if one is not reused. The pointers are Object* and each new object is checked along
    // with all its components, since a slot freed by a probe may go to a scene object or to
    // another kind of component.
    for (int i = 0; i < 64 && !(inObjectSlot && inProbeSlot); ++i) {
        SceneObject& o = world().CreateObject("Newcomer");
        o.AddComponent<Probe>();
        std::vector<Object*> made{&o};
        for (const auto& c : o.Components())
            made.push_back(c.get());
        for (Object* m : made) {
            if (m->Slot() == objectSlot) inObjectSlot = m;
            if (m->Slot() == probeSlot) inProbeSlot = m;
        }
    }
    ASSERT_NE(inObjectSlot, nullptr) << "slot " << objectSlot << " was never reused";
    ASSERT_NE(inProbeSlot, nullptr) << "slot " << probeSlot << " was never reused";
    ASSERT_TRUE(inObjectSlot->IsLive());
    ASSERT_TRUE(inProbeSlot->IsLive());

    EXPECT_FALSE(staleObject);
    EXPECT_FALSE(staleObject.IsLive());
    EXPECT_EQ(staleObject.Get(), nullptr);
    EXPECT_FALSE(staleProbe);
    EXPECT_FALSE(staleProbe.IsLive());
    EXPECT_EQ(staleProbe.Get(), nullptr);
    // Widened or copied, a stale handle stays empty too.
    EXPECT_FALSE(Ref<Object>(staleObject));
    EXPECT_FALSE(Ref<Component>(staleProbe));
    // A fresh handle to the newcomer is live, and not equal to the stale one.
    Ref<Object> fresh(inObjectSlot);
    EXPECT_TRUE(fresh);
    // Both refer to the same slot here, so equality has to rest on more than the slot number.
    EXPECT_FALSE(Ref<Object>(staleObject) == fresh);
}

TEST_F(LifecycleTest, DestroyImmediateRunsHandlersAtOnce) {
    world().LoadScene("Level");
    SceneObject* a = world().Find("A");
    std::vector<Probe*> probes;
    a->GetComponents(probes);
    Journal().clear();
    world().DestroyImmediate(*probes[1]);
    // Both lines are there without a Step, and a1 is not disturbed by the loss of its neighbour.
    EXPECT_EQ(Journal(), (Lines{"a2:Disabled", "a2:Destroyed"}));
    EXPECT_EQ(a->GetComponent<Probe>(), probes[0]);
    world().Step();
    EXPECT_EQ(a->Components().size(), 2u);  // the transform and a1
    // A component never created (inactive object) still announces its
    // destruction, and sees no other handler.
    Journal().clear();
    Probe* never = nullptr;
    for (auto& o : world().ActiveScene()->Objects())
        if (o->Name() == "B") never = o->GetComponent<Probe>();
    ASSERT_NE(never, nullptr);
    world().DestroyImmediate(*never);
    world().Step();
    // B was never activated, so its probe had neither Create nor Enabled, and no Disabled line
    // comes before the Destroyed one.
    EXPECT_EQ(Journal(), (Lines{"b:Destroyed"}));
}

TEST_F(LifecycleTest, ScenesLoadByNameAndIndexAndSurvivorsStay) {
    ASSERT_TRUE(world().LoadScene("Level"));
    SceneObject& keeper = world().CreateObject("Keeper");
    keeper.AddComponent<Probe>()->label = "keeper";
    world().KeepOnLoad(keeper);
    Ref<SceneObject> kept(&keeper), a(world().Find("A"));
    ASSERT_TRUE(world().LoadScene(0));
    EXPECT_EQ(world().ActiveSceneName(), "MainMenu");
    EXPECT_EQ(world().ActiveScene()->BuildIndex(), 0);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(a);
    EXPECT_NE(world().Find("Menu"), nullptr);
    // The address is the same as before the load: the kept object itself crosses over, not a copy.
    EXPECT_EQ(world().Find("Keeper"), &keeper);
    // Unknown names are refused with a log line and nothing changes.
    EXPECT_FALSE(world().LoadScene("Nowhere"));
    EXPECT_FALSE(world().LoadScene(7));
    EXPECT_EQ(world().ActiveSceneName(), "MainMenu");
    EXPECT_TRUE(tw->log().Contains("'Nowhere' is not in the build list"));
}

TEST_F(LifecycleTest, BackgroundLoadWaitsForTheActivationGate) {
    world().LoadScene("MainMenu");
    auto op = world().LoadSceneInBackground("Level");
    // The gate has to be closed before the first Step, or the new scene could become active during
    // the three frames below.
    op->allowActivation = false;
    EXPECT_FALSE(op->isDone);
    world().StepFrames(3);
    // Progress stops at 0.9 while the gate is closed; the rest stands for the activation itself.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(world().ActiveSceneName(), "MainMenu");
    op->allowActivation = true;
    // One Step after the gate opens is enough to switch scenes and mark the operation done.
    world().Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(world().ActiveSceneName(), "Level");
}

TEST_F(LifecycleTest, ASceneSwitchRequestedDuringAFrameHappensAtItsEnd) {
    world().LoadScene("MainMenu");
    Ref<SceneObject> menu(world().Find("Menu"));
    auto& holder = world().CreateObject("Switcher");
    world().KeepOnLoad(holder);  // so the test can read it after the switch
    auto* switcher = holder.AddComponent<Switcher>();
    switcher->scene = "Level";
    world().Step();
    // Right after the request the old scene is still the active one. By the end of the same Step
    // the switch is complete, which is why the menu handle below reads empty.
    EXPECT_EQ(switcher->sceneAfterRequest, "MainMenu");
    EXPECT_FALSE(menu);
    EXPECT_EQ(world().ActiveSceneName(), "Level");
}

}  // namespace
}  // namespace fps::test
