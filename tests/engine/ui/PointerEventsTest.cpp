// Pointer events: which element takes a finger, and what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventTrigger.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// Writes what it is told into a shared journal.
class PointerProbe : public Component, public PointerHandler {
    FPS_TYPE(PointerProbe, Component)

public:
    // Borrowed from the fixture and shared by its probes, so entries from different elements stand
    // in the order they were delivered. Null leaves only this probe's own list filled.
    std::vector<std::string>* journal = nullptr;
    // Keeps the full data of this probe's own events, for checks on values the journal text leaves
    // out, such as delta and pressPosition.
    std::vector<PointerEventData> events;
    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnDrag(const PointerEventData& d) override { Note("drag", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }

private:
    // A journal entry is object name, event and pointer id, so finger 1 pressing "Front" becomes
    // "Front down 1". Tests compare these strings exactly.
    void Note(const char* what, const PointerEventData& d) {
        events.push_back(d);
        if (journal) journal->push_back(Name() + " " + what + " " + std::to_string(d.pointerId));
    }
};
void PointerProbe::Reflect(TypeBuilder<PointerProbe>&) {}

namespace {

class PointerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        // The canvas object is the parent of elements created without an explicit one.
        canvas = &world().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        world().System<PointerEvents>();
    }
    World& world() { return tw.world(); }
    ScriptedInput& script() { return world().System<Input>().Scripted(); }
    // Makes a probe that covers exactly the given rect in screen pixels: {100, 100, 100, 100}
    // spans 100 to 200 on both axes. Elements created later under the same canvas lie above
    // earlier ones, so the order of calls in a test matters.
    PointerProbe* Element(const char* name, UiRect rect, SceneObject* parent = nullptr) {
        SceneObject& o =
            world().CreateObject(name, parent ? &parent->GetTransform() : &canvas->GetTransform());
        auto* r = o.AddComponent<RectTransform>();
        r->SetSize({rect.width, rect.height});
        // With the pivot in the corner, the position set next is the rect's lower left. The
        // default pivot is the centre, which would shift the rect by half its size.
        r->SetPivot({0, 0});
        r->SetPosition({rect.x, rect.y, 0});
        auto* p = o.AddComponent<PointerProbe>();
        p->journal = &journal;
        return p;
    }
    TestWorld tw;
    SceneObject* canvas = nullptr;
    std::vector<std::string> journal;
};

TEST_F(PointerEventsTest, TheTopmostElementTakesTheFingerAndKeepsIt) {
    Element("Back", {0, 0, 400, 400});
    PointerProbe* front = Element("Front", {100, 100, 100, 100});
    // (150, 150) lies inside both elements, so only their order decides who gets the press.
    script().FingerDown(1, {150, 150});
    world().Step();
    script().DragFinger(1, {500, 500});  // far outside: still the pressed element's
    world().Step();
    script().LiftFinger(1);
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Front down 1", "Front drag 1", "Front up 1"}));
    ASSERT_EQ(front->events.size(), 3u);
    // The drag went from 150 to 500 on each axis, hence 350.
    EXPECT_EQ(front->events[1].delta, (Vector2{350, 350}));
    // The release still carries the place of the press, although the finger was lifted at (500,
    // 500).
    EXPECT_EQ(front->events[2].pressPosition, (Vector2{150, 150}));

    // Beside the front element the back one takes it; outside both nothing does.
    journal.clear();
    // (50, 50) is inside the back element's 0 to 400 but short of the front one's 100, while (900,
    // 900) is beyond both.
    script().FingerDown(2, {50, 50});
    script().FingerDown(3, {900, 900});
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Back down 2"}));
}

TEST_F(PointerEventsTest, TwoFingersOnTwoElementsAreTrackedApart) {
    Element("Left", {0, 0, 100, 100});
    Element("Right", {200, 0, 100, 100});
    script().FingerDown(4, {50, 50});
    script().FingerDown(9, {250, 50});
    world().Step();
    // One finger lifts while the other moves in the same step, so mixed-up tracking would send an
    // event to the wrong element or with the wrong id.
    script().LiftFinger(4);
    script().DragFinger(9, {260, 50});
    world().Step();
    // The comparison fixes the order too: finger 4's release comes before finger 9's drag.
    EXPECT_EQ(journal, (std::vector<std::string>{"Left down 4", "Right down 9", "Left up 4",
                                                 "Right drag 9"}));
}

