// The shipped weapon HUD's damage indicator: arcs around the crosshair that
// point toward where a blow came from, follow the camera's turn and fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/hud/kx_DamageIndicator.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The shipped weapon HUD and a main camera at the origin looking along +Z.
class DamageIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterRenderTypes();
        RegisterFpskitTypes();
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
        SceneObject& eye = world().CreateObject("Eye");
        eye.SetTag(Camera::kMainCameraTag);
        eye.AddComponent<Camera>();
        view = &eye.GetTransform();
        SceneObject* hud = world().Templates().Get("hud/WeaponHud");
        ASSERT_NE(hud, nullptr);
        root = &world().Instantiate(*hud);
        indicator = root->GetComponentInChildren<kx_DamageIndicator>();
        ASSERT_NE(indicator, nullptr);
        ASSERT_GE(indicator->arcs.size(), 3u) << "room for several attackers";
        world().StepFrames(1);
    }
    World& world() { return tw.world(); }
    // Seconds of frames at 1/60 s.
    void Play(float seconds) { world().StepFrames(static_cast<int>(std::lround(seconds * 60))); }
    // Where arc `i` sits relative to the indicator's centre, canvas pixels.
    Vector3 Offset(int i) const {
        const RectTransform* arc = indicator->arcs[i]->GetComponent<RectTransform>();
        const RectTransform* centre = indicator->GetComponent<RectTransform>();
        return arc->Position() - centre->Position();
    }
    // The one arc shown, or -1.
    int Shown() const {
        int found = -1;
        for (int i = 0; i < static_cast<int>(indicator->arcs.size()); ++i)
            if (indicator->ArcAlpha(i) > 0) {
                EXPECT_EQ(found, -1) << "a second arc is shown";
                found = i;
            }
        return found;
    }

    TestWorld tw;
    Transform* view = nullptr;
    SceneObject* root = nullptr;
    kx_DamageIndicator* indicator = nullptr;
};

TEST_F(DamageIndicatorTest, NothingShowsBeforeAHit) {
    EXPECT_EQ(indicator->ShownCount(), 0);
    EXPECT_EQ(Shown(), -1);
}

struct BlowCase {
    const char* what;
    Vector3 source;  // world, the camera at the origin facing +Z
    float x, y;      // arc offset from the centre, in radii
    float angle;     // the arc's turn on screen, degrees
};

void PrintTo(const BlowCase& c, std::ostream* os) {
    *os << c.what;
}

class DamageIndicatorSideTest : public DamageIndicatorTest,
                                public ::testing::WithParamInterface<BlowCase> {};

