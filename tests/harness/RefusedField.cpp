/*
 * Writes a one-component scene with a bad field value into a temporary content folder, loads it
 * and checks the logged error.
 */
#include "tests/harness/RefusedField.h"

#include <gtest/gtest.h>

#include "tests/harness/TestWorld.h"

namespace fps::test {

// Both arguments are pasted in unescaped, so fields must be a complete JSON object, braces
// included.
std::string SceneWithComponent(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "W", "components": [{"type": ")" + type + R"(", "fields": )" +
           fields + "}]}]}";
}

void ExpectRefusedAtTheField(const RefusedField& c) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fields);
    auto tw = TestWorld::WithTempContent();
    tw->WriteContent("scenes/Refused.json", SceneWithComponent(c.type, c.fields));
    EXPECT_FALSE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Refused.json", "Refused"));
    const auto errors = tw->log().Texts(LogLevel::Error);
    // Fatal, because errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u);
    // The closing colon keeps a longer field name from matching: "speed: " is not found in
    // "speedMax: ".
    EXPECT_NE(errors[0].find("scenes/Refused.json: at /objects/0/components/0/fields/" +
                             std::string(c.field) + ": "),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

}  // namespace fps::test
