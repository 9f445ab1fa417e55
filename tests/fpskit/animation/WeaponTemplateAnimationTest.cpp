// The shipped weapon templates with their first-person animations: the
// weapon's draw, hide, fire and reload timings follow the clips' lengths.
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelLibrary.h"
#include "fpskit/animation/kx_WeaponAnimation.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

class WeaponTemplateAnimationTest : public GunTest {
protected:
    // Copies a weapon template under the fixture's holder and points anim and clips at that copy,
    // so they follow the latest spawn. A missing template fails the expectation and returns null,
    // which the caller has to check before use.
    kx_Gun* Spawn(const char* name) {
        LoadError e;
        SceneObject* root = world().Templates().TryGet(std::string("weapons/") + name, e);
        EXPECT_NE(root, nullptr) << e.Message();
        if (!root) return nullptr;
        SceneObject& copy = world().Instantiate(*root, &holder->GetTransform());
        anim = copy.GetComponentInChildren<kx_WeaponAnimation>();
        clips = copy.GetComponentInChildren<ClipPlayer>();
        EXPECT_TRUE(anim && clips) << name;
        return copy.GetComponent<kx_Gun>();
    }
    // The expected lengths are read from the models, so the tests follow the clips when these
    // change. A missing model or clip gives -1, which cannot be mistaken for a real length.
    float Clip(const char* model, const char* clip) {
        auto m = Models().Load(std::string("models/") + model + ".gltf");
        return m && m->FindClip(clip) ? m->FindClip(clip)->length : -1;
    }
    kx_WeaponAnimation* anim = nullptr;
    ClipPlayer* clips = nullptr;
};

TEST_F(WeaponTemplateAnimationTest, DrawingTakesTheDrawClipAndHidingTheHideClip) {
    struct Case {
        const char* name;
        const char* model;
    };
    const Case cases[] = {
        {"Pistol", "pistol"}, {"AssaultRifle", "assault_rifle"}, {"SniperRifle", "sniper_rifle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun* g = Spawn(c.name);
        ASSERT_NE(g, nullptr);
        const float draw = Clip(c.model, "Draw");
        ASSERT_GT(draw, 0);
        world().Step();
        EXPECT_TRUE(clips->IsPlaying("Draw"));
        EXPECT_FALSE(g->CanFire()) << "not yet drawn";
        // The two waits end about 0.1 s before and 0.05 s after the end of the draw, so a gun that
        // is ready too early or too late is noticed.
        StepSeconds(draw - 0.1);
        EXPECT_FALSE(g->CanFire()) << "not yet: the draw lasts " << draw << " s";
        StepSeconds(0.15);
        EXPECT_TRUE(g->CanFire());
        EXPECT_FLOAT_EQ(g->DisableWeapon(false), Clip(c.model, "Hide"));
        EXPECT_TRUE(clips->IsPlaying("Hide"));
        world().Destroy(g->Owner());
        world().Step();
    }
}

TEST_F(WeaponTemplateAnimationTest, AMagazineReloadStretchesItsClipOverTheReloadTime) {
    kx_Gun* g = Spawn("AssaultRifle");
    ASSERT_NE(g, nullptr);
    StepSeconds(1);
    g->SetBulletsLeft(5);
    Tap(KeyCode::R);
    // The reload begins a short delay after the key, counted as 0.2 s in the shotgun test, so the
    // clip is running by now. Waiting the full reload time from here goes about 0.1 s past its
    // end.
    StepSeconds(0.3);
    ASSERT_TRUE(clips->IsPlaying("Reload"));
    EXPECT_NEAR(clips->GetState("Reload")->speed, Clip("assault_rifle", "Reload") / g->ReloadTime(),
                1e-5f);
    EXPECT_FLOAT_EQ(g->GetReloadTime(), g->ReloadTime());
    StepSeconds(g->ReloadTime());
    EXPECT_EQ(g->bulletsLeft(), g->BulletsPerMagazine());
    EXPECT_FALSE(clips->IsPlaying("Reload"));
}

TEST_F(WeaponTemplateAnimationTest, AShotgunReloadsShellByShellAtTheAnimationsPace) {
    kx_Gun* g = Spawn("PumpShotgun");
    ASSERT_NE(g, nullptr);
    StepSeconds(1.5);
    const int magazine = g->BulletsPerMagazine();
    g->SetBulletsLeft(magazine - 3);
    const float open = Clip("pump_shotgun", "StartReload"),
                close = Clip("pump_shotgun", "AfterReload");
    const float insert = anim->InsertSpeed;
    EXPECT_NEAR(g->GetReloadTime(), open + close + 3 * Clip("pump_shotgun", "Insert") / insert,
                1e-4f);
    Tap(KeyCode::R);
    // The checks fall in the middle of a shell, away from the moment it is added. Counted from the
    // end of the opening they come at 0.5, 1.5 and 3.5 inserts, the last with the closing on top,
    // when 0, 1 and 3 shells are in.
    StepSeconds(0.2 + open + 0.5 * insert);  // the reload's delay, the opening, half a shell
    EXPECT_TRUE(g->isReloading);
    EXPECT_EQ(g->bulletsLeft(), magazine - 3);
    StepSeconds(insert);
    EXPECT_EQ(g->bulletsLeft(), magazine - 2) << "one shell per InsertSpeed seconds";
    StepSeconds(2 * insert + close);
    EXPECT_EQ(g->bulletsLeft(), magazine);
    EXPECT_FALSE(g->isReloading);
    EXPECT_TRUE(g->CanFire());
}

TEST_F(WeaponTemplateAnimationTest, EachHipShotPlaysAFireClip) {
    kx_Gun* g = Spawn("Pistol");
    ASSERT_NE(g, nullptr);
    StepSeconds(1);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 1);
    // A hip shot may use any of the three clips, so the test accepts whichever is playing.
    EXPECT_TRUE(clips->IsPlaying("Fire") || clips->IsPlaying("Fire2") || clips->IsPlaying("Fire3"));
}

}  // namespace
}  // namespace fps::test
