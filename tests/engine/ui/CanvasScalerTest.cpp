// The match rule, and canvases fitting their top-level elements to the screen.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// One screen size under one match rule, with the canvas size it should give.
struct RuleCase {
    const char* name;
    ScreenMatchMode mode;
    // Weighs width (0) against height (1). The Expand and Shrink cases leave it at 0.
    float match;
    Vector2 pixels;
    Vector2 canvas;  // the screen in canvas units, for a 1920 x 1080 reference
};
// gtest finds this by its name and signature and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasScaleRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CanvasScaleRuleTest, MeasuresTheScreenInCanvasUnits) {
    const RuleCase& c = GetParam();
    CanvasScaleRule rule;
    rule.screenMatchMode = c.mode;
    rule.matchWidthOrHeight = c.match;
    const Vector2 size = rule.CanvasSize(c.pixels);
    // The tolerance is this wide because the MatchHalf values are rounded to one decimal.
    EXPECT_NEAR(size.x, c.canvas.x, 0.05f);
    EXPECT_NEAR(size.y, c.canvas.y, 0.05f);
}

// An 800 x 600 screen has the scales 800 / 1920 = 0.4167 and 600 / 1080 = 0.5556. Expand takes the
// smaller, so the canvas is 600 / 0.4167 = 1440 high and no side falls below the reference. Shrink
// takes the larger, so it is 800 / 0.5556 = 1440 wide and no side exceeds it. The empty screen
// must give zeros, not the result of dividing by a zero scale.
INSTANTIATE_TEST_SUITE_P(
    Rules, CanvasScaleRuleTest,
    ::testing::Values(
        RuleCase{"ExpandWide", ScreenMatchMode::Expand, 0, {1280, 720}, {1920, 1080}},
        RuleCase{"ExpandFourByThree", ScreenMatchMode::Expand, 0, {800, 600}, {1920, 1440}},
        RuleCase{"ExpandUltraWide", ScreenMatchMode::Expand, 0, {2560, 1080}, {2560, 1080}},
        RuleCase{"ShrinkFourByThree", ScreenMatchMode::Shrink, 0, {800, 600}, {1440, 1080}},
        RuleCase{"MatchWidth", ScreenMatchMode::MatchWidthOrHeight, 0, {800, 600}, {1920, 1440}},
        RuleCase{"MatchHeight", ScreenMatchMode::MatchWidthOrHeight, 1, {800, 600}, {1440, 1080}},
        // Half way on a log scale: the geometric mean of 0.4167 and 0.5556.
        RuleCase{
            "MatchHalf", ScreenMatchMode::MatchWidthOrHeight, 0.5f, {800, 600}, {1662.8f, 1247.1f}},
        RuleCase{"EmptyScreen", ScreenMatchMode::Expand, 0, {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A canvas made for 1920 x 1080 with an element pinned to each corner, one
// in the middle (centred anchors), one stretched over the screen and one
// under a plain grouping object, fitted to a 4:3 screen of 1920 x 1440.
class CanvasFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        Screen::SetSize(1920, 1080);
        SceneObject& hud = world().CreateObject("Hud");
        canvas = hud.AddComponent<Canvas>();
        // 80 units from both the right and the top edge, the distances a fit has to keep.
        topRight = Element("TopRight", hud.GetTransform(), {1840, 1000}, {90, 90}, {1, 1}, {1, 1});
        bottomLeft =
            Element("BottomLeft", hud.GetTransform(), {240, 240}, {260, 260}, {0, 0}, {0, 0});
        middle =
            Element("Middle", hud.GetTransform(), {960, 540}, {30, 30}, {0.5f, 0.5f}, {0.5f, 0.5f});
        stretched = Element("Back", hud.GetTransform(), {960, 540}, {1920, 1080}, {0, 0}, {1, 1});
        // Has no RectTransform, so the element below it is still fitted against the canvas,
        // although it is not a direct child.
        SceneObject& group = world().CreateObject("Group", &hud.GetTransform());
        grouped = Element("Ammo", group.GetTransform(), {1700, 90}, {120, 60}, {1, 0}, {1, 0});
        // Sits 20 above its parent's centre and should keep that offset when the parent moves.
        nested = Element("Child", middle->GetTransform(), {960, 560}, {10, 10}, {0.5f, 0.5f},
                         {0.5f, 0.5f});
    }
    // Restores the process-wide screen size that a test may have changed.
    void TearDown() override { Screen::SetSize(1920, 1080); }
    World& world() { return tw.world(); }
    RectTransform* Element(const char* name, Transform& parent, Vector2 at, Vector2 size,
                           Vector2 anchorMin, Vector2 anchorMax) {
        RectTransform* r = world().CreateObject(name, &parent).AddComponent<RectTransform>();
        r->SetSize(size);
        r->SetPosition({at.x, at.y, 0});
        // Anchors come last, when size and place are final: the distances to be kept are those of
        // the finished rectangle.
        r->SetAnchors(anchorMin, anchorMax);
        return r;
    }
    // Compares place and size, and adds the element's name because one test checks several of
    // them.
    static void ExpectAt(const RectTransform* r, Vector2 at, Vector2 size) {
        EXPECT_NEAR(r->Position().x, at.x, 0.01f) << r->Owner().Name();
        EXPECT_NEAR(r->Position().y, at.y, 0.01f) << r->Owner().Name();
        EXPECT_NEAR(r->Width(), size.x, 0.01f) << r->Owner().Name();
        EXPECT_NEAR(r->Height(), size.y, 0.01f) << r->Owner().Name();
    }

    TestWorld tw;
    Canvas* canvas = nullptr;
    RectTransform *topRight = nullptr, *bottomLeft = nullptr, *middle = nullptr,
                  *stretched = nullptr, *grouped = nullptr, *nested = nullptr;
};

TEST_F(CanvasFitTest, TopLevelElementsKeepTheirPlaceByTheirAnchors) {
    // The canvas grows by 360 in height only. The top right element goes up by all of it, 1000 +
    // 360 = 1360, the middle one by half, 540 + 180 = 720, and those anchored at the bottom stay.
    canvas->FitToScreen({1920, 1440}, {1920, 1080});
    ExpectAt(topRight, {1840, 1360}, {90, 90});
    ExpectAt(bottomLeft, {240, 240}, {260, 260});
    ExpectAt(middle, {960, 720}, {30, 30});
    ExpectAt(stretched, {960, 720}, {1920, 1440});
    ExpectAt(grouped, {1700, 90}, {120, 60});
    // Inside an element, centred anchors leave a child where its parent takes it.
    ExpectAt(nested, {960, 740}, {10, 10});

    // Fitting again goes from the last fit, not from the reference.
    canvas->FitToScreen({2560, 1080}, {1920, 1080});
    // From the last fit the width grows by 640 and the height shrinks by 360: 1840 + 640 = 2480
    // and 1360 - 360 = 1000.
    ExpectAt(topRight, {2480, 1000}, {90, 90});
    ExpectAt(middle, {1280, 540}, {30, 30});
    ExpectAt(stretched, {1280, 540}, {2560, 1080});
    ExpectAt(grouped, {2340, 90}, {120, 60});
    // Fitting to the size it already has must change nothing, or elements would drift when the fit
    // is repeated every frame.
    canvas->FitToScreen({2560, 1080}, {1920, 1080});
    ExpectAt(topRight, {2480, 1000}, {90, 90});
}

TEST_F(CanvasFitTest, TheScalerFitsEveryScreenCanvasEachFrameButNotWorldSpaceOnes) {
    SceneObject& panel = world().CreateObject("Panel");
    panel.AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::WorldSpace);
    // Anchored to the top right corner on purpose: if this canvas were fitted by mistake, the
    // label would move.
    RectTransform* label = Element("Label", panel.GetTransform(), {0, 0}, {2, 1}, {1, 1}, {1, 1});
    // No test code calls FitToScreen from here on; the system does the fitting during Step.
    world().System<CanvasScaler>();
    // An inactive canvas is expected to be fitted as well, so it is already in place when it is
    // shown again.
    canvas->Owner().SetActive(false);
    Screen::SetSize(1920, 1440);
    world().Step();
    ExpectAt(topRight, {1840, 1360}, {90, 90});
    ExpectAt(label, {0, 0}, {2, 1});
    // Going back to the reference size has to undo the move.
    Screen::SetSize(1920, 1080);
    world().Step();
    ExpectAt(topRight, {1840, 1000}, {90, 90});
}

// Guards the layouts made for the reference size: the first fit must not shift them.
TEST_F(CanvasFitTest, AtTheReferenceSizeNothingMoves) {
    world().System<CanvasScaler>();
    world().Step();
    ExpectAt(topRight, {1840, 1000}, {90, 90});
    ExpectAt(middle, {960, 540}, {30, 30});
    ExpectAt(stretched, {960, 540}, {1920, 1080});
}

}  // namespace
}  // namespace fps::test