TEST_P(DamageIndicatorSideTest, TheArcSitsOnTheSideTheBlowCameFromAndPointsOutward) {
    const BlowCase& c = GetParam();
    // Shot by someone standing at the source: the blow travels from there to us.
    indicator->ShowBlow(Vector3{} - c.source);
    world().StepFrames(1);
    const int arc = Shown();
    ASSERT_GE(arc, 0);
    const Vector3 at = Offset(arc);
    EXPECT_NEAR(at.x, c.x * indicator->radius, 0.5f);
    EXPECT_NEAR(at.y, c.y * indicator->radius, 0.5f);
    const RectTransform* rect = indicator->arcs[arc]->GetComponent<RectTransform>();
    EXPECT_NEAR(std::remainder(rect->RotationAngle() - c.angle, 360.0f), 0, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, DamageIndicatorSideTest,
    ::testing::Values(BlowCase{"ahead", {0, 0, 8}, 0, 1, 90}, BlowCase{"right", {8, 0, 0}, 1, 0, 0},
                      BlowCase{"left", {-8, 0, 0}, -1, 0, 180},
                      BlowCase{"behind", {0, 0, -8}, 0, -1, -90},
                      // Height does not matter, only the bearing.
                      BlowCase{"ahead-right, from above", {5, 6, 5}, 0.7071f, 0.7071f, 45}));

TEST_F(DamageIndicatorTest, TheArcTurnsWithTheCameraAfterTheHit) {
    indicator->ShowBlow({-1, 0, 0});  // from the right
    world().StepFrames(1);
    const int arc = Shown();
    ASSERT_GE(arc, 0);
    EXPECT_GT(Offset(arc).x, indicator->radius * 0.99f);
    // Turned to face the source, the arc moves to the top of the circle.
    view->SetRotation(Quaternion::Euler(0, 90, 0));
    world().StepFrames(1);
    EXPECT_NEAR(Offset(arc).x, 0, 0.5f);
    EXPECT_NEAR(Offset(arc).y, indicator->radius, 0.5f);
    EXPECT_NEAR(indicator->ArcBearing(arc), 0, 0.1f);
}

TEST_F(DamageIndicatorTest, AnArcHoldsThenFadesOutOverItsShowTime) {
    indicator->ShowBlow({0, 0, 1});
    const int arc = Shown();
    ASSERT_GE(arc, 0);
    const float start = indicator->ArcAlpha(arc);
    EXPECT_GT(start, 0.5f);
    Play(indicator->holdTime * 0.5f);
    EXPECT_FLOAT_EQ(indicator->ArcAlpha(arc), start) << "held at first";
    float last = start;
    for (int step = 0; step < 4; ++step) {
        Play((indicator->showTime - indicator->holdTime) / 5);
        EXPECT_LT(indicator->ArcAlpha(arc), last) << "fading, step " << step;
        EXPECT_GT(indicator->ArcAlpha(arc), 0) << "step " << step;
        last = indicator->ArcAlpha(arc);
    }
    Play(indicator->showTime * 0.25f);
    EXPECT_EQ(indicator->ArcAlpha(arc), 0);
    EXPECT_EQ(indicator->ShownCount(), 0);
}

TEST_F(DamageIndicatorTest, SeveralAttackersShowSeveralArcsAndOneAttackerKeepsOne) {
    indicator->ShowBlow({1, 0, 0});  // from the left
    const int left = Shown();
    ASSERT_GE(left, 0);
    const float fresh = indicator->ArcAlpha(left);
    Play(1.0f);
    ASSERT_LT(indicator->ArcAlpha(left), fresh);
    indicator->ShowBlow({1, 0, 0.1f});  // the same shooter, a few degrees on: refreshed
    EXPECT_EQ(indicator->ShownCount(), 1);
    EXPECT_EQ(Shown(), left);
    EXPECT_FLOAT_EQ(indicator->ArcAlpha(left), fresh);
    Play(1.0f);
    EXPECT_GT(indicator->ArcAlpha(left), 0) << "the refresh restarted its time";

    indicator->ShowBlow({-1, 0, 0});  // a second shooter on the right
    indicator->ShowBlow({0, 0, 1});   // and a third behind
    world().StepFrames(1);
    EXPECT_EQ(indicator->ShownCount(), 3);
    int onLeft = 0, onRight = 0, below = 0;
    for (int i = 0; i < static_cast<int>(indicator->arcs.size()); ++i) {
        if (indicator->ArcAlpha(i) <= 0) continue;
        const Vector3 at = Offset(i);
        onLeft += at.x < -indicator->radius * 0.9f;
        onRight += at.x > indicator->radius * 0.9f;
        below += at.y < -indicator->radius * 0.9f;
    }
    EXPECT_EQ(onLeft, 1);
    EXPECT_EQ(onRight, 1);
    EXPECT_EQ(below, 1);
}

TEST_F(DamageIndicatorTest, MoreAttackersThanArcsReplaceTheOneClosestToFadingOut) {
    const int n = static_cast<int>(indicator->arcs.size());
    // One shooter after another around the player, the first the oldest.
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n + 1);
        indicator->ShowBlow({std::sin(a), 0, std::cos(a)});
        Play(0.1f);
    }
    ASSERT_EQ(indicator->ShownCount(), n);
    int oldest = 0, newest = 0;
    for (int i = 1; i < n; ++i) {
        if (indicator->ArcAlpha(i) < indicator->ArcAlpha(oldest)) oldest = i;
        if (indicator->ArcAlpha(i) > indicator->ArcAlpha(newest)) newest = i;
    }
    const float fresh = indicator->ArcAlpha(newest);  // still held
    ASSERT_LT(indicator->ArcAlpha(oldest), fresh);
    const float a = 6.2831853f * static_cast<float>(n) / static_cast<float>(n + 1);
    indicator->ShowBlow({std::sin(a), 0, std::cos(a)});
    EXPECT_EQ(indicator->ShownCount(), n);
    EXPECT_FLOAT_EQ(indicator->ArcAlpha(oldest), fresh);
    // Pointing back along the blow: its bearing is the blow's own plus half a turn.
    EXPECT_NEAR(std::remainder(indicator->ArcBearing(oldest) - (a * 57.29578f + 180), 360.0f), 0,
                0.1f);
}

TEST_F(DamageIndicatorTest, AStraightDownBlowShowsNothing) {
    indicator->ShowBlow({0, -1, 0});
    world().StepFrames(1);
    EXPECT_EQ(indicator->ShownCount(), 0);
}

TEST_F(DamageIndicatorTest, HitsAndTheirFadeAllocateNothing) {
    indicator->ShowBlow({1, 0, 0});  // a first hit, as in play
    AllocationCounter counter;
    for (int i = 0; i < 40; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        indicator->ShowBlow({std::sin(a), 0, std::cos(a)});
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace fps::test
