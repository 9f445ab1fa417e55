/*
 * Checks that out-of-range physics values are refused while content is read, with an error that
 * tells what was wrong. One test hands a table of component type, JSON fields, field name and
 * expected message to a shared check; the other reads layer masks straight through their codec to
 * probe the edges of 32 bits.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/LoadContext.h"
#include "engine/core/World.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsRegistration.h"
#include "tests/harness/RefusedField.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

TEST(PhysicsContentRangeTest, ValuesTheSettersRefuseAreLoadErrorsAtTheField) {
    RegisterPhysicsTypes();
    // Some rows sit just at a limit: a mass or a skin width of 0 is refused although it is not
    // negative.
    const RefusedField cases[] = {
        {"BoxCollider", R"({"size": [1, -1, 1]})", "size", "cannot be negative"},
        {"SphereCollider", R"({"radius": -0.5})", "radius", "cannot be negative"},
        {"CapsuleCollider", R"({"height": -2})", "height", "cannot be negative"},
        {"CapsuleCollider", R"({"direction": 3})", "direction", "0 (X), 1 (Y) or 2 (Z)"},
        {"BoxCollider", R"({"friction": -1})", "friction", "cannot be negative"},
        {"BoxCollider", R"({"bounciness": 1.5})", "bounciness", "from 0 to 1"},
        {"RigidBody", R"({"mass": 0})", "mass", "above 0"},
        {"RigidBody", R"({"drag": -1})", "drag", "cannot be negative"},
        {"CharacterMover", R"({"radius": -1})", "radius", "cannot be negative"},
        {"CharacterMover", R"({"slopeLimit": 120})", "slopeLimit", "0 to 90"},
        {"CharacterMover", R"({"skinWidth": 0})", "skinWidth", "at least 0.0001"},
    };
    for (const RefusedField& c : cases)
        ExpectRefusedAtTheField(c);
}

TEST(PhysicsContentRangeTest, LayerMasksWiderThan32BitsAreRefusedNotCut) {
    auto tw = TestWorld::WithTempContent();
    RegisterPhysicsTypes();
    LayerMask mask;
    // The first two are one past the unsigned and the signed 32-bit range. 1099511627775 is 2^40 -
    // 1: cut to 32 bits it would quietly become a mask with each bit set.
    for (const char* text : {"4294967296", "-2147483649", "1099511627775", "2.5"}) {
        // A new context for each value, so an earlier error cannot satisfy this check.
        LoadContext ctx("level.json");
        EXPECT_FALSE(FieldCodec<LayerMask>::Read(nlohmann::json::parse(text), mask, ctx)) << text;
        EXPECT_NE(ctx.Error().reason.find("layer mask"), std::string::npos) << text;
    }
    // Signed and unsigned spellings are both taken: -2147483648 is the pattern with only the top
    // bit set.
    for (auto [text, bits] : {std::pair{"4294967295", 0xFFFFFFFFu},
                              std::pair{"-2147483648", 0x80000000u}, std::pair{"0", 0u}}) {
        LoadContext ctx("level.json");
        EXPECT_TRUE(FieldCodec<LayerMask>::Read(nlohmann::json::parse(text), mask, ctx)) << text;
        EXPECT_EQ(mask.bits, bits) << text;
    }
}

}  // namespace
}  // namespace fps::test
