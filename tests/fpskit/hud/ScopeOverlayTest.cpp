// The scope overlay fades its opacity group along its transition curve.
#include <gtest/gtest.h>

#include "engine/anim/FloatCurve.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/hud/kx_OpacityGroup.h"
#include "fpskit/hud/kx_ScopeUI.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Takes the overlay through one whole fade in and one fade out, checking the group's alpha, the
// picture's resulting colour and the content's active state.
TEST(ScopeOverlay, FadesItsOpacityGroupAlongItsCurveAndHidesWhenFadedOut) {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    World& w = tw.world();
    // At 0.01 s a frame, the 0.2 s fade takes about 20 frames, each worth 0.05 of alpha on the
    // straight curve. That is why the halfway check allows 0.06: one frame either way.
    w.SetFrameTime(0.01f);
    SceneObject& hud = w.CreateObject("Hud");
    hud.SetActive(false);
    hud.AddComponent<Canvas>();
    SceneObject& content = w.CreateObject("Content", &hud.GetTransform());
    content.SetActive(false);
    auto* group = content.AddComponent<kx_OpacityGroup>();
    Image* picture = w.CreateObject("Picture", &content.GetTransform()).AddComponent<Image>();
    // A picture that is already half transparent shows that the group multiplies its alpha in:
    // halfway through the fade it reads about 0.5 * 0.5 = 0.25.
    picture->SetColor({1, 1, 1, 0.5f});
    auto* overlay = hud.AddComponent<kx_ScopeUI>();
    overlay->content.Reset(&content);
    overlay->scopeImage.Reset(picture);
    overlay->scopeAlpha.Reset(group);
    // A straight line instead of the default ease, so halfway reads one half.
    overlay->transitionCurve = FloatCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    hud.SetActive(true);
    overlay->SetActive(false);

    int finished = 0;
    // The callback holds finished by reference, so the counter must outlive the fade. It has to
    // fire once, at the end.
    overlay->Crossfade(true, 0.2f, 0, [&] { ++finished; }, {});
    EXPECT_TRUE(content.ActiveSelf());
    w.StepSeconds(0.1);
    EXPECT_NEAR(group->GetAlpha(), 0.5f, 0.06f);
    EXPECT_NEAR(picture->GetColor().a, 0.5f * group->GetAlpha(), 1e-5f);  // its own opacity kept
    // 0.25 s have now passed, beyond the 0.2 s fade, so the values must be exactly the end ones
    // and not merely close.
    w.StepSeconds(0.15);
    EXPECT_EQ(group->GetAlpha(), 1.0f);
    EXPECT_EQ(picture->GetColor().a, 0.5f);
    EXPECT_EQ(finished, 1);

    overlay->Crossfade(false, 0.2f, 0, {}, {});
    w.StepSeconds(0.3);
    EXPECT_EQ(group->GetAlpha(), 0.0f);
    // Once faded out, the content is switched off too, not just left transparent.
    EXPECT_FALSE(content.ActiveSelf());
}

}  // namespace
}  // namespace fps::test