// All three elements cover the same square, so the outcome rests on canvas order, creation order
// and enabled state alone.
TEST_F(PointerEventsTest, SortingOrderDisabledElementsAndHiddenCanvases) {
    SceneObject& overlay = world().CreateObject("Overlay");
    overlay.AddComponent<Canvas>()->SetSortingOrder(5);
    Element("Low", {0, 0, 100, 100});
    PointerProbe* high = Element("High", {0, 0, 100, 100}, &overlay);
    // Created later under the first canvas, but that canvas sorts lower.
    Element("LowLater", {0, 0, 100, 100});
    script().FingerDown(1, {10, 10});
    script().LiftFinger(1);  // a tap: the press shows, the release follows a frame later
    // The press and the release need a step each, because both were scripted before the first one.
    world().Step();
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"High down 1", "High up 1"}));

    // A disabled handler does not take pointers: the next one down does.
    journal.clear();
    // With "High" out, "Low" and "LowLater" both remain under the point, and the later one wins.
    high->SetEnabled(false);
    script().FingerDown(2, {10, 10});
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"LowLater down 2"}));

    // A disabled canvas hides its controls from pointers (finger 2 is let go).
    high->SetEnabled(true);
    overlay.GetComponent<Canvas>()->SetEnabled(false);
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    world().Step();
    EXPECT_EQ(journal.back(), "LowLater up 2");
    journal.clear();
    script().FingerDown(3, {10, 10});
    world().Step();
    EXPECT_TRUE(journal.empty());
}

// Deactivating the element drops the finger with no "up", unlike switching off its canvas, which
// does send one.
TEST_F(PointerEventsTest, AnElementHiddenWhilePressedLosesTheFingerSilently) {
    PointerProbe* p = Element("Stick", {0, 0, 100, 100});
    script().FingerDown(1, {10, 10});
    world().Step();
    p->Owner().SetActive(false);
    // The drag and the lift both arrive while the element is inactive, and neither may be
    // delivered once it is active again.
    script().DragFinger(1, {20, 20});
    script().LiftFinger(1);
    world().Step();
    p->Owner().SetActive(true);
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Stick down 1"}));
    // The finger is forgotten as well as silenced, otherwise the system would still tie id 1 to
    // this element.
    EXPECT_EQ(world().System<PointerEvents>().PressedElement(1), nullptr);
    // The next press starts afresh.
    script().FingerDown(1, {10, 10});
    world().Step();
    EXPECT_EQ(journal.back(), "Stick down 1");
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PointerEventsTest, ACanvasSwitchedOffWhilePressedReleasesTheFinger) {
    Element("Stick", {0, 0, 100, 100});
    script().FingerDown(1, {10, 10});
    world().Step();
    // The element itself stays active, so it can still be told of the release that the canvas
    // change causes.
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    world().Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Stick down 1", "Stick up 1"}));
    script().LiftFinger(1);
    world().StepFrames(2);
    EXPECT_EQ(journal.size(), 2u) << "the real lift is not a second release";
}

TEST_F(PointerEventsTest, ScreenToLocalUndoesPivotRotationAndScale) {
    SceneObject& o = world().CreateObject("Dial", &canvas->GetTransform());
    auto* r = o.AddComponent<RectTransform>();
    r->SetSize({100, 50});
    r->SetPosition({200, 100, 0});
    Vector2 local;
    // Local points are measured from the pivot, here the centre at (200, 100): 210 - 200 = 10 and
    // 95 - 100 = -5.
    ASSERT_TRUE(ScreenPointToLocalPoint(*r, {210, 95}, local));
    EXPECT_NEAR(local.x, 10, 1e-4f);
    EXPECT_NEAR(local.y, -5, 1e-4f);
    r->SetRotationAngle(90);
    // The point is 10 px straight above the pivot, which is the direction of the element's right
    // axis after the turn.
    ASSERT_TRUE(ScreenPointToLocalPoint(*r, {200, 110}, local));
    EXPECT_NEAR(local.x, 10, 1e-4f) << "a quarter turn maps screen up to local right";
    EXPECT_NEAR(local.y, 0, 1e-4f);
    r->SetRotationAngle(0);
    o.GetTransform().SetLocalScale({2, 2, 1});
    // 20 px to the right of the pivot at scale 2 is 10 local units.
    ASSERT_TRUE(ScreenPointToLocalPoint(*r, {220, 100}, local));
    EXPECT_NEAR(local.x, 10, 1e-4f);
    // A zero scale flattens the element to a point, so no local point can be worked out and the
    // call reports false.
    o.GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(ScreenPointToLocalPoint(*r, {220, 100}, local));
}

TEST_F(PointerEventsTest, MouseAsTouchPressesElementsAndTriggersRaiseTheirCalls) {
    world().System<Input>().SetMouseAsTouch(true);
    SceneObject& b = world().CreateObject("Fire", &canvas->GetTransform());
    auto* r = b.AddComponent<RectTransform>();
    r->SetSize({80, 80});
    r->SetPosition({500, 100, 0});
    auto* trigger = b.AddComponent<PointerEventTrigger>();
    int downs = 0, ups = 0;
    trigger->onPointerDown.AddListener([&] { ++downs; });
    trigger->onPointerUp.AddListener([&] { ++ups; });
    // The button is 80 px square around (500, 100), so it covers 460 to 540 by 60 to 140 and holds
    // this point.
    script().SetMousePosition({510, 90});
    script().PressKey(KeyCode::Mouse0);
    world().Step();
    EXPECT_EQ(downs, 1);
    // A held button is still a press; the release is raised only after the key goes up.
    EXPECT_EQ(ups, 0);
    script().ReleaseKey(KeyCode::Mouse0);
    world().Step();
    EXPECT_EQ(ups, 1);
}

}  // namespace
}  // namespace fps::test
