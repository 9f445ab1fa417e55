// Anchored elements follow their parent's rectangle when it changes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// A 100 x 50 panel with its pivot at (300, 200) under a screen-space canvas.
class AnchorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        SceneObject& hud = world().CreateObject("Hud");
        hud.AddComponent<Canvas>();
        panel = Element("Panel", {100, 50}, hud.GetTransform());
        panel->SetPosition({300, 200, 0});
    }
    World& world() { return tw.world(); }
    RectTransform* Element(const char* name, Vector2 size, Transform& parent) {
        RectTransform* r = world().CreateObject(name, &parent).AddComponent<RectTransform>();
        r->SetSize(size);
        return r;
    }
    // A child placed by its world rectangle.
    RectTransform* Child(Vector2 anchorMin, Vector2 anchorMax, UiRect rect,
                         Vector2 pivot = {0.5f, 0.5f}) {
        RectTransform* r = Element("Child", {rect.width, rect.height}, panel->GetTransform());
        r->SetPivot(pivot);
        r->SetPosition({rect.x + pivot.x * rect.width, rect.y + pivot.y * rect.height, 0});
        r->SetAnchors(anchorMin, anchorMax);
        return r;
    }
    TestWorld tw;
    RectTransform* panel = nullptr;
};

struct FollowCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot;
    UiRect before;  // the panel spans 250..350 x 175..225
    UiRect after;   // once the panel is 160 x 80: 220..380 x 160..240
};
void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class AnchorFollowTest : public AnchorTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(AnchorFollowTest, KeepsTheEdgesDistancesToTheAnchors) {
    const FollowCase& c = GetParam();
    RectTransform* child = Child(c.anchorMin, c.anchorMax, c.before, c.pivot);
    EXPECT_EQ(child->WorldRect(), c.before);  // setting anchors moves nothing
    panel->SetSize({160, 80});
    const UiRect r = child->WorldRect();
    EXPECT_NEAR(r.x, c.after.x, 1e-3f);
    EXPECT_NEAR(r.y, c.after.y, 1e-3f);
    EXPECT_NEAR(r.width, c.after.width, 1e-3f);
    EXPECT_NEAR(r.height, c.after.height, 1e-3f);
    // Back to the first size: back to the first place.
    panel->SetSize({100, 50});
    EXPECT_NEAR(child->WorldRect().x, c.before.x, 1e-3f);
    EXPECT_NEAR(child->WorldRect().width, c.before.width, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorFollowTest,
    ::testing::Values(
        // The default stays put, as elements always did.
        FollowCase{"Centre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {280, 190, 10, 4},
                   {280, 190, 10, 4}},
        // Pinned 5 px inside the right edge, whatever the child's pivot.
        FollowCase{
            "RightEdge", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {335, 198, 10, 4}, {365, 198, 10, 4}},
        FollowCase{"RightEdgeOuterPivot",
                   {1, 0.5f},
                   {1, 0.5f},
                   {1, 0.5f},
                   {335, 198, 10, 4},
                   {365, 198, 10, 4}},
        FollowCase{
            "TopLeftCorner", {0, 1}, {0, 1}, {0.5f, 0.5f}, {240, 226, 5, 5}, {210, 241, 5, 5}},
        // Stretched across with 10 px margins; the height stays.
        FollowCase{"StretchAcross",
                   {0, 0.5f},
                   {1, 0.5f},
                   {0.5f, 0.5f},
                   {260, 195, 80, 10},
                   {230, 195, 140, 10}},
        FollowCase{"StretchAcrossLeftPivot",
                   {0, 0.5f},
                   {1, 0.5f},
                   {0, 0},
                   {260, 195, 80, 10},
                   {230, 195, 140, 10}},
        FollowCase{"FillWithMargins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {252, 177, 96, 46},
                   {222, 162, 156, 76}},
        // Anchored to the span 0.25..0.75 of the panel's width.
        FollowCase{"MiddleHalf",
                   {0.25f, 0},
                   {0.75f, 1},
                   {0.5f, 0.5f},
                   {275, 175, 50, 50},
                   {260, 160, 80, 80}}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

TEST_F(AnchorTest, APivotChangeOfTheParentCarriesAnchoredChildrenWithItsRectangle) {
    RectTransform* pinned = Child({1, 1}, {1, 1}, {340, 215, 10, 10});
    RectTransform* free = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {295, 195, 10, 10});
    panel->SetPivot({0, 0});  // the panel now spans 300..400 x 200..250
    EXPECT_EQ(pinned->WorldRect(), (UiRect{390, 240, 10, 10}));
    EXPECT_EQ(free->WorldRect(), (UiRect{295, 195, 10, 10}));
}

TEST_F(AnchorTest, AStretchedChildSqueezedToNothingRegainsItsSizeAndCarriesItsOwnChildren) {
    RectTransform* bar = Child({0, 0}, {1, 1}, {260, 185, 80, 30});  // 10 px margins
    RectTransform* tip = Element("Tip", {4, 4}, bar->GetTransform());
    tip->SetLocalPosition({38, 0, 0});
    tip->SetAnchors({1, 0.5f}, {1, 0.5f});
    panel->SetSize({10, 50});  // 20 px of margins in 10 px: the bar is 0 wide
    EXPECT_EQ(bar->Width(), 0);
    panel->SetSize({200, 100});
    EXPECT_NEAR(bar->Width(), 180, 1e-3f);
    EXPECT_NEAR(bar->Height(), 80, 1e-3f);
    // The tip stayed 2 px inside the bar's right edge all along.
    EXPECT_NEAR(tip->WorldRect().XMax(), bar->WorldRect().XMax(), 1e-3f);
    EXPECT_NEAR(tip->Position().x, 388, 1e-3f);
    // A size set by code is the size, wherever the anchors would put it.
    bar->SetSize({30, 30});
    panel->SetSize({100, 50});
    EXPECT_NEAR(bar->Width(), 0, 1e-3f);
    panel->SetSize({200, 100});
    EXPECT_NEAR(bar->Width(), 30, 1e-3f);
}

// An animated rectangle (a crosshair widening on each shot) resizes every
// frame: carrying its children along allocates nothing.
TEST_F(AnchorTest, FollowingAResizeAllocatesNothing) {
    RectTransform* look = Child({0, 0}, {1, 1}, {250, 175, 100, 50});
    for (Vector2 a : {Vector2{0, 0.5f}, Vector2{1, 0.5f}, Vector2{0.5f, 0}, Vector2{0.5f, 1}})
        Element("Arm", {8, 2}, look->GetTransform())->SetAnchors(a, a);
    const AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        panel->SetSize({100.0f + static_cast<float>(i % 10), 50});
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(look->Width(), 109);
}

TEST_F(AnchorTest, AnchorsAreClampedIntoTheParentAndOrdered) {
    RectTransform* r = Child({0, 0}, {0, 0}, {250, 175, 10, 10});
    r->SetAnchors({-1, 0.5f}, {2, 0.25f});
    EXPECT_EQ(r->AnchorMin(), (Vector2{0, 0.5f}));
    EXPECT_EQ(r->AnchorMax(), (Vector2{1, 0.5f}));
}

TEST(AnchorContentTest, AnchorsLoadFromContentAndTemplateCopiesKeepThem) {
    RegisterUiTypes();
    auto tw = TestWorld::WithTempContent();
    tw->WriteContent("templates/Badge.json", R"({"name": "Badge",
        "components": [{"type": "RectTransform", "fields": {"size": [40, 40]}}],
        "children": [{"name": "Dot", "position": [20, 20, 0], "components": [
            {"type": "RectTransform",
             "fields": {"size": [4, 4], "anchorMin": [1, 1], "anchorMax": [1, 1]}}]}]})");
    SceneObject* root = tw->world().Templates().Get("Badge");
    ASSERT_NE(root, nullptr);
    SceneObject& copy = tw->world().Instantiate(*root);
    RectTransform* badge = copy.GetComponent<RectTransform>();
    RectTransform* dot = copy.Find("Dot")->GetComponent<RectTransform>();
    EXPECT_EQ(dot->AnchorMin(), (Vector2{1, 1}));
    badge->SetSize({60, 80});
    EXPECT_EQ(dot->LocalPosition(), (Vector3{30, 40, 0}));
    EXPECT_EQ(root->Find("Dot")->GetComponent<RectTransform>()->LocalPosition(),
              (Vector3{20, 20, 0}));
}

}  // namespace
}  // namespace fps::test
