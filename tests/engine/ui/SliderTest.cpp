// The slider: its value's rules, the parts it places, pointers and content.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// Records the values its operation was given.
class ValueReceiver : public Component {
    FPS_TYPE(ValueReceiver, Component)

public:
    std::vector<float> values;
    void Take(float v) { values.push_back(v); }
};
void ValueReceiver::Reflect(TypeBuilder<ValueReceiver>& b) {
    // The scene's onValueChanged entry finds the method by this name, so the text here and in the
    // content must match.
    b.Operation("Take", &ValueReceiver::Take);
}

namespace {

// The shape of a settings row: a 300 x 40 slider at (500, 300) holding a
// track 200 px wide (400..600) with its fill, and a handle area of the same
// span with the handle.
const char* kSliderScene = R"({"objects": [
  {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Receiver", "components": [{"type": "ValueReceiver", "id": "receiver"}]},
    {"name": "Slider", "position": [500, 300, 0], "components": [
       {"type": "RectTransform", "fields": {"size": [300, 40]}},
       {"type": "Slider", "fields": {"minValue": 50, "maxValue": 90, "wholeNumbers": true,
          "value": 60, "fillRect": "fill", "handleRect": "handle",
          "onValueChanged": [{"target": "receiver", "operation": "Take", "dynamic": true}]}}],
     "children": [
       {"name": "Track", "components": [
          {"type": "RectTransform", "fields": {"size": [200, 10]}}],
        "children": [{"name": "Fill", "id": "fill", "position": [0, 0, 0], "components": [
          {"type": "RectTransform", "fields": {"size": [200, 10], "pivot": [0, 0.5]}}]}]},
       {"name": "HandleArea", "components": [
          {"type": "RectTransform", "fields": {"size": [200, 30]}}],
        "children": [{"name": "Handle", "id": "handle", "components": [
          {"type": "RectTransform", "fields": {"size": [20, 30]}}]}]}]}]}]})";

// Loads the settings row through the scene loader, so the slider's links to its fill, handle and
// receiver are resolved from content ids as part of each test.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        // The scene names this type, so it has to be registered before the file is loaded.
        Register<ValueReceiver>();
        tw = TestWorld::WithTempContent();
        tw->WriteContent("scenes/Row.json", kSliderScene);
        ASSERT_TRUE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Row.json", "Row"));
        slider = world().FindObjectOfType<Slider>();
        receiver = world().FindObjectOfType<ValueReceiver>();
        ASSERT_NE(slider, nullptr);
        // Tests use both parts without checking them. A failed assertion here keeps the test body
        // from running.
        ASSERT_NE(slider->FillRect(), nullptr);
        ASSERT_NE(slider->HandleRect(), nullptr);
    }
    World& world() { return tw->world(); }
    ScriptedInput& script() { return world().System<Input>().Scripted(); }
    // The centre marks the value whatever the handle's width: a 20 px handle spanning 440 to 460
    // gives 450.
    float HandleCentre() const {
        const UiRect r = slider->HandleRect()->WorldRect();
        return r.x + r.width / 2;
    }
    // Owns the world, and with it the two components pointed to below.
    std::unique_ptr<TestWorld> tw;
    Slider* slider = nullptr;
    ValueReceiver* receiver = nullptr;
};

TEST_F(SliderTest, TheFillAndTheHandleFollowTheValueAlongTheTrack) {
    // 60 of 50..90 is a quarter of the way: 50 px of the 200 px track.
    EXPECT_EQ(slider->Value(), 60);
    // (60 - 50) / (90 - 50) = 0.25.
    EXPECT_NEAR(slider->NormalizedValue(), 0.25f, 1e-6f);
    // The track is 10 px high around y = 300, so the fill's lower edge is at 295. Its left edge
    // stays at 400, and only the width follows the value.
    EXPECT_EQ(slider->FillRect()->WorldRect(), (UiRect{400, 295, 50, 10}));
    EXPECT_NEAR(HandleCentre(), 450, 1e-4f);
    // The slider moves the handle along the track but leaves its height as content set it.
    EXPECT_EQ(slider->HandleRect()->Height(), 30);
    slider->SetValue(90);
    EXPECT_EQ(slider->FillRect()->WorldRect(), (UiRect{400, 295, 200, 10}));
    EXPECT_NEAR(HandleCentre(), 600, 1e-4f);
    slider->SetValue(50);
    EXPECT_EQ(slider->FillRect()->Width(), 0);
    EXPECT_NEAR(HandleCentre(), 400, 1e-4f);
    // The parts keep their share when the track is resized.
    slider->SetValue(70);
    world().Find("Hud/Slider/Track")->GetComponent<RectTransform>()->SetSize({300, 10});
    // The track is now 300 px wide around x = 500, so it starts at 350. 70 is halfway through 50
    // to 90, which makes the fill 150 px. No step runs between the resize and these checks.
    EXPECT_NEAR(slider->FillRect()->WorldRect().x, 350, 1e-4f);
    EXPECT_NEAR(slider->FillRect()->Width(), 150, 1e-4f);
}

