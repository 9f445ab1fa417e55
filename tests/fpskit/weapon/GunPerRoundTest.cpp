// A per-round weapon without its first-person animation.
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

TEST_F(GunTest, WithoutAnAnimationAPerRoundWeaponReloadsByMagazine) {
    kx_Gun* g = MakeGun(kShotgun, [](kx_Gun& gun) {
        gun.bulletsPerClip = 8;
        gun.numberOfClips = 0;
        gun.reloadPer = kx_Gun::ReloadPer::Bullet;
    });
    g->numberOfClips = 20;
    g->SetBulletsLeft(2);
    Tap(KeyCode::R);
    StepSeconds(0.25 + g->ReloadTime());
    EXPECT_EQ(g->bulletsLeft(), 8);
    EXPECT_EQ(g->numberOfClips, 14);
}

}  // namespace
}  // namespace fps::test
