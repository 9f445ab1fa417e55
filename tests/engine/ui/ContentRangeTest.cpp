/*
 * Feeds out-of-range field values to UI components through JSON content. Most of the cases must be
 * refused with an error at the named field, and they run as one parameterized test over a table.
 * Two plain tests cover the other outcomes: a fill amount that is clamped with a warning while the
 * scene still loads, and values at the edge of their range that load without a word in the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/RefusedField.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// A refused field with a label for the test.
struct RangeCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    RefusedField refused;
};
// Makes gtest show the label in its output rather than the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class UiContentRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Content cannot set what the setters would refuse.
TEST_P(UiContentRangeTest, IsALoadErrorAtTheField) {
    RegisterUiTypes();
    // The expected text is the last member of the case: changing the wording of a message in the
    // engine means changing it in the table too.
    ExpectRefusedAtTheField(GetParam().refused);
}

// Enum cases use the first value past the end, or -1 for the lower end. Where two fields
// contradict each other, as with anchorMin 0.8 and anchorMax 0.2, or minValue 90 and maxValue 50,
// the error is expected at the max field, even though each value alone would be acceptable.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiContentRangeTest,
    ::testing::Values(
        RangeCase{"NegativeWidth",
                  {"RectTransform", R"({"size": [-10, 20]})", "size", "cannot be negative"}},
        RangeCase{"NegativeHeight",
                  {"RectTransform", R"({"size": [10, -1]})", "size", "cannot be negative"}},
        RangeCase{"NegativeFontSize", {"Text", R"({"fontSize": -12})", "fontSize", "at least 1"}},
        RangeCase{"ZeroFontSize", {"Text", R"({"fontSize": 0})", "fontSize", "at least 1"}},
        RangeCase{"AlignmentOutOfRange",
                  {"Text", R"({"alignment": 3})", "alignment", "enum value 3"}},
        RangeCase{"NegativeAlignment",
                  {"Text", R"({"alignment": -1})", "alignment", "enum value -1"}},
        RangeCase{"ImageTypeOutOfRange", {"Image", R"({"type": 2})", "type", "enum value 2"}},
        RangeCase{"FillMethodOutOfRange",
                  {"Image", R"({"fillMethod": 7})", "fillMethod", "enum value 7"}},
        RangeCase{"RenderModeOutOfRange",
                  {"Canvas", R"({"renderMode": 3})", "renderMode", "enum value 3"}},
        RangeCase{
            "NegativePadding",
            {"VerticalLayoutGroup", R"({"paddingTop": -4})", "paddingTop", "cannot be negative"}},
        RangeCase{"AnchorOutsideTheParent",
                  {"RectTransform", R"({"anchorMin": [-0.1, 0]})", "anchorMin",
                   "an anchor lies from (0, 0) to (1, 1)"}},
        RangeCase{"AnchorMaxOutsideTheParent",
                  {"RectTransform", R"({"anchorMin": [0, 0], "anchorMax": [1, 1.5]})", "anchorMax",
                   "an anchor lies from (0, 0) to (1, 1)"}},
        RangeCase{"AnchorMaxLeftOfMin",
                  {"RectTransform", R"({"anchorMin": [0.8, 0], "anchorMax": [0.2, 1]})",
                   "anchorMax", "cannot lie left of or below anchorMin"}},
        RangeCase{"SliderRangeUpsideDown",
                  {"Slider", R"({"minValue": 90, "maxValue": 50})", "maxValue",
                   "maxValue cannot lie below minValue"}},
        // Not a number has no JSON form; a value beyond a float's range is
        // the nearest content gets, and it is refused as well.
        RangeCase{"SliderValueBeyondAFloat",
                  {"Slider", R"({"value": 1e39})", "value", "number out of range"}},
        RangeCase{"SliderMaxBeyondAFloat",
                  {"Slider", R"({"maxValue": -1e300})", "maxValue", "number out of range"}}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

TEST(UiContentRangeTest, FillAmountIsClampedWithAWarning) {
    RegisterUiTypes();
    auto tw = TestWorld::WithTempContent();
    tw->WriteContent("scenes/Ui.json", SceneWithComponent("Image", R"({"fillAmount": 1.5})"));
    // Unlike the refused values above, this one must not stop the load.
    ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Ui.json", "Ui"));
    auto warnings = tw->log().Texts(LogLevel::Warning);
    // Exactly one warning, and an ASSERT because the next check reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    // The place is a JSON pointer: first object, first component, then the field.
    EXPECT_NE(warnings[0].find("at /objects/0/components/0/fields/fillAmount: "), std::string::npos)
        << warnings[0];
    Image* image = tw->world().FindObjectOfType<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->FillAmount(), 1.0f);
}

TEST(UiContentRangeTest, ValuesInRangeLoadSilently) {
    RegisterUiTypes();
    auto tw = TestWorld::WithTempContent();
    // Both values sit on the edge: 1 is the smallest font size, and 2 is the last alignment, since
    // 3 is refused above.
    tw->WriteContent("scenes/Ui.json",
                     SceneWithComponent("Text", R"({"fontSize": 1, "alignment": 2})"));
    ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Ui.json", "Ui"));
    // Covers lines of every level, not just warnings and errors.
    EXPECT_TRUE(tw->log().Lines().empty());
    Text* text = tw->world().FindObjectOfType<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Alignment(), TextAlignment::Right);
}

}  // namespace
}  // namespace fps::test