TEST_F(SliderTest, ChangesRaiseTheContentCallsWithTheNewValueAndLoadingDoesNot) {
    std::vector<float> seen;
    // Listens from code beside the call wired in content, as every change has to reach both.
    slider->ValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    slider->SetValue(72.4f);  // whole numbers: 72
    slider->SetValue(72.2f);  // still 72: no change, no event
    // The silent change must appear in neither list, yet it does take effect.
    slider->SetValueWithoutNotify(80);
    slider->SetValue(200);  // clamped to 90
    // The loaded value 60 is absent as well, which shows that loading raised no call.
    EXPECT_EQ(receiver->values, (std::vector<float>{72, 90}));
    EXPECT_EQ(seen, (std::vector<float>{72, 90}));
    EXPECT_EQ(slider->Value(), 90);
}

// A refused call leaves the old value or range in place and logs one line: a warning for a value,
// an error for a range.
TEST_F(SliderTest, ValuesNotANumberAndUpsideDownRangesAreRefused) {
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    slider->SetNormalizedValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->Value(), 60);
    EXPECT_EQ(tw->log().Texts(LogLevel::Warning).size(), 2u);
    // The minimum may not exceed the maximum, and neither end may be NaN. Both calls keep 50 to
    // 90.
    slider->SetRange(10, 5);
    slider->SetRange(std::numeric_limits<float>::quiet_NaN(), 5);
    EXPECT_EQ(slider->MinValue(), 50);
    EXPECT_EQ(slider->MaxValue(), 90);
    EXPECT_EQ(tw->log().Texts(LogLevel::Error).size(), 2u);
    // A narrower range takes the value in, and says so.
    slider->SetRange(0, 40);
    // 60 lies above the new maximum of 40. The clamped value is reported like any other change.
    EXPECT_EQ(slider->Value(), 40);
    EXPECT_EQ(receiver->values, (std::vector<float>{40}));
    // 40 is now the top of the range, so the handle stands at the right end of the track.
    EXPECT_NEAR(HandleCentre(), 600, 1e-4f);
}

TEST_F(SliderTest, APressAndADragSetTheValueFromThePointersX) {
    // Only x counts, measured along the track and not the 300 px slider: (500 - 400) / 200 = 0.5,
    // and 50 + 0.5 * 40 = 70.
    script().FingerDown(1, {500, 300});  // the track's middle: 70
    world().Step();
    EXPECT_EQ(slider->Value(), 70);
    // (551 - 400) / 200 = 0.755, which gives 50 + 30.2 = 80.2 and rounds to 80. y = 330 is above
    // the slider, whose top edge is at 320.
    script().DragFinger(1, {551, 330});  // drags follow off the slider too
    world().Step();
    EXPECT_EQ(slider->Value(), 80);  // 75.5 % of the track, rounded
    // 900 is past the track's end at 600, so the value stops at the maximum.
    script().DragFinger(1, {900, 300});
    world().Step();
    EXPECT_EQ(slider->Value(), 90);
    script().LiftFinger(1);
    world().Step();
    // Each move reports its rounded value once, and lifting the finger adds nothing.
    EXPECT_EQ(receiver->values, (std::vector<float>{70, 80, 90}));

    // Nothing moves a slider that is not interactable.
    slider->SetInteractable(false);
    // This point is a tenth of the way along and would set 54 if the press were taken.
    script().FingerDown(2, {420, 300});
    world().Step();
    EXPECT_EQ(slider->Value(), 90);
}

struct ValueCase {
    const char* name;
    float minValue, maxValue;
    bool whole;
    float given, expected;
};
// Found by GoogleTest through its name and signature, so a failure shows the case's name in place
// of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SliderValueTest, IsClampedAndRounded) {
    const ValueCase& c = GetParam();
    RegisterUiTypes();
    TestWorld tw;
    Slider* s = tw.world().CreateObject("S").AddComponent<Slider>();
    // The range and the rounding are set before the value, so the given number meets the case's
    // own rules and not the defaults.
    s->SetRange(c.minValue, c.maxValue);
    s->SetWholeNumbers(c.whole);
    s->SetValue(c.given);
    EXPECT_EQ(s->Value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValueTest,
    ::testing::Values(ValueCase{"Inside", 0, 1, false, 0.3f, 0.3f},
                      ValueCase{"Below", 0, 1, false, -2, 0}, ValueCase{"Above", 0, 1, false, 3, 1},
                      ValueCase{"Infinite", 0, 1, false, std::numeric_limits<float>::infinity(), 1},
                      ValueCase{"WholeRoundsHalfUp", 50, 90, true, 64.5f, 65},
                      ValueCase{"WholeRoundsDown", 50, 90, true, 64.49f, 64},
                      ValueCase{"WholeNegativeHalfAwayFromZero", -10, 10, true, -2.5f, -3},
                      ValueCase{"EmptyRange", 5, 5, false, 7, 5}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

TEST(SliderContentTest, AValueOutsideTheRangeIsClampedWithAWarningAtItsField) {
    RegisterUiTypes();
    auto tw = TestWorld::WithTempContent();
    tw->WriteContent("scenes/S.json", R"({"objects": [{"name": "S", "components": [
        {"type": "Slider", "fields": {"minValue": 1, "maxValue": 3, "value": 9}}]}]})");
    // An out-of-range value does not fail the load, unlike an unknown field name.
    ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/S.json", "S"));
    const auto warnings = tw->log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The message has to carry the file and the path to the field inside it, so that whoever edits
    // the content can find the entry.
    EXPECT_NE(warnings[0].find("S.json: at /objects/0/components/0/fields/value:"),
              std::string::npos)
        << warnings[0];
    // 9 is clamped to the maximum of 3.
    EXPECT_EQ(tw->world().FindObjectOfType<Slider>()->Value(), 3);
}

}  // namespace
}  // namespace fps::test
