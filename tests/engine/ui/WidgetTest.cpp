/*
 * Exercises the UI components on live objects: rectangles and their pivots, canvases, vertical
 * layout, images, buttons, toggles, and the loading of widgets from JSON. The fixture registers
 * the UI types and then makes a world with a temporary content folder, into which some tests write
 * the scenes they load. Layout is driven in two ways, by calling Layout directly and by stepping
 * the world, which runs the same pass after the frame. Coordinates have y pointing up, so rows
 * stack towards smaller y.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        tw = TestWorld::WithTempContent();
    }
    World& world() { return tw->world(); }
    // Makes an object with a sized RectTransform. Without a parent it becomes a root object.
    RectTransform* Element(const char* name, Vector2 size, Transform* parent = nullptr) {
        SceneObject& o = world().CreateObject(name, parent);
        RectTransform* r = o.AddComponent<RectTransform>();
        r->SetSize(size);
        return r;
    }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(UiTest, RectTransformReadsItsPoseFromTheTransform) {
    RectTransform* r = Element("Box", {40, 20});
    r->SetPivot({0, 0});
    r->SetPosition({100, 50, 0});
    EXPECT_EQ(r->WorldRect(), (UiRect{100, 50, 40, 20}));
    r->SetPivot({0.5f, 1});
    // The position stays at (100, 50) and the rectangle shifts around it: x = 100 - 0.5 * 40 = 80
    // and y = 50 - 1 * 20 = 30.
    EXPECT_EQ(r->WorldRect(), (UiRect{80, 30, 40, 20}));
    EXPECT_EQ(r->GetTransform().Position(), (Vector3{100, 50, 0}));

    // Angles read back as set, in (-180, 180]; positive is counter-clockwise.
    for (float a : {0.0f, 45.0f, 90.0f, -90.0f, 179.0f, -135.0f}) {
        r->SetRotationAngle(a);
        // The negative angles matter here: read back in a 0 to 360 range, -135 would come out as
        // 225.
        EXPECT_NEAR(r->RotationAngle(), a, 1e-3f) << a;
    }
    r->SetRotationAngle(90);
    Vector3 right = r->GetTransform().Right();
    EXPECT_NEAR(right.y, 1, 1e-5f);  // the element's right axis now points up the screen
    // A negative side becomes 0 on its own; the other side is kept.
    r->SetSize({-5, 3});
    EXPECT_EQ(r->Size(), (Vector2{0, 3}));
}

TEST_F(UiTest, ScreenSpaceCanvasSitsAtTheOriginSoChildrenAreInPixels) {
    SceneObject& root = world().CreateObject("Hud");
    // Moved and turned before the canvas is added, to show that adding it resets the pose.
    root.GetTransform().SetPosition({5, 6, 7});
    root.GetTransform().SetEulerAngles({0, 30, 0});
    Canvas* canvas = root.AddComponent<Canvas>();
    EXPECT_EQ(root.GetTransform().Position(), Vector3::Zero());
    RectTransform* child = Element("Icon", {10, 10}, &root.GetTransform());
    child->SetLocalPosition({320, 240, 0});
    // World and local position agree only if the rotation was cleared too: with 30 degrees left, x
    // would be about 277.
    EXPECT_EQ(child->Position(), (Vector3{320, 240, 0}));

    // A world-space canvas keeps its place in the level.
    canvas->SetRenderMode(CanvasRenderMode::WorldSpace);
    // Set after the change of mode, since in screen space the canvas is held at the origin.
    root.GetTransform().SetPosition({5, 6, 7});
    EXPECT_FALSE(canvas->IsScreenSpace());
    EXPECT_EQ(root.GetTransform().Position(), (Vector3{5, 6, 7}));
}

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenAndExpandsOnRequest) {
    RectTransform* bar = Element("Bar", {200, 300});
    // With the pivot in the lower left corner, the children's local coordinates run from 0 to 200
    // across and from 0 to 300 up.
    bar->SetPivot({0, 0});
    auto* group = bar->Owner().AddComponent<VerticalLayoutGroup>();
    // The 20 is the padding at the top, so the rows start at 300 - 20 = 280. The sides take 10
    // each and the bottom none.
    group->SetPadding(10, 10, 20, 0);
    group->SetSpacing(5);
    RectTransform* a = Element("A", {50, 40}, &bar->GetTransform());
    RectTransform* hidden = Element("Hidden", {50, 40}, &bar->GetTransform());
    RectTransform* b = Element("B", {60, 20}, &bar->GetTransform());
    b->SetPivot({0, 1});
    hidden->Owner().SetActive(false);

    // 20 of padding, A and B, one spacing between them; the hidden one takes no room.
    EXPECT_EQ(group->PreferredHeight(), 20 + 40 + 5 + 20);
    group->Layout();
    // Top of the inner area: 300 - 20 = 280. A (pivot centre) fills 280..240.
    EXPECT_EQ(a->LocalPosition(), (Vector3{10 + 25, 260, 0}));
    // B starts 5 below A's slot; its pivot is its top-left corner.
    EXPECT_EQ(b->LocalPosition(), (Vector3{10, 235, 0}));

    // Expanding: the 300 - 20 - 40 - 20 - 5 = 215 px left over go half to each slot.
    group->SetChildForceExpandHeight(true);
    // Each slot grows by 107.5 and the child stays at the top of its slot. A's slot is 147.5 high
    // and ends at 132.5, so after the spacing of 5 B's top is at 127.5.
    group->Layout();
    EXPECT_EQ(a->LocalPosition(), (Vector3{35, 260, 0}));
    EXPECT_EQ(b->LocalPosition(), (Vector3{10, 280 - 40 - 107.5f - 5, 0}));
    EXPECT_EQ(b->Height(), 20);  // children keep their own size

    group->SetControlChildWidth(true);
    group->Layout();
    // The bar's 200 less 10 of padding on either side.
    EXPECT_EQ(a->Width(), 180);

    // The pass also runs after every frame, picking up rows added meanwhile.
    group->SetChildForceExpandHeight(false);
    RectTransform* c = Element("C", {10, 10}, &bar->GetTransform());
    c->SetPivot({0, 0});
    // No call to Layout this time: the frame itself has to place C. Its top is at 210 and its
    // pivot at the bottom, hence 200.
    world().Step();
    EXPECT_EQ(c->LocalPosition(), (Vector3{10, 280 - 40 - 5 - 20 - 5 - 10, 0}));
}

// The pass runs after every frame: it places rows that come and go from a
// list it keeps, so the frames allocate nothing and a row gone is gone.
TEST_F(UiTest, VerticalLayoutFollowsRowsThatComeAndGoWithoutAllocating) {
    RectTransform* bar = Element("Bar", {100, 200});
    bar->SetPivot({0, 0});
    auto* group = bar->Owner().AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(2);
    std::vector<RectTransform*> rows;
    for (const char* name : {"A", "B", "C", "D"}) {
        rows.push_back(Element(name, {10, 10}, &bar->GetTransform()));
        // The pivot is the top left corner, so a row's local y is its top edge.
        rows.back()->SetPivot({0, 1});
    }
    // One frame runs before the counting starts, so what the first pass has to set up is not held
    // against the later ones.
    world().Step();
    // Which rows are shown, and the top edge the last one should get.
    const struct {
        // Covers A, B and C; D stays shown. A shown row takes 10 of height and 2 of spacing, so
        // D's top is 200 less 12 for each shown row above it.
        bool shown[3];
        float lastTop;
    } cases[] = {
        {{true, true, true}, 200 - 3 * 12},
        {{true, false, true}, 200 - 2 * 12},
        {{false, false, false}, 200},
        {{false, true, true}, 200 - 2 * 12},
    };
    long allocations = 0;
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            rows[static_cast<std::size_t>(i)]->Owner().SetActive(c.shown[i]);
        // Starts after the rows have been switched, so that only the frame is counted.
        const AllocationCounter count;
        world().Step();
        allocations += count.Count();
        EXPECT_EQ(rows[3]->LocalPosition().y, c.lastTop);
    }
    EXPECT_EQ(allocations, 0);

    // A row destroyed during a frame is left out once it has gone.
    world().Destroy(rows[1]->Owner());
    // The row goes away during the first step; the second lays out a frame that begins without it.
    world().Step();
    world().Step();
    // A is still hidden from the last case and B is gone, which leaves only C above D.
    EXPECT_EQ(rows[3]->LocalPosition().y, 200 - 12);
}

TEST_F(UiTest, ImageFillIsClampedAndButtonsClickOnlyWhenLive) {
    Image* image = world().CreateObject("Bar").AddComponent<Image>();
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->FillAmount(), 1);
    image->SetFillAmount(-0.2f);
    EXPECT_EQ(image->FillAmount(), 0);
    image->SetFillAmount(0.25f);
    EXPECT_EQ(image->FillAmount(), 0.25f);

    SceneObject& o = world().CreateObject("Play");
    Image* picture = o.AddComponent<Image>();
    Button* button = o.AddComponent<Button>();
    // The button found the image on its own object without being told. The image was added first.
    EXPECT_EQ(button->TargetImage(), picture);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->Click();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    button->Click();
    // Made interactable again before the object is deactivated, so that the last click can only be
    // ignored for being inactive.
    button->SetInteractable(true);
    o.SetActive(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ToggleRaisesOnChangesOnlyAndShowsItsMark) {
    // The mark is named by the child's id, "check", not by its name. The child is stored inactive,
    // so it can only be active after the load if the toggle switched it on.
    tw->WriteContent("scenes/Panel.json", R"({"objects": [
        {"name": "Switch", "components": [
            {"type": "Toggle", "fields": {"isOn": true, "mark": "check"}}],
         "children": [{"name": "Check", "id": "check", "active": false}]}]})");
    ASSERT_TRUE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Panel.json", "Panel"));
    Toggle* toggle = world().FindObjectOfType<Toggle>();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->Mark(), nullptr);
    EXPECT_TRUE(toggle->Mark()->ActiveSelf());  // shown from the start when on

    std::vector<bool> seen;
    toggle->ValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    toggle->SetIsOn(true);  // no change, no event
    toggle->Click();
    toggle->Click();
    // Changes the state and the mark but raises no event, so the list still holds just the two
    // clicks.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle->Mark()->ActiveSelf());
}

TEST_F(UiTest, WidgetsLoadFromContentWithSharedSprites) {
    // The scene below refers to this asset as sprites/Arrow, relative to the assets folder and
    // without the extension.
    tw->WriteContent("assets/sprites/Arrow.json",
                     R"({"type": "Sprite", "fields": {"texture": "ui/arrow.png"}})");
    tw->WriteContent("scenes/Hud.json", R"({"objects": [
        {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
            {"name": "A", "components": [
                {"type": "RectTransform", "fields": {"size": [64, 32], "pivot": [0, 1]}},
                {"type": "Image", "fields": {"sprite": "sprites/Arrow", "fillAmount": 7,
                                             "type": 1, "color": [1, 0, 0, 0.5]}}]},
            {"name": "B", "components": [
                {"type": "Image", "fields": {"sprite": "sprites/Arrow"}},
                {"type": "Text", "fields": {"text": "Hello", "fontSize": 30}}]}]}]})");
    ASSERT_TRUE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Hud.json", "Hud"));
    Image* a = world().Find("Hud/A")->GetComponent<Image>();
    Image* b = world().Find("Hud/B")->GetComponent<Image>();
    // Checked first, because two missing sprites would also compare equal below.
    ASSERT_NE(a->GetSprite(), nullptr);
    // Compares pointers: both images must share one loaded sprite, not hold equal copies.
    EXPECT_EQ(a->GetSprite(), b->GetSprite());
    EXPECT_EQ(a->GetSprite()->Name(), "Arrow");
    EXPECT_EQ(a->GetSprite()->Texture(), "ui/arrow.png");
    EXPECT_EQ(a->FillAmount(), 1);  // clamped although content said 7
    // The content gives the type as the number 1.
    EXPECT_EQ(a->Type(), ImageType::Filled);
    EXPECT_EQ(a->GetColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(world().Find("Hud/A")->GetComponent<RectTransform>()->Size(), (Vector2{64, 32}));
    Text* text = world().Find("Hud/B")->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(text->FontSize(), 30);
}

TEST_F(UiTest, UnknownWidgetFieldIsALoadErrorNamingFileAndPlace) {
    // The key is misspelt on purpose. One unknown field must fail the whole load instead of being
    // skipped.
    tw->WriteContent("scenes/Bad.json", R"({"objects": [
        {"name": "T", "components": [{"type": "Text", "fields": {"txt": "typo"}}]}]})");
    EXPECT_FALSE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Bad.json", "Bad"));
    bool named = false;
    // File and field have to appear in the same line; two errors with one of them each would not
    // count.
    for (const auto& line : tw->log().Texts(LogLevel::Error))
        named = named || (line.find("Bad.json") != std::string::npos &&
                          line.find("txt") != std::string::npos);
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace fps::test
