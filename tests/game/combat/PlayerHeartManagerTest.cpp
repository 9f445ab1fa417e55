/*
 * Checks the player's health: how blows, heals and falls change the points, and what the vignette,
 * HUD, death event and damage indicator show for them. The fixture loads a small level from a data
 * file, finds the player's component there, counts its death events and runs one frame before the
 * test begins. Point changes can be read at once, while the HUD and the death event follow in the
 * next frame's overlay pass, so tests step the world between a blow and those checks. The
 * indicator test stands apart and builds its own world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/hud/kx_DamageIndicator.h"
#include "game/GameTypes.h"
#include "game/combat/PlayerHeartManager.h"
#include "tests/harness/TestWorld.h"

namespace {

class PlayerHeartManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        ASSERT_TRUE(world().LoadSceneFile(
            fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "combat/PlayerHealth.json"), "Level"));
        heart = world().Find("Player")->GetComponent<PlayerHeartManager>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `heart` without checking it again.
        ASSERT_NE(heart, nullptr);
        ASSERT_TRUE(heart->vignetteRed);
        heart->OnDie.AddListener([this] { ++deaths; });
        world().Step();
    }

    fps::World& world() { return tw.world(); }
    bool VignetteShown() const { return heart->vignetteRed->ActiveSelf(); }
    const std::string& Shown() const { return heart->_healthText->GetText(); }
    float Bar() const { return heart->healthBar->FillAmount(); }
    // Steps whole frames until `t` seconds after `from`.
    void StepTo(double from, double t) {
        // The 1e-6 absorbs rounding in the clock, so that a time already reached doesn't cost
        // another frame.
        while (world().Clock().Time() + 1e-6 < from + t)
            world().Step();
    }

    fps::test::TestWorld tw;
    PlayerHeartManager* heart = nullptr;
    int deaths = 0;
};

TEST_F(PlayerHeartManagerTest, TheVignetteIsHiddenTwoSecondsAfterTheEarliestPendingHit) {
    const double t0 = world().Clock().Time();
    heart->TakeDamage(30);
    EXPECT_TRUE(VignetteShown());
    StepTo(t0, 1.0);
    heart->TakeDamage(30);
    EXPECT_FLOAT_EQ(heart->health, 40);

    struct Row {
        double t;
        bool shown;
    };
    // The second hit does not extend the first one's 2 s; its own hide at
    // 3 s finds the vignette already hidden.
    const Row rows[] = {{0.5, true},   {1.5, true},   {1.95, true},
                        {2.05, false}, {2.95, false}, {3.05, false}};
    for (const Row& r : rows) {
        StepTo(t0, r.t);
        EXPECT_EQ(VignetteShown(), r.shown) << "at " << r.t << " s";
    }

    // A hit while an earlier hide is pending: that earlier hide decides.
    const double t1 = world().Clock().Time();
    // Hits at t1 and t1 + 1 queue hides at t1 + 2 and t1 + 3. The hit at 2.05 queues its own for
    // 4.05, but the one at 3 comes first and takes the vignette down.
    heart->TakeDamage(1);
    StepTo(t1, 1.0);
    heart->TakeDamage(1);
    StepTo(t1, 2.05);
    EXPECT_FALSE(VignetteShown());
    heart->TakeDamage(1);  // shown again, hidden by the pending hide of the hit at 1 s
    EXPECT_TRUE(VignetteShown());
    StepTo(t1, 2.95);
    EXPECT_TRUE(VignetteShown());
    StepTo(t1, 3.05);
    EXPECT_FALSE(VignetteShown());
}

TEST_F(PlayerHeartManagerTest, FallDamageFlashesTheVignetteEvenWhenItIsZero) {
    // A fall of 0 changes no points yet runs the whole flash, including the queued EndDamage.
    heart->DoFallDamage(0);
    EXPECT_TRUE(VignetteShown());
    EXPECT_TRUE(heart->IsCallPending("EndDamage"));
    EXPECT_FLOAT_EQ(heart->health, 100);
    heart->DoFallDamage(12);
    EXPECT_FLOAT_EQ(heart->health, 88);
}

TEST_F(PlayerHeartManagerTest, DeathIsRaisedOnceFromTheOverlayPass) {
    heart->health = 10;
    // Puts 10 on the HUD first, because that is the reading that must stay on screen once the
    // points fall below zero.
    world().Step();
    EXPECT_EQ(Shown(), "10");
    heart->TakeDamage(25);
    EXPECT_FLOAT_EQ(heart->health, -15);
    EXPECT_FALSE(heart->dead) << "not before the next overlay pass";
    EXPECT_EQ(deaths, 0);

    world().Step();
    EXPECT_TRUE(heart->dead);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(world().Find("DeathScreen")) << "the listeners set in content ran";
    // The display keeps the last positive values.
    EXPECT_EQ(Shown(), "10");
    EXPECT_FLOAT_EQ(Bar(), 0.1f);
    world().StepFrames(10);
    EXPECT_EQ(deaths, 1);

    // Damage still lands; a heal shows again but does not revive or re-raise.
    heart->TakeDamage(5);
    EXPECT_FLOAT_EQ(heart->health, -20);
    // -20 + 55 = 35, so the display works again. `dead` stays set, and the 40 points taken next,
    // down to -5, raise no second death.
    heart->OnPickUp(55);
    world().Step();
    EXPECT_EQ(Shown(), "35");
    EXPECT_FLOAT_EQ(Bar(), 0.35f);
    EXPECT_TRUE(heart->dead);
    heart->TakeDamage(40);
    world().StepFrames(3);
    EXPECT_EQ(deaths, 1);
}

TEST_F(PlayerHeartManagerTest, TheHudShowsHealthAsPlainNumbers) {
    struct Case {
        float health;
        const char* text;
        float bar;
    };
    // The text carries a fraction only where there is one, and the bar is health over the maximum
    // of 100.
    const Case cases[] = {{100, "100", 1}, {87.5f, "87.5", 0.875f}, {3, "3", 0.03f}};
    for (const Case& c : cases) {
        heart->health = c.health;
        world().Step();
        EXPECT_EQ(Shown(), c.text);
        EXPECT_FLOAT_EQ(Bar(), c.bar);
    }
}

TEST_F(PlayerHeartManagerTest, ReadOutsTruncateTowardZero) {
    struct Case {
        float health;
        int shown;
    };
    // Truncation, not flooring: -0.5 reads 0 and -15.7 reads -15, where rounding down would give
    // -1 and -16. A player with 0.5 points left therefore also reads 0.
    const Case cases[] = {{99.9f, 99}, {100, 100}, {0.5f, 0}, {-0.5f, 0}, {-15.7f, -15}};
    for (const Case& c : cases) {
        heart->health = c.health;
        EXPECT_EQ(heart->GetHealth(), c.shown) << c.health;
    }
    heart->maxHealth = 150.9f;
    EXPECT_EQ(heart->GetMaxHealth(), 150);
}

// Points far outside int's range (or without a value) read as the nearest end
// of the range, and NaN as 0: a plain cast of them is undefined.
TEST_F(PlayerHeartManagerTest, ReadOutsClampWhatAnIntCannotHold) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        float value;
        int shown;
    };
    // 2^31 is one past the largest int and clamps, while -2^31 is exactly the smallest int. The
    // largest float below 2^31 is 2^31 - 128 and must come through unchanged.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {kInf, kMax},
        {-kInf, kMin},
        {3e9f, kMax},
        {-3e9f, kMin},
        {2147483648.0f, kMax},
        {-2147483648.0f, kMin},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {std::numeric_limits<float>::max(), kMax},
        {std::numeric_limits<float>::lowest(), kMin},
    };
    for (const Case& c : cases) {
        heart->health = c.value;
        heart->maxHealth = c.value;
        EXPECT_EQ(heart->GetHealth(), c.shown) << c.value;
        EXPECT_EQ(heart->GetMaxHealth(), c.shown) << c.value;
    }
    // Finite blows can still run the points past any int.
    heart->health = 100;
    // Each blow is finite and so passes the damage check, but 100 - 6e38 is beyond a float and
    // becomes minus infinity, which still reads as the smallest int.
    heart->TakeDamage(3e38f);
    heart->TakeDamage(3e38f);
    EXPECT_EQ(heart->GetHealth(), kMin);
}

// A blow without a value would leave the points without one (and every later
// read-out with them): it is ignored with a warning, whatever the entry point.
TEST_F(PlayerHeartManagerTest, NanAndInfiniteDamageIsIgnoredWithAWarning) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float blows[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf};
    int expectedWarnings = 0;
    for (float blow : blows) {
        heart->health = 60;
        heart->TakeDamage(blow);
        EXPECT_FALSE(VignetteShown()) << blow;
        EXPECT_FALSE(heart->IsCallPending("EndDamage")) << blow;
        heart->TakeDamage({1, 0, 0}, {0, 0, 1}, blow, nullptr, nullptr);
        // Starts as true, so that the false below proves the call wrote it even for an ignored
        // blow.
        bool isDead = true;
        heart->TakeDamage(blow, isDead);
        EXPECT_FALSE(isDead) << "reports the owner's state, " << blow;
        HealthManager::DamageInfo info({0, 0, 0}, {0, 0, 1}, blow, nullptr, nullptr);
        heart->HitCallback(info);
        EXPECT_FLOAT_EQ(heart->health, 60) << blow;
        EXPECT_EQ(heart->GetHealth(), 60) << blow;
        // One warning for each of the four ways in: plain, located, with the dead flag and by the
        // callback. Three blows give 12, with the nan warnings at 0 to 3 and those for inf from 4.
        expectedWarnings += 4;
    }
    const auto warnings = tw.log().Texts(fps::LogLevel::Warning);
    ASSERT_EQ(static_cast<int>(warnings.size()), expectedWarnings);
    EXPECT_NE(warnings[0].find("Player: ignored a blow of nan damage"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[4].find("of inf damage"), std::string::npos) << warnings[4];
    // Runs several overlay passes, where a spoiled health could show up as a death.
    world().StepFrames(5);
    EXPECT_EQ(deaths, 0);
}

TEST_F(PlayerHeartManagerTest, DamageVariantsAndWhatTheyReport) {
    struct Case {
        float health;
        float damage;
        bool isDead;
        float after;
    };
    // Exactly 0 counts as dead, and a blow of 0 on -5 points still reports it. No frame runs
    // between the rows, so the answer comes from the points and not from `dead`, which is set in
    // the overlay pass.
    const Case cases[] = {
        {20, 20, true, 0},
        {30, 20, false, 10},
        {10, 25, true, -15},
        {-5, 0, true, -5},  // already at or below 0
    };
    for (const Case& c : cases) {
        heart->health = c.health;
        // Set to the opposite of the expected answer, so an argument left untouched fails.
        bool isDead = !c.isDead;
        heart->TakeDamage(c.damage, isDead);
        EXPECT_EQ(isDead, c.isDead) << c.health << " - " << c.damage;
        EXPECT_FLOAT_EQ(heart->health, c.after);
    }
    heart->health = 50;
    heart->TakeDamage({1, 0, 0}, {0, 0, 1}, 12, nullptr, nullptr);
    EXPECT_FLOAT_EQ(heart->health, 38);
    EXPECT_FALSE(VignetteShown()) << "only the plain hit shows the vignette";
    EXPECT_FALSE(heart->IsCallPending("EndDamage"));
}

TEST_F(PlayerHeartManagerTest, HealsAreCappedAtMaximumButNotRaisedFromBelowZero) {
    struct Case {
        const char* what;
        float health;
        bool pickUp;
        int amount;
        bool replace;
        float after;
    };
    // Only the upper end is capped: 90 + 30 stops at 100, but -20 + 10 stays at -10 and a
    // replacement of -30 is taken as it is.
    const Case cases[] = {
        {"pick-up", 50, true, 30, false, 80},
        {"pick-up past the cap", 90, true, 30, false, 100},
        {"pick-up below zero", -20, true, 10, false, -10},
        {"replace past the cap", 50, false, 150, true, 100},
        {"replace below zero", 50, false, -30, true, -30},
        {"add", 50, false, 30, false, 80},
        {"add past the cap", 90, false, 30, false, 100},
    };
    for (const Case& c : cases) {
        heart->health = c.health;
        if (c.pickUp)
            heart->OnPickUp(c.amount);
        else
            heart->SetHealth(c.amount, c.replace);
        EXPECT_FLOAT_EQ(heart->health, c.after) << c.what;
    }
}

TEST_F(PlayerHeartManagerTest, MedicalKitsHealThroughTheHubWhileEnabled) {
    heart->health = 40;
    // The hub is shared by the whole process, so the subscription has to follow the component's
    // enabled state and lifetime. The empty check at the end makes sure that nothing is left for
    // later tests.
    kx_EventHandler::DispatchPickUpHealth(25);
    EXPECT_FLOAT_EQ(heart->health, 65);
    heart->SetEnabled(false);
    kx_EventHandler::DispatchPickUpHealth(25);
    EXPECT_FLOAT_EQ(heart->health, 65);
    heart->SetEnabled(true);
    // 75 means one delivery; a doubled subscription would give 85.
    kx_EventHandler::DispatchPickUpHealth(10);
    EXPECT_FLOAT_EQ(heart->health, 75) << "one subscription after re-enabling";
    EXPECT_EQ(kx_EventHandler::onPickUpHealth.Count(), 1u);
    world().Destroy(heart->Owner());
    world().Step();
    EXPECT_TRUE(kx_EventHandler::onPickUpHealth.Empty());
}

TEST_F(PlayerHeartManagerTest, TheHitCallbackMessageLandsAsALocatedBlow) {
    fps::SceneObject& attacker = world().CreateObject("Attacker");
    HealthManager::DamageInfo info({1, 2, 3}, {0, 0, 1}, 17, nullptr, &attacker);
    // Send returns how many components took the message. The blow lands in the located form, which
    // shows no vignette: 100 - 17 = 83.
    EXPECT_EQ(heart->Owner().Send("HitCallback", fps::AnyRef::Of(info)), 1);
    EXPECT_FLOAT_EQ(heart->health, 83);
    EXPECT_FALSE(VignetteShown());
}

TEST_F(PlayerHeartManagerTest, HealthTakesNoKitTick) {
    auto* kit = world().Find("Kit")->GetComponent<kx_UpdateManager>();
    // The component counts as registered, yet it sits in none of the kit's four update lists, so
    // their counts add up to 0.
    EXPECT_TRUE(heart->isRegister);
    EXPECT_EQ(kit->regularUpdateArrayCount + kit->fixedUpdateArrayCount +
                  kit->lateUpdateArrayCount + kit->slowUpdateArrayCount,
              0);
}

// A health with only the required read-outs: the defaults of the base apply.
class Crate : public HealthManager {
    FPS_TYPE(Crate, HealthManager)

public:
    int GetHealth() override { return 1; }
    int GetMaxHealth() override { return 1; }
};
void Crate::Reflect(fps::TypeBuilder<Crate>&) {}

TEST_F(PlayerHeartManagerTest, TheBaseDefaultsChangeNothingAndReportDead) {
    fps::Register<Crate>();
    Crate* crate = world().CreateObject("Crate").AddComponent<Crate>();
    HealthManager& health = *crate;
    // Primed with the wrong answer. The base writes `dead` into it and ignores the damage, so the
    // first call gives false and, once the flag is set by hand, the second gives true.
    bool isDead = true;
    health.TakeDamage(10, isDead);
    EXPECT_FALSE(isDead);
    crate->dead = true;
    health.TakeDamage(10, isDead);
    EXPECT_TRUE(isDead);
    health.TakeDamage(10);
    HealthManager::DamageInfo info({}, {}, 5, nullptr, nullptr);
    EXPECT_EQ(crate->Owner().Send("HitCallback", fps::AnyRef::Of(info)), 1);
    EXPECT_EQ(crate->GetHealth(), 1);
}

// The level's damage indicator, found by the health before its first frame:
// a blow that comes with its direction points it back toward the shooter.
TEST(PlayerHeartManagerIndicatorTest, BlowsWithADirectionPointTheLevelsIndicator) {
    fps::RegisterCoreTypes();
    fps::RegisterUiTypes();
    fps::RegisterRenderTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    world.CreateObject("Kit").AddComponent<kx_UpdateManager>();
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();  // at the origin, facing +Z
    fps::SceneObject& hud = world.CreateObject("Hud");
    hud.AddComponent<fps::Canvas>();
    fps::SceneObject& centre = world.CreateObject("Indicator", &hud.GetTransform());
    // Built while switched off, so that the arcs are listed before the indicator starts.
    centre.SetActive(false);
    centre.AddComponent<fps::RectTransform>();
    fps::SceneObject& arc = world.CreateObject("Arc", &centre.GetTransform());
    arc.AddComponent<fps::RectTransform>();
    auto* image = arc.AddComponent<fps::Image>();
    auto* indicator = centre.AddComponent<kx_DamageIndicator>();
    indicator->arcs = {fps::Ref<fps::Image>(image)};
    centre.SetActive(true);
    // Made after the indicator, which it finds by itself in the step that follows.
    auto* heart = world.CreateObject("Player").AddComponent<PlayerHeartManager>();
    world.Step();
    ASSERT_EQ(heart->damageIndicator.Get(), indicator);

    struct Row {
        const char* what;
        std::function<void()> hit;
        float health;
        bool vignette;
        float x;  // the arc's side: -1 left, 1 right, 0 none shown
    };
    fps::SceneObject& vignette = world.CreateObject("Vignette");
    vignette.SetActive(false);
    heart->vignetteRed.Reset(&vignette);
    // Directions are those of travel: a blow going +X came from the left, at -90 degrees, and one
    // going -X from the right, at +90. The rows share one health and must run in order: 100, 90,
    // 80, 70, and the last blow leaves it at 70.
    const Row rows[] = {
        {"a bullet from the left",
         [&] {
             heart->TakeDamageFrom(10, {1, 0, 0});
         },
         90, true, -1},
        {"a hit callback from the right",
         [&] {
             heart->TakeDamage({0, 1, 0}, {-1, 0, 0}, 10, nullptr, nullptr);
         },
         80, false, 1},
        {"a plain hit", [&] { heart->TakeDamage(10.0f); }, 70, true, 0},
        {"a blow of no number",
         [&] {
             heart->TakeDamageFrom(NAN, {1, 0, 0});
         },
         70, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Hides the vignette now, so that a flash from the row before isn't taken for this row's.
        heart->EndDamage();
        world.StepFrames(200);  // the last arc has faded
        ASSERT_EQ(indicator->ShownCount(), 0);
        r.hit();
        world.Step();
        EXPECT_FLOAT_EQ(heart->health, r.health);
        EXPECT_EQ(vignette.ActiveSelf(), r.vignette);
        EXPECT_EQ(indicator->ShownCount(), r.x != 0 ? 1 : 0);
        if (r.x != 0) {
            EXPECT_NEAR(indicator->ArcBearing(0), 90 * r.x, 0.1f);
        }
    }
}

}  // namespace
