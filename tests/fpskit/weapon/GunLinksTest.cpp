// What a weapon tells the parts around it: the camera shake of each shot,
// its meshes and their draw flash, the body gestures; and the shipped
// weapons as content.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/animation/kx_CameraShaker.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

// One raised shake event, kept with its arguments so that tests can check both how many there were
// and what they carried.
struct Shake {
    ShakerPresent* preset;
    std::string key;
    float influence;
};

// Adds a recorder for the shake event to the weapon scene. The events are kept in the order they
// were raised, so shakes[1] belongs to the second shot.
class GunLinksTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        kx_EventHandler::onLocalPlayerShake.Subscribe(
            [this](ShakerPresent* p, const std::string& key, float influence) {
                shakes.push_back({p, key, influence});
            });
    }
    ShakerPresent* Preset(const char* path) {
        auto* p = world().Assets().Load<ShakerPresent>(path);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a pointer. A missing preset marks the test as
        // failed and yields null.
        EXPECT_NE(p, nullptr) << path;
        return p;
    }
    std::vector<Shake> shakes;
};

TEST_F(GunLinksTest, EachShotShakesTheCameraWithTheWeaponsPreset) {
    ShakerPresent* fire = Preset("shakes/Fire");
    kx_Gun* g = MakeGun(kPistol, [&](kx_Gun& gun) { gun.shakerPresent.Reset(fire); });
    // The shaker sits between the camera and the player, as on the shipped player.
    SceneObject& rig = world().CreateObject("Shaker", &player->GetTransform());
    auto* shaker = rig.AddComponent<kx_CameraShaker>();
    // One second of frames lets the weapon become ready before the first shot.
    Steps(30);
    Tap(KeyCode::Mouse0);
    // Must stop the test on failure, since the next lines index the first element.
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].preset, fire);
    EXPECT_EQ(shakes[0].key, "fpweapon");
    EXPECT_FLOAT_EQ(shakes[0].influence, 1);
    Steps(2);
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_GT(Quaternion::Angle(rig.GetTransform().LocalRotation(), Quaternion::Identity()), 0);

    StepSeconds(1);
    // Aiming needs the button held over the whole half second and through the shot, so it is
    // released after the tap. With the influence at 1 from the hip, the aimed shot reports 0.5.
    Press(MouseButton(1));
    StepSeconds(0.5);
    ASSERT_TRUE(g->isAiming);
    Tap(KeyCode::Mouse0);
    Release(MouseButton(1));
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_FLOAT_EQ(shakes[1].influence, 0.5f) << "half the shake while aiming";

    // Clears the preset on the live weapon. The shot counter still goes from 2 to 3, which proves
    // that the weapon fired and that the missing shake is not just a missing shot.
    g->shakerPresent.Reset();
    StepSeconds(1);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(shakes.size(), 2u) << "no preset, no shake";
}

TEST_F(GunLinksTest, TheWeaponMeshesAreShownHiddenAndFlashedOnTheDraw) {
    SceneObject* meshes[2] = {};
    // The meshes are created inside the callback, while the weapon is still inactive, and are
    // never listed in weaponRenders by hand. The weapon has to find them itself.
    kx_Gun* g = MakeGun(kRifle, [&](kx_Gun& gun) {
        for (int i = 0; i < 2; ++i) {
            meshes[i] = &world().CreateObject("Mesh" + std::to_string(i), &gun.GetTransform());
            meshes[i]->AddComponent<MeshRenderer>();
        }
    });
    std::vector<bool> raised;
    g->onWeaponRendersActive.Subscribe([&](bool active) { raised.push_back(active); });
    g->SetWeaponRendersActive(false);
    ASSERT_EQ(g->weaponRenders.size(), 2u) << "found among the children on first use";
    EXPECT_FALSE(meshes[0]->ActiveSelf());
    EXPECT_FALSE(meshes[1]->ActiveSelf());
    g->SetWeaponRendersActive(true);
    EXPECT_TRUE(meshes[0]->ActiveSelf() && meshes[1]->ActiveSelf());
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));

    // The player's spawn flash takes the meshes each time the weapon is drawn.
    auto* settings = player->AddComponent<kx_PlayerSettings>();
    refs->playerSettings.Reset(settings);
    // The settings were attached after the weapon was first activated, so it is switched off and
    // on to run the draw again with the player's settings in reach.
    g->Owner().SetActive(false);
    g->Owner().SetActive(true);
    ASSERT_EQ(settings->currentWeaponMaterials.size(), 2u);
    // The entry refers to the renderer component itself, in the order the meshes were created.
    EXPECT_EQ(settings->currentWeaponMaterials[0].material.Get(),
              meshes[0]->GetComponent<MeshRenderer>());
}

