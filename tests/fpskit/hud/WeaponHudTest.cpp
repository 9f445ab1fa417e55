/*
 * Exercises the weapon HUD through a simulated world: guns are made, buttons pressed or events
 * raised, frames stepped, and the resulting widget sizes, colours, texts and active flags read
 * back. WeaponHudTest covers the crosshair, hit marker and ammo readout. SniperScopeTest adds a
 * scoped rifle, its overlay and a probe standing in for the camera's breathing motion. Both build
 * on GunTest, so their SetUp runs the base's first, and frames must be stepped before eased values
 * settle. The remaining tests check instance lookup, the ammo gradient and the count pattern
 * without that fixture.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "fpskit/hud/kx_Crosshair.h"
#include "fpskit/hud/kx_EquippedWeaponUI.h"
#include "fpskit/hud/kx_ScopeUI.h"
#include "fpskit/hud/kx_SniperScope.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

// The fixture's player with a crosshair (a generic look and one for the
// sniper) and the equipped-weapon readout on a canvas.
class WeaponHudTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        SceneObject& hud = world().CreateObject("Hud");
        // The canvas stays inactive until the references below are assigned, so the components
        // start up with their rectangles, looks and texts in place. Activating it earlier would
        // start them on empty references.
        hud.SetActive(false);
        hud.AddComponent<Canvas>();
        SceneObject& root = world().CreateObject("Root", &hud.GetTransform());
        rootRect = root.AddComponent<RectTransform>();
        rootRect->SetSize({50, 50});
        arm = root.AddComponent<Image>();
        generic = MakeLook("Generic", hud, 50, 75, 35);
        sniper = MakeLook("SniperLook", hud, 30, 40, 10);
        crosshair = hud.AddComponent<kx_Crosshair>();
        crosshair->RootContent.Reset(rootRect);
        crosshair->genericCrosshair.Reset(generic);
        // Only the sniper type gets a look of its own; the rifle and knife used below have no
        // entry and so exercise the fallback to the generic look.
        crosshair->weaponCrosshairs = {{GunType::Sniper, Ref<kx_UCrosshairInfo>(sniper)}};
        SceneObject& marker = world().CreateObject("HitMarker", &hud.GetTransform());
        hitRect = marker.AddComponent<RectTransform>();
        // The hit marker's resting size. The test below expects growth from this width of 10 to
        // 25, so changing it means changing those bounds too.
        hitRect->SetSize({10, 10});
        hitImage = marker.AddComponent<Image>();
        crosshair->HitMarkerRoot.Reset(hitRect);
        crosshair->HitMarkerColor = {1, 0, 0, 1};
        crosshair->Duration = 0.5f;
        readout = hud.AddComponent<kx_EquippedWeaponUI>();
        readout->AmmoText.Reset(Label(hud, "Ammo"));
        readout->ClipText.Reset(Label(hud, "Clips"));
        readout->FireTypeText.Reset(Label(hud, "Mode"));
        hud.SetActive(true);
    }
    // The three sizes are those at rest, after a shot and while aiming. The fixture's two looks
    // differ in all three (50, 75, 35 against 30, 40, 10), so a measured size tells which look is
    // in force.
    kx_UCrosshairInfo* MakeLook(const char* name, SceneObject& parent, float normal, float fire,
                                float aim) {
        SceneObject& o = world().CreateObject(name, &parent.GetTransform());
        auto* look = o.AddComponent<kx_UCrosshairInfo>();
        look->NormalScaleAmount = normal;
        look->OnFireScaleAmount = fire;
        look->OnAimScaleAmount = aim;
        return look;
    }
    Text* Label(SceneObject& parent, const char* name) {
        return world().CreateObject(name, &parent.GetTransform()).AddComponent<Text>();
    }
    std::string Shown(const Ref<Text>& t) const { return t->GetText(); }

    // These point at components living in the world's objects; the fixture does not delete them.
    RectTransform* rootRect = nullptr;
    RectTransform* hitRect = nullptr;
    Image* hitImage = nullptr;
    Image* arm = nullptr;
    kx_UCrosshairInfo* generic = nullptr;
    kx_UCrosshairInfo* sniper = nullptr;
    kx_Crosshair* crosshair = nullptr;
    kx_EquippedWeaponUI* readout = nullptr;
};

TEST_F(WeaponHudTest, TheHitMarkerGrowsAndFadesOnEachHitAndRestarts) {
    Steps(1);
    EXPECT_EQ(hitImage->GetColor().r, 1.0f);
    EXPECT_EQ(hitImage->GetColor().g, 0.0f);  // given the marker's colour
    EXPECT_EQ(hitImage->GetColor().a, 0.0f);  // hidden until a hit
    kx_EventHandler::DispatchLocalPlayerHitEnemy({});  // the player's shot hurt an enemy
    // Half of the 0.5 s Duration set in SetUp, so both width and opacity must lie strictly between
    // their end values.
    StepSeconds(0.25);
    EXPECT_GT(hitRect->Width(), 10.0f);
    EXPECT_LT(hitRect->Width(), 25.0f);
    EXPECT_GT(hitImage->GetColor().a, 0.0f);
    EXPECT_LT(hitImage->GetColor().a, 1.0f);
    const float midway = hitRect->Width();
    // Called directly this time, without the event. The width must drop below its midway value,
    // which shows that the animation starts again instead of continuing or being ignored while one
    // is running.
    crosshair->OnHit();  // a new hit starts the marker over
    Steps(1);
    EXPECT_LT(hitRect->Width(), midway);
    EXPECT_GT(hitImage->GetColor().a, 0.9f);
    // Twice the marker's Duration, so the animation has ended: the width must rest at its final 25
    // and not keep growing.
    StepSeconds(1);
    EXPECT_FLOAT_EQ(hitRect->Width(), 25.0f);
    EXPECT_NEAR(hitImage->GetColor().a, 0.0f, 1e-4f);
    EXPECT_GE(crosshair->hitDuration, 1.0f);
}

TEST_F(WeaponHudTest, TheReadoutAndTheCrosshairFollowAWeaponSwitch) {
    kx_Gun* rifle = MakeGun(kRifle);
    Steps(2);
    EXPECT_EQ(Shown(readout->AmmoText), "30");
    EXPECT_EQ(Shown(readout->ClipText), std::to_string(rifle->numberOfClips));
    EXPECT_EQ(Shown(readout->FireTypeText), "AUTO");
    EXPECT_EQ(readout->AmmoText->GetColor().g, 1.0f);  // a full magazine: the last key
    EXPECT_TRUE(generic->Owner().ActiveSelf());
    EXPECT_FALSE(sniper->Owner().ActiveSelf());

    // Switch to the sniper rifle: its look is shown and takes over the sizes.
    rifle->Owner().SetActive(false);
    // With infinite ammo the clip text becomes a symbol instead of a number, while the fire mode
    // is still read from the gun.
    kx_Gun* scoped = MakeGun(kSniper, [](kx_Gun& g) { g.HaveInfinityAmmo = true; });
    Steps(1);
    EXPECT_TRUE(sniper->Owner().ActiveSelf());
    EXPECT_EQ(crosshair->GetCrosshair(), sniper);
    EXPECT_EQ(Shown(readout->FireTypeText), "SINGLE");
    EXPECT_EQ(Shown(readout->ClipText), "∞");
    // Reset applies the resting size at once, with no frames stepped. Getting 30 and not 50 proves
    // that the sizes now come from the sniper look.
    crosshair->Reset();
    EXPECT_EQ(rootRect->Size().x, 30);

    // The knife reads "--" in white.
    scoped->Owner().SetActive(false);
    MakeGun(kKnife);
    Steps(1);
    EXPECT_EQ(Shown(readout->AmmoText), "--");
    EXPECT_EQ(Shown(readout->ClipText), "--");
    EXPECT_EQ(readout->ClipText->GetColor().b, 1.0f);
    // A type without a look of its own shows the generic one again.
    EXPECT_TRUE(generic->Owner().ActiveSelf());
    EXPECT_FALSE(sniper->Owner().ActiveSelf());
}

TEST_F(WeaponHudTest, AShotWidensTheCrosshairWhichEasesBackAndAimingFadesIt) {
    MakeGun(kRifle);
    Steps(30);  // drawn and ready
    Press(KeyCode::Mouse0);
    // One frame with the button down is enough for a shot. The size is read straight afterwards,
    // before it has eased back from the kick towards 50.
    world().Step();
    Release(KeyCode::Mouse0);
    ASSERT_GT(shots, 0);
    EXPECT_GT(rootRect->Size().x, 60);  // kicked towards 75
    StepSeconds(2);
    EXPECT_NEAR(rootRect->Size().x, 50, 1);
    EXPECT_NEAR(crosshair->Alpha(), 1, 1e-3);

    // The held weapon tells the crosshair it aims, every frame.
    Press(fps::MouseButton(1));
    StepSeconds(1.5);
    ASSERT_TRUE(crosshair->isAim);
    EXPECT_NEAR(rootRect->Size().x, 35, 1);
    EXPECT_LT(crosshair->Alpha(), 0.05f);
    EXPECT_LT(arm->GetColor().a, 0.05f);
    // Crouching shrinks it by the reduction on both axes.
    Release(fps::MouseButton(1));
    // Aiming was released first, so the size heads for the resting 50 and not the aiming 35.
    // Crouching then takes 8 off it, giving 42. The event carries the old state first and the new
    // one second.
    kx_EventHandler::onLocalPlayerStateChanged.Raise(PlayerState::Idle, PlayerState::Crouching);
    StepSeconds(2);
    EXPECT_NEAR(rootRect->Size().x, 42, 1);
    EXPECT_NEAR(arm->GetColor().a, 1, 0.01f);
}

// The displays are asked for every frame; one that arrives after a miss is
// found by the next call, even when a destroy left the world with as many
// components as at the miss.
template <class Display, class Base>
void ExpectALateDisplayIsFound() {
    TestWorld tw;
    World& world = tw.world();
    SceneObject& other = world.CreateObject("Other");
    other.AddComponent<Canvas>();
    // This call has to come before the display exists: it produces the miss whose remembered
    // result could otherwise hide the later arrival.
    EXPECT_EQ(Base::Instance(), nullptr);
    world.Destroy(other);
    world.Step();
    Display* display = world.CreateObject("Display").template AddComponent<Display>();
    EXPECT_EQ(Base::Instance(), display);
}

TEST(WeaponHudInstance, ADisplayArrivingAfterAMissIsFound) {
    ExpectALateDisplayIsFound<kx_Crosshair, kx_CrosshairBase>();
    ExpectALateDisplayIsFound<kx_EquippedWeaponUI, kx_EquippedWeaponUIBase>();
    ExpectALateDisplayIsFound<kx_WeaponLoadoutUI, kx_WeaponLoadoutUIBase>();
}

TEST_F(WeaponHudTest, ResetRestoresTheNormalSizeAndTheRotationAtCreation) {
    // A crosshair drawn as an X: its rectangle starts turned by 45 degrees.
    SceneObject& hud = world().CreateObject("TiltedHud");
    hud.SetActive(false);
    hud.AddComponent<Canvas>();
    auto* rect = world().CreateObject("Root", &hud.GetTransform()).AddComponent<RectTransform>();
    rect->SetSize({60, 60});
    rect->SetRotationAngle(45);
    auto* tilted = hud.AddComponent<kx_Crosshair>();
    tilted->RootContent.Reset(rect);
    tilted->genericCrosshair.Reset(MakeLook("Look", hud, 40, 70, 20));
    hud.SetActive(true);
    // The starting angle is captured by the time the object is active, which is why the rectangle
    // was turned before activation.
    EXPECT_NEAR(tilted->InitialRotation.z, 45, 1e-3f);

    // Both values are disturbed so that Reset has something to restore. They come back from
    // different places: the size from the look's normal 40, not the 60 the rectangle had at
    // creation, and the angle from the captured 45.
    rect->SetSize({90, 90});
    rect->SetRotationAngle(-10);
    tilted->Reset();
    EXPECT_FLOAT_EQ(rect->Size().x, 40);
    EXPECT_FLOAT_EQ(rect->Size().y, 40);
    EXPECT_NEAR(rect->RotationAngle(), 45, 1e-3f);
}

TEST(EquippedWeaponUI, TheAmmoColourRunsAlongItsGradient) {
    kx_EquippedWeaponUI ui;
    // Three evenly spaced keys sit at 0, 0.5 and 1. At 0.25 the colour is halfway from red to
    // yellow, so green is 0.5; at 0.75 it is halfway from yellow to green, so red is 0.5. An input
    // of 2 is held at the last key, where red is 0.
    ui.AmmoTextColorGradient = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(ui.GradientAt(0).g, 0.0f);
    EXPECT_FLOAT_EQ(ui.GradientAt(0.25f).g, 0.5f);
    EXPECT_FLOAT_EQ(ui.GradientAt(0.75f).r, 0.5f);
    EXPECT_EQ(ui.GradientAt(2).r, 0.0f);
}

}  // namespace
}  // namespace fps::test

namespace fps::test {
namespace {

// Takes the place of the player's camera motion and keeps the arguments of the latest breathing
// call, so tests can see when the scope starts and stops it. Camera rotation is ignored.
class BreathProbe : public kx_CameraMotionBase {
    FPS_TYPE(BreathProbe, kx_CameraMotionBase)

public:
    void AddCameraRotation(Vector3) override {}
    void SetActiveBreathing(bool active, float amplitude) override {
        breathing = active;
        lastAmplitude = amplitude;
    }
    bool breathing = false;
    float lastAmplitude = 0;
};
void BreathProbe::Reflect(TypeBuilder<BreathProbe>&) {}

// A sniper rifle with its scope, the overlay and a weapon model the scope hides.
class SniperScopeTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        // The probe's type is registered before it is added as a component. It is then put into
        // the player's references, and those are made the local player's, so breathing requests
        // end up in the probe.
        Register<BreathProbe>();
        breath = player->AddComponent<BreathProbe>();
        refs->cameraMotion.Reset(breath);
        kx_PlayerReferences::SetLocalPlayer(refs);
        SceneObject& hud = world().CreateObject("ScopeHud");
        hud.AddComponent<Canvas>();
        SceneObject& content = world().CreateObject("Content", &hud.GetTransform());
        // Only the content child starts hidden; the overlay component sits on its active parent
        // and can therefore run and show it.
        content.SetActive(false);
        overlay = hud.AddComponent<kx_ScopeUI>();
        overlay->content.Reset(&content);
        overlay->scopeImage.Reset(content.AddComponent<Image>());
        // The callback attaches the scope and a child model to the gun being made. Listing the
        // model in OnScopeDisable is what makes the scope hide it.
        rifle = MakeGun(kSniper, [this](kx_Gun& g) {
            model = &world().CreateObject("Model", &g.GetTransform());
            scope = g.Owner().AddComponent<kx_SniperScope>();
            scope->scopeTexture.Reset(&sprite);
            scope->OnScopeDisable = {Ref<SceneObject>(model)};
        });
        Steps(30);
    }
    void TearDown() override {
        // The local player is static state that outlasts a test, so it is cleared before the base
        // fixture takes down the player it refers to.
        kx_PlayerReferences::SetLocalPlayer(nullptr);
        GunTest::TearDown();
    }
    Sprite sprite;
    BreathProbe* breath = nullptr;
    kx_ScopeUI* overlay = nullptr;
    kx_Gun* rifle = nullptr;
    kx_SniperScope* scope = nullptr;
    SceneObject* model = nullptr;
};

TEST_F(SniperScopeTest, AimingFadesTheOverlayInAfterItsDelayAndHidesTheModel) {
    Press(fps::MouseButton(1));
    world().Step();
    ASSERT_TRUE(scope->aiming);
    EXPECT_TRUE(breath->breathing);
    EXPECT_FLOAT_EQ(breath->lastAmplitude, 0.14f);
    StepSeconds(0.15);
    EXPECT_EQ(overlay->Alpha(), 0);  // still within the 0.2 s delay
    EXPECT_TRUE(model->ActiveSelf());
    // About 0.5 s have now passed since the press: past the 0.2 s delay and long enough for the
    // fade to finish. The model goes only with the overlay, not at the moment of aiming.
    StepSeconds(0.35);
    EXPECT_NEAR(overlay->Alpha(), 1, 1e-3);
    EXPECT_FALSE(model->ActiveSelf());
    Release(fps::MouseButton(1));
    StepSeconds(0.5);
    EXPECT_FALSE(scope->aiming);
    EXPECT_FALSE(breath->breathing);
    EXPECT_NEAR(overlay->Alpha(), 0, 1e-3);
    EXPECT_TRUE(model->ActiveSelf());
}

TEST_F(SniperScopeTest, SwitchingWeaponWhileScopedStopsTheBreathingAndShowsTheModel) {
    Press(fps::MouseButton(1));
    StepSeconds(0.6);
    ASSERT_FALSE(model->ActiveSelf());
    ASSERT_TRUE(breath->breathing);
    // No frame is stepped between this and the checks. Putting the weapon away must itself undo
    // the scope's effects, and the overlay's content is hidden at once instead of fading.
    rifle->Owner().SetActive(false);  // the weapon manager puts it away
    EXPECT_FALSE(breath->breathing);
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_FALSE(overlay->content->ActiveSelf());
    Release(fps::MouseButton(1));
}

TEST_F(SniperScopeTest, AScopeWithoutAPictureNeverShowsTheOverlay) {
    // The button is then held for 0.6 s, well beyond the delay, so the unchanged overlay and model
    // show a refusal to aim and not a wait.
    scope->scopeTexture.Reset();
    Press(fps::MouseButton(1));
    StepSeconds(0.6);
    EXPECT_FALSE(scope->aiming);
    EXPECT_EQ(overlay->Alpha(), 0);
    EXPECT_TRUE(model->ActiveSelf());
}

}  // namespace
}  // namespace fps::test

namespace {

TEST(EquippedWeaponCount, BothCountsFillThePatternWhereverItPutsThem) {
    // The reserve is text, so it can carry the infinity symbol. The rows cover swapped order, a
    // pattern that leaves out the reserve, a zero count, and an unknown placeholder: "{2} {0}"
    // with 5 bullets keeps "{2}" as written and gives "{2} 5".
    const struct {
        const char* pattern;
        int bullets;
        const char* reserve;
        const char* shown;
    } cases[] = {
        {"{0} / {1}", 30, "120", "30 / 120"}, {"{0} / {1}", 0, "∞", "0 / ∞"},
        {"{1} : {0}", 7, "3", "3 : 7"},       {"{0}", 12, "4", "12"},
        {"{2} {0}", 5, "1", "{2} 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx_EquippedWeaponUI::FormatCount(c.pattern, c.bullets, c.reserve), c.shown)
            << c.pattern;
}

}  // namespace
