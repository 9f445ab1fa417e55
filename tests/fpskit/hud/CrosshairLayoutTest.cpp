// The shipped weapon HUD: the crosshair's arms and the hit marker's corners
// spread on screen with their animated rectangles.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/hud/kx_Crosshair.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Builds the HUD from its template in a fresh world for each test. root and crosshair are plain
// pointers to objects living in that world.
class CrosshairLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterFpskitTypes();
        // In place before the HUD is instantiated, so the manager exists when the HUD's components
        // start.
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
        SceneObject* hud = world().Templates().Get("hud/WeaponHud");
        ASSERT_NE(hud, nullptr);
        root = &world().Instantiate(*hud);
        crosshair = root->GetComponent<kx_Crosshair>();
        ASSERT_NE(crosshair, nullptr);
        // Gives the HUD two frames to start and lay itself out before a test takes its first
        // measurements.
        world().StepFrames(2);
    }
    World& world() { return tw.world(); }
    // The path is relative to the HUD's root. A missing object is recorded as a failure and gives
    // an empty rectangle; ASSERT_NE cannot be used here because the function returns a value.
    UiRect Rect(const std::string& path) const {
        const SceneObject* o = root->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<RectTransform>()->WorldRect() : UiRect{};
    }
    TestWorld tw;
    SceneObject* root = nullptr;
    kx_Crosshair* crosshair = nullptr;
};

TEST_F(CrosshairLayoutTest, TheArmsSitAtTheCrosshairsEdgesAndSpreadOnAShot) {
    const UiRect box = crosshair->RootContent->WorldRect();
    // Each arm's outer end on its edge of the crosshair's rectangle.
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Left").x, box.x);
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Right").XMax(), box.XMax());
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Down").y, box.y);
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Up").YMax(), box.YMax());
    const float right = Rect("Crosshair/Generic/Right").x;
    const float up = Rect("Crosshair/Generic/Up").y;

    crosshair->OnFire();  // 30 px to 45 px at once
    world().StepFrames(1);
    const UiRect kicked = crosshair->RootContent->WorldRect();
    // The jump from 30 to 45 adds 15, and the margin of 10 leaves room for the easing back during
    // the stepped frame. Growth is shared by both sides, at most 7.5 each, hence the 5 expected of
    // single arms below.
    EXPECT_GT(kicked.width, box.width + 10);
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Right").XMax(), kicked.XMax());
    EXPECT_FLOAT_EQ(Rect("Crosshair/Generic/Left").x, kicked.x);
    EXPECT_GT(Rect("Crosshair/Generic/Right").x, right + 5);
    EXPECT_GT(Rect("Crosshair/Generic/Up").y, up + 5);
    EXPECT_EQ(Rect("Crosshair/Generic/Right").width, 8);  // arms move, they do not grow

    // Eased back, the arms are back where they were.
    world().StepSeconds(3);
    EXPECT_NEAR(Rect("Crosshair/Generic/Right").x, right, 0.01f);
    EXPECT_NEAR(Rect("Crosshair/Generic/Up").y, up, 0.01f);
}

TEST_F(CrosshairLayoutTest, TheHitMarkersCornersSpreadWithItsRectangle) {
    const UiRect before = Rect("HitMarker/UpRight");
    const UiRect beforeLeft = Rect("HitMarker/DownLeft");
    crosshair->OnHit();
    world().StepSeconds(0.5);
    const UiRect grown = crosshair->HitMarkerRoot->WorldRect();
    // Without real growth the spread would be near zero, and corners that never move would pass.
    ASSERT_GT(grown.width, 12.0f);
    // The marker starts 10 wide and grows about its centre, so each side moves by half the gain:
    // at 14 wide the spread is 2, up-right moves by +2 on both axes and down-left by -2.
    const float spread = (grown.width - 10) / 2;
    EXPECT_NEAR(Rect("HitMarker/UpRight").x, before.x + spread, 1e-3f);
    EXPECT_NEAR(Rect("HitMarker/UpRight").y, before.y + spread, 1e-3f);
    EXPECT_NEAR(Rect("HitMarker/DownLeft").x, beforeLeft.x - spread, 1e-3f);
    EXPECT_NEAR(Rect("HitMarker/DownLeft").y, beforeLeft.y - spread, 1e-3f);
}

}  // namespace
}  // namespace fps::test
