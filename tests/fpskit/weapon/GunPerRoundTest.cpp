// The weapon with and without a first-person animation: the draw and the per-round reload.
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

// Inserts shells on a timer, as the weapon animation does, and stops after
// the current shell once the reload is cancelled.
class ScriptedWeaponAnimation : public kx_WeaponAnimationBase {
    FPS_TYPE(ScriptedWeaponAnimation, kx_WeaponAnimationBase)
public:
    // Seconds per shell. Insert() and GetAnimationDuration() share it, so the reported length
    // matches the actual one: 6 shells take 3 s.
    static constexpr float kInsert = 0.5f;
    kx_Gun* gun = nullptr;
    bool cancelled = false;
    int fires = 0;
    float PlayFire(AnimationFlags) override { return ++fires, 0.2f; }
    // The first data entry is the number of shells to insert. Without the SplitReload flag, or
    // with no data, no routine starts.
    void PlayReload(float, std::span<const int> data, AnimationFlags flags,
                    std::function<void()>) override {
        if (!(flags & SplitReload) || data.empty()) return;
        cancelled = false;
        StartRoutine(Insert(data[0]));
    }
    float PlayTakeIn() override { return 0.3f; }
    float PlayTakeOut() override { return 0.25f; }
    // Cancelling raises a flag and leaves the routine running, which is how the shell in hand
    // still gets in.
    void CancelAnimation(WeaponAnimationType type) override {
        if (type == WeaponAnimationType::Reload) cancelled = true;
    }
    float GetAnimationDuration(WeaponAnimationType, std::span<const float> data) override {
        return data.empty() ? 0 : data[0] * kInsert;
    }

private:
    // The flag is read after AddBullet(), so a cancel during the wait still loads that shell.
    // FinishReload() is reached on both ways out, whether the loop breaks or runs to its end.
    Routine Insert(int shells) {
        for (int i = 0; i < shells; ++i) {
            co_await WaitSeconds{kInsert};
            gun->AddBullet(1);
            if (cancelled) break;
        }
        gun->FinishReload();
    }
};
void ScriptedWeaponAnimation::Reflect(TypeBuilder<ScriptedWeaponAnimation>&) {}

class GunAnimationTest : public GunTest {
protected:
    kx_Gun* Shotgun() {
        Register<ScriptedWeaponAnimation>();
        ScriptedWeaponAnimation* a = nullptr;
        // The callback ties the animation to its gun before any reload can start, as Insert() uses
        // the pointer unchecked. The reserve begins at 0 and a test fills it afterwards.
        kx_Gun* g = MakeGun(kShotgun, [&](kx_Gun& gun) {
            gun.bulletsPerClip = 8;
            gun.numberOfClips = 0;
            gun.reloadPer = kx_Gun::ReloadPer::Bullet;
            a = gun.Owner().AddComponent<ScriptedWeaponAnimation>();
            a->gun = &gun;
        });
        anim = a;
        return g;
    }
    ScriptedWeaponAnimation* anim = nullptr;
};

TEST_F(GunAnimationTest, DrawingWaitsForTheTakeIn) {
    kx_Gun* g = Shotgun();
    EXPECT_FALSE(g->CanFire());
    // The take-in lasts 0.3 s: 0.2 s is still inside it, 0.35 s is past it.
    StepSeconds(0.2);
    EXPECT_FALSE(g->CanFire());
    StepSeconds(0.15);
    EXPECT_TRUE(g->CanFire());
    EXPECT_EQ(g->DisableWeapon(false), 0.25f);
}

TEST_F(GunAnimationTest, FiringCutsAPerRoundReloadAfterTheCurrentShell) {
    kx_Gun* g = Shotgun();
    g->numberOfClips = 20;
    g->SetBulletsLeft(2);
    // Lets the 0.3 s draw end, so the key press meets a ready gun.
    StepSeconds(0.4);
    Tap(KeyCode::R);
    // 0.2 s wait, then a shell every 0.5 s: the fourth goes in from 1.7 s to 2.2 s.
    StepSeconds(1.9);
    ASSERT_TRUE(g->isReloading);
    EXPECT_EQ(g->bulletsLeft(), 5);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 0) << "the press cancels the reload instead of firing";
    // About 3.4 s after the R press an uncancelled reload would have inserted all six shells,
    // giving 8 and 14. Cut after the fourth, it gives 2 + 4 = 6 and 20 - 4 = 16.
    StepSeconds(1.5);
    EXPECT_FALSE(g->isReloading);
    EXPECT_EQ(g->bulletsLeft(), 6);
    EXPECT_EQ(g->numberOfClips, 16);
}

TEST_F(GunTest, WithoutAnAnimationAPerRoundWeaponReloadsByMagazine) {
    kx_Gun* g = MakeGun(kShotgun, [](kx_Gun& gun) {
        gun.bulletsPerClip = 8;
        gun.numberOfClips = 0;
        gun.reloadPer = kx_Gun::ReloadPer::Bullet;
    });
    g->numberOfClips = 20;
    g->SetBulletsLeft(2);
    Tap(KeyCode::R);
    // One reload time moves all six missing rounds together: 2 + 6 = 8, 20 - 6 = 14.
    StepSeconds(0.25 + g->ReloadTime());
    EXPECT_EQ(g->bulletsLeft(), 8);
    EXPECT_EQ(g->numberOfClips, 14);
}

}  // namespace
}  // namespace fps::test

namespace fps::test {
namespace {

TEST_F(GunTest, TheShippedShotgunReloadsShellByShellThroughItsAnimation) {
    SceneObject* t = world().Templates().Get("weapons/PumpShotgun");
    ASSERT_NE(t, nullptr);
    SceneObject& o = world().Instantiate(*t, &holder->GetTransform());
    auto* g = o.GetComponent<kx_Gun>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->ReloadsPerBullet());
    // The times come from the shipped template, so the waits here are generous upper bounds, not
    // exact moments.
    StepSeconds(2);
    ASSERT_TRUE(g->CanFire()) << "drawn";
    g->numberOfClips = 20;
    g->SetBulletsLeft(2);
    Tap(KeyCode::R);
    StepSeconds(0.5);
    EXPECT_TRUE(g->isReloading);
    StepSeconds(15);
    EXPECT_FALSE(g->isReloading);
    EXPECT_EQ(g->bulletsLeft(), 8);
    EXPECT_EQ(g->numberOfClips, 14);
    EXPECT_TRUE(g->CanFire());
}

}  // namespace
}  // namespace fps::test
