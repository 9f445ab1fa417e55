#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/missions/ui/TargetPointer.h"
#include "tests/game/missions/MissionTestSupport.h"

namespace missions_test {
namespace {

using fps::Vector3;

// An 800 x 600 screen, a main camera with a 90 degree view at `cameraAt`
// looking along +Z, and a 40 x 40 pointer on a screen-space canvas.
class TargetPointerTest : public MissionTest {
protected:
    void Build(Vector3 cameraAt, const std::string& pointerFields = "") {
        Write("assets/sprites/In.json", R"({"type": "Sprite"})");
        Write("assets/sprites/Out.json", R"({"type": "Sprite"})");
        std::string fields = R"("_pointerUI": "rect", "_pointerIcon": "sprites/In",
                                "_outOfScreenIcon": "sprites/Out")";
        if (!pointerFields.empty()) fields += ", " + pointerFields;
        ASSERT_TRUE(LoadScene("Hud", R"({"objects": [
            {"name": "Eye", "tag": "MainCamera", "position": [)" +
                                         std::to_string(cameraAt.x) + "," +
                                         std::to_string(cameraAt.y) + "," +
                                         std::to_string(cameraAt.z) + R"(],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 90}}]},
            {"name": "Target"},
            {"name": "Hud", "components": [{"type": "Canvas"},
                {"type": "TargetPointer", "fields": {)" +
                                         fields + R"(}}],
             "children": [{"name": "Pointer", "id": "rect", "components": [
                {"type": "RectTransform", "fields": {"size": [40, 40]}}, {"type": "Image"}]}]}]})"));
        pointer = world().FindObjectOfType<TargetPointer>();
        rect = world().Find("Hud/Pointer")->GetComponent<fps::RectTransform>();
        target = &world().Find("Target")->GetTransform();
    }
    std::string Icon() {
        fps::Sprite* s = rect->GetComponent<fps::Image>()->GetSprite();
        return s ? s->Name() : "none";
    }

    TargetPointer* pointer = nullptr;
    fps::RectTransform* rect = nullptr;
    fps::Transform* target = nullptr;
};

struct PointerCase {
    const char* what;
    Vector3 camera;
    Vector3 target;
    const char* icon;
    Vector3 position;  // pixels, and the depth for targets in front
    float angle;       // degrees
};

void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.what;
}

class PointerPlacementTest : public TargetPointerTest,
                             public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerPlacementTest, IconPositionAndTurn) {
    const PointerCase& c = GetParam();
    Build(c.camera);
    target->SetPosition(c.target);
    pointer->SetTarget(target);
    world().Step();
    EXPECT_EQ(Icon(), c.icon);
    Vector3 p = rect->Position();
    EXPECT_NEAR(p.x, c.position.x, 0.01f);
    EXPECT_NEAR(p.y, c.position.y, 0.01f);
    EXPECT_NEAR(p.z, c.position.z, 0.01f);
    EXPECT_NEAR(rect->RotationAngle(), c.angle, 0.01f);
    EXPECT_EQ(rect->Size(), (fps::Vector2{40, 40}));
}

// At depth 10 the view spans y in [-10, 10] and x in [-13.33, 13.33].
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerPlacementTest,
    ::testing::Values(
        PointerCase{"straight ahead", {0, 0, 0}, {0, 0, 10}, "In", {400, 300, 10}, 0},
        PointerCase{
            "ahead, up and to the left", {0, 0, 0}, {-6.6667f, 5, 10}, "In", {200, 450, 10}, 0},
        // x projects to 820: past the right edge, held 20 px inside it.
        PointerCase{"just off the right edge", {0, 0, 0}, {14, 0, 10}, "Out", {780, 300, 10}, 0},
        // y projects to 660: held at the top, turned straight up.
        PointerCase{"just above the top edge", {0, 0, 0}, {0, 12, 10}, "Out", {400, 580, 10}, 90},
        // Projected through the centre to (400, 450): x = -400 and the
        // direction's height -450 against the bottom edge, 20 px in.
        PointerCase{"behind and below", {0, 5, 0}, {0, 0, -10}, "Out", {20, 20, 0}, -131.7785f},
        // Projected to (400, 150): x = -400, height -150, on the top edge with
        // the direction reversed.
        PointerCase{"behind and above", {0, 0, 0}, {0, 5, -10}, "Out", {20, 580, 0}, 60.0898f},
        // Projected to (310, 300): x = -310, height -300; atan2(-320, -330).
        PointerCase{"behind at the same height goes to the bottom",
                    {0, 0, 0},
                    {3, 0, -10},
                    "Out",
                    {20, 20, 0},
                    -135.8814f}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// With a 200 x 150 clear area in the top-left corner (the mission list) and
// 100 x 100 in the top-right one (the pause button): a pointer held at the
// top edge moves along it out of the area, one held at a side moves down
// below it; a target in view keeps its icon where it is.
struct ClearCase {
    const char* what;
    Vector3 target;
    const char* icon;
    fps::Vector2 position;
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.what;
}

class PointerClearOfCornersTest : public TargetPointerTest,
                                  public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PointerClearOfCornersTest, EdgePointerLeavesTheCornerAreas) {
    const ClearCase& c = GetParam();
    Build({0, 0, 0}, R"("_keepClearTopLeft": [200, 150], "_keepClearTopRight": [100, 100])");
    target->SetPosition(c.target);
    pointer->SetTarget(target);
    world().Step();
    EXPECT_EQ(Icon(), c.icon);
    EXPECT_NEAR(rect->Position().x, c.position.x, 0.01f);
    EXPECT_NEAR(rect->Position().y, c.position.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerClearOfCornersTest,
    ::testing::Values(
        // Projects to (40, 660): held at (40, 580), inside the left area.
        ClearCase{"top edge near the left corner", {-12, 12, 10}, "Out", {220, 580}},
        // Projects to (-20, 540): held at (20, 540) on the left side.
        ClearCase{"left side near the top", {-14, 8, 10}, "Out", {20, 430}},
        ClearCase{"top edge near the right corner", {12, 12, 10}, "Out", {680, 580}},
        ClearCase{"right side near the top", {14, 8, 10}, "Out", {780, 480}},
        ClearCase{"top edge in the middle", {0, 12, 10}, "Out", {400, 580}},
        ClearCase{"in view inside the left area", {-10, 8, 10}, "In", {100, 540}},
        ClearCase{"behind and below", {0, -5, -10}, "Out", {20, 20}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(TargetPointerTest, InterfaceScaleSizesFromTheSizeAtCreation) {
    Build({0, 0, 0}, R"("_interfaceScale": 50)");
    target->SetPosition({14, 0, 10});  // off the right edge
    pointer->SetTarget(target);
    world().Step();
    EXPECT_EQ(rect->Size(), (fps::Vector2{20, 20}));
    // The clamp used the width before this frame's resize ...
    EXPECT_NEAR(rect->Position().x, 780, 0.01f);
    world().Step();
    // ... and uses the new one from then on; the size does not shrink again.
    EXPECT_EQ(rect->Size(), (fps::Vector2{20, 20}));
    EXPECT_NEAR(rect->Position().x, 790, 0.01f);
}

TEST_F(TargetPointerTest, NoTurnWhenRotationIsOff) {
    Build({0, 0, 0}, R"("_isNeedRotate": false)");
    target->SetPosition({0, 12, 10});
    pointer->SetTarget(target);
    world().Step();
    EXPECT_NEAR(rect->Position().y, 580, 0.01f);
    EXPECT_NEAR(rect->RotationAngle(), 0, 1e-4f);
}

TEST_F(TargetPointerTest, ShownExactlyWhileThereIsATarget) {
    Build({0, 0, 0});
    pointer->SetTarget(nullptr);
    EXPECT_FALSE(rect->Owner().ActiveSelf());
    target->SetPosition({0, 0, 10});
    pointer->SetTarget(target);
    EXPECT_TRUE(rect->Owner().ActiveSelf());
    world().Step();
    Vector3 placed = rect->Position();

    // A destroyed target leaves the pointer where and as it was.
    world().Destroy(target->Owner());
    world().Step();
    EXPECT_TRUE(rect->Owner().ActiveSelf());
    EXPECT_EQ(rect->Position(), placed);
    EXPECT_EQ(pointer->Target(), nullptr);
}

}  // namespace
}  // namespace missions_test
