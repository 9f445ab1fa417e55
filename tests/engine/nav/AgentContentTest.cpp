/*
 * Gives NavAgent fields values just outside their rules, each with the field and message text
 * expected in the load error: speeds and distances may not be negative, and radius and height must
 * be at least 0.01.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavRegistration.h"
#include "tests/harness/RefusedField.h"

namespace fps::test {
namespace {

TEST(AgentContentTest, ValuesTheSettersRefuseAreLoadErrorsAtTheField) {
    // Comes first, so that the type name in the cases is known when they are loaded.
    RegisterNavTypes();
    const RefusedField cases[] = {
        {"NavAgent", R"({"speed": -3.5})", "speed", "cannot be negative"},
        {"NavAgent", R"({"acceleration": -1})", "acceleration", "cannot be negative"},
        {"NavAgent", R"({"angularSpeed": -120})", "angularSpeed", "cannot be negative"},
        {"NavAgent", R"({"stoppingDistance": -0.5})", "stoppingDistance", "cannot be negative"},
        {"NavAgent", R"({"radius": 0})", "radius", "at least 0.01"},
        {"NavAgent", R"({"height": -2})", "height", "at least 0.01"},
    };
    for (const RefusedField& c : cases)
        ExpectRefusedAtTheField(c);
}

}  // namespace
}  // namespace fps::test