TEST_F(GunLinksTest, TheBodyGesturesReachTheirAnimator) {
    SceneObject& body = world().CreateObject("Body", &player->GetTransform());
    // The asset database takes ownership of the controller and hands back a base pointer, hence
    // the cast. The raw pointer is then used to fill the graph in place, before the animator
    // receives it.
    auto* controller = static_cast<AnimatorController*>(
        world().Assets().Adopt("test/body", std::make_unique<AnimatorController>()));
    for (const char* name : {"IsFire", "Reload"}) {
        ControllerParameter p;
        p.name = name;
        // The hash is filled in by hand from the same string as the name, as no asset loader
        // builds this controller.
        p.hash = AnimatorHash(name);
        p.kind = ParameterKind::Bool;
        controller->graph.parameters.push_back(p);
    }
    ControllerLayer layer;
    layer.name = "Base";
    // One state without transitions is enough, because the test reads parameters and not the state
    // being played.
    layer.states.push_back({});
    layer.states[0].name = "Idle";
    layer.states[0].hash = AnimatorHash("Idle");
    controller->graph.layers.push_back(layer);
    auto* animator = body.AddComponent<Animator>();
    animator->SetController(controller);
    kx_Gun* g = MakeGun(kPistol, [&](kx_Gun& gun) {
        SceneObject& o = world().CreateObject("Gestures", &gun.GetTransform());
        auto* gestures = o.AddComponent<OtherPlayerAnimation>();
        gestures->anim.Reset(animator);
        // The gesture ends after 0.2 s, about six frames, so the 0.3 s wait below is past it.
        gestures->delay = 0.2f;
        // With two rounds the second shot empties the magazine, and the reload begins without a
        // key press.
        gun.bulletsPerClip = 2;
    });
    Steps(30);
    Tap(KeyCode::Mouse0);
    EXPECT_TRUE(animator->GetBool("IsFire"));
    StepSeconds(0.3);
    EXPECT_FALSE(animator->GetBool("IsFire")) << "over after its delay";
    Tap(KeyCode::Mouse0);
    StepSeconds(0.3);
    EXPECT_TRUE(g->isReloading);
    EXPECT_TRUE(animator->GetBool("Reload"));
    // The reload began within the last 0.3 s, so waiting its full length from here is bound to go
    // past its end.
    StepSeconds(g->ReloadTime());
    EXPECT_FALSE(g->isReloading);
    EXPECT_FALSE(animator->GetBool("Reload"));
}

TEST(ShippedWeaponsTest, EveryWeaponHasACameraShakePreset) {
    // These tests do not use the weapon fixture, so they register the types themselves before any
    // template is loaded.
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    // The names are listed by hand; a new weapon template is covered only once it is added here.
    for (const char* name : {"AssaultRifle", "BurstRifle", "GrenadeLauncher", "HandGrenade",
                             "Knife", "Pistol", "PumpShotgun", "SniperRifle"}) {
        SCOPED_TRACE(name);
        LoadError e;
        SceneObject* t = tw.world().Templates().TryGet(std::string("weapons/") + name, e);
        ASSERT_NE(t, nullptr) << e.Message();
        auto* g = t->GetComponent<kx_Gun>();
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->shakerPresent);
        // Checks the type of the loaded object itself, not just that the reference is set.
        EXPECT_EQ(g->shakerPresent->Type()->name, "ShakerPresent");
    }
}

TEST(ShippedWeaponsTest, AShakePresetThatIsNotAShakeIsALoadError) {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    auto tw = TestWorld::WithTempContent();
    // A valid asset of a registered type, but of the wrong one for the field. The failure below
    // therefore comes from the type check and not from a missing file.
    tw->WriteContent("assets/test/loadout.json", R"({"type": "kx_PlayerClassLoadout"})");
    tw->WriteContent("templates/weapons/Bad.json",
                     R"({"name": "Bad", "components": [{"type": "kx_Gun", "fields": )"
                     R"({"shakerPresent": "test/loadout"}}]})");
    LoadError e;
    // The whole template is refused; the caller gets null and not a weapon with an empty preset.
    EXPECT_EQ(tw->world().Templates().TryGet("weapons/Bad", e), nullptr);
    // The message has to name both the file and the field, so that whoever edits the content can
    // find the mistake.
    EXPECT_NE(e.Message().find("weapons/Bad.json"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("shakerPresent"), std::string::npos) << e.Message();
}

}  // namespace
}  // namespace fps::test
