/*
 * Loads one small scene per table row, each with a NavAgent field set to a refused value, and
 * checks that the load fails with a single error giving the field's path and the reason. Rows
 * share nothing, as each runs in a world and content folder of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavRegistration.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

TEST(AgentContentTest, ValuesTheSettersRefuseAreLoadErrorsAtTheField) {
    RegisterNavTypes();
    struct Case {
        const char* fields;
        const char* field;
        const char* reason;
    } cases[] = {
        {R"({"speed": -3.5})", "speed", "cannot be negative"},
        {R"({"acceleration": -1})", "acceleration", "cannot be negative"},
        {R"({"angularSpeed": -120})", "angularSpeed", "cannot be negative"},
        {R"({"stoppingDistance": -0.5})", "stoppingDistance", "cannot be negative"},
        {R"({"radius": 0})", "radius", "at least 0.01"},
        {R"({"height": -2})", "height", "at least 0.01"},
    };
    for (const Case& c : cases) {
        // A new world starts a new log, so the count of one error below belongs to this row alone.
        auto tw = TestWorld::WithTempContent();
        tw->WriteContent("scenes/A.json",
                         R"({"objects": [{"components": [{"type": "NavAgent", "fields": )" +
                             std::string(c.fields) + "}]}]}");
        EXPECT_FALSE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/A.json", "A"))
            << c.fields;
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.fields;
        // The colon after the field name closes the match, so an error at a longer name with the
        // same beginning would not pass.
        EXPECT_NE(
            errors[0].find("at /objects/0/components/0/fields/" + std::string(c.field) + ": "),
            std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace fps::test
