// Magazine and reserve: reloads, interruptions, pick-ups and infinite ammunition.
#include "fpskit/core/kx_GameData.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

class GunReloadTest : public GunTest {
protected:
    // The ammunition type is set before the gun is made because it decides the unit of the
    // reserve: with Bullets, 5 magazines of 30 become 150 rounds, while with Clips the number
    // stays a count of magazines.
    kx_Gun* Rifle(AmmunitionType type, int reserve) {
        kx_GameData::Instance()->AmmoType = type;
        return MakeGun(kRifle, [reserve](kx_Gun& g) { g.numberOfClips = reserve; });
    }
    // The type lives in a shared instance, so a test that chose Clips would otherwise pass it on
    // to the next one.
    void TearDown() override {
        kx_GameData::Instance()->AmmoType = AmmunitionType::Bullets;
        GunTest::TearDown();
    }
    // Until the reload (0.2 s wait + the reload time) is surely over.
    void WaitReload(const kx_Gun& g) { StepSeconds(0.25 + g.ReloadTime()); }
};

TEST_F(GunReloadTest, MagazineReloadByAmmunitionType) {
    struct Case {
        AmmunitionType type;
        int reserve;  // as the template gives it
        int left;     // rounds in the magazine at the reload
        int magazine, reserveAfter;
    } cases[] = {
        {AmmunitionType::Bullets, 5, 23, 30, 143},  // 150 rounds; 7 move
        {AmmunitionType::Clips, 2, 10, 30, 1},      // the 10 left are thrown away
    };
    for (const Case& c : cases) {
        kx_Gun* g = Rifle(c.type, c.reserve);
        g->SetBulletsLeft(c.left);
        Tap(KeyCode::R);
        WaitReload(*g);
        EXPECT_EQ(g->bulletsLeft(), c.magazine);
        EXPECT_EQ(g->numberOfClips, c.reserveAfter);
        EXPECT_FALSE(g->isReloading);
        // Key presses are not addressed to one gun, so this row's gun is switched off before the
        // next row taps R.
        g->Owner().SetActive(false);
    }
}

TEST_F(GunReloadTest, LooseRoundsMoveOnlyWhatTheReserveHolds) {
    kx_Gun* g = Rifle(AmmunitionType::Bullets, 1);
    // Set after creation, this is the raw reserve of 5 loose rounds, no longer multiplied by the
    // magazine size. The magazine lacks 20, so all 5 move: 10 + 5 = 15.
    g->numberOfClips = 5;
    g->SetBulletsLeft(10);
    Tap(KeyCode::R);
    WaitReload(*g);
    EXPECT_EQ(g->bulletsLeft(), 15);
    EXPECT_EQ(g->numberOfClips, 0);
}

TEST_F(GunReloadTest, FullMagazineRefusesToReload) {
    kx_Gun* g = Rifle(AmmunitionType::Bullets, 2);
    // The magazine is full at 30 and the reserve holds 60 rounds, so the refusal comes from the
    // magazine, not from a lack of ammunition.
    EXPECT_FALSE(g->CanReload());
    Tap(KeyCode::R);
    Steps(3);
    EXPECT_FALSE(g->isReloading);
    EXPECT_TRUE(g->CanFire());
}

TEST_F(GunReloadTest, EmptyingTheMagazineReloadsByItself) {
    kx_Gun* g = Rifle(AmmunitionType::Clips, 2);
    g->SetBulletsLeft(2);
    // The trigger stays down past the second round, which shows that an empty magazine ends the
    // burst at 2 shots and starts the reload without R.
    Press(KeyCode::Mouse0);
    Steps(10);
    Release(KeyCode::Mouse0);
    EXPECT_EQ(shots, 2);
    WaitReload(*g);
    EXPECT_EQ(g->bulletsLeft(), 30);
    EXPECT_EQ(g->numberOfClips, 1);
}

TEST_F(GunReloadTest, SwitchingAwayMidReloadResumesWithoutASecondMagazine) {
    kx_Gun* g = Rifle(AmmunitionType::Clips, 3);
    g->SetBulletsLeft(5);
    Tap(KeyCode::R);
    // Half way through the reload, after the 0.2 s wait. The reserve has already gone from 3 to 2,
    // and this is the value that must still stand at the end.
    StepSeconds(0.2 + g->ReloadTime() / 2);
    ASSERT_TRUE(g->isReloading);
    EXPECT_EQ(g->numberOfClips, 2) << "the spare magazine is taken when the reload starts";
    g->DisableWeapon(false);
    g->Owner().SetActive(false);
    // The two flags part here: inReloadMode remembers that a reload is owed, while isReloading
    // says that one is running. The first survives the switch and makes the gun resume when it is
    // drawn again.
    EXPECT_TRUE(g->inReloadMode);
    EXPECT_FALSE(g->isReloading);
    StepSeconds(1);
    g->Owner().SetActive(true);
    // The whole reload time again, from 0.2 s after the draw.
    StepSeconds(0.2 + g->ReloadTime() - 0.1);
    EXPECT_TRUE(g->isReloading);
    EXPECT_FALSE(g->CanFire());
    StepSeconds(0.2);
    EXPECT_FALSE(g->isReloading);
    EXPECT_FALSE(g->inReloadMode);
    EXPECT_EQ(g->bulletsLeft(), 30);
    EXPECT_EQ(g->numberOfClips, 2);
    EXPECT_TRUE(g->CanFire());
}

TEST_F(GunReloadTest, ResumedReloadGoesOnWithAnEmptyReserve) {
    kx_Gun* g = Rifle(AmmunitionType::Clips, 1);
    g->SetBulletsLeft(0);
    Tap(KeyCode::R);
    StepSeconds(0.5);
    ASSERT_TRUE(g->isReloading);
    // The last magazine was taken at the start. A resume that asked the reserve again would find 0
    // and leave the gun empty.
    ASSERT_EQ(g->numberOfClips, 0);
    g->DisableWeapon(false);
    g->Owner().SetActive(false);
    g->Owner().SetActive(true);
    WaitReload(*g);
    EXPECT_EQ(g->bulletsLeft(), 30);
    EXPECT_EQ(g->numberOfClips, 0);
}

TEST_F(GunReloadTest, AmmunitionPickUps) {
    struct Case {
        AmmunitionType type;
        int reserve;  // already in this weapon's unit
        int gunID, bullets;
        bool taken;
        int reserveAfter;
        const char* note;  // "" for none
    } cases[] = {
        {AmmunitionType::Clips, 2, -1, 45, true, 3, ""},     // 45 rounds: one magazine
        {AmmunitionType::Clips, 2, -1, 29, true, 2, ""},     // less than one: taken, nothing added
        {AmmunitionType::Clips, 10, -1, 60, false, 10, ""},  // full
        {AmmunitionType::Bullets, 290, kRifle, 45, true, 300, "+10 M4A1 Bullets"},
        {AmmunitionType::Bullets, 300, -1, 45, false, 300, ""},
        {AmmunitionType::Bullets, 100, kPistol, 45, false, 100, ""},  // another weapon's
    };
    for (const Case& c : cases) {
        kx_Gun* g = Rifle(c.type, 0);
        // Written directly, in the weapon's own unit. Passed through Rifle(), 290 would count as
        // magazines and be multiplied by 30.
        g->numberOfClips = c.reserve;
        std::vector<std::string> notes;
        // The handler holds a reference to this row's local vector, so it has to be cleared before
        // the row ends.
        kx_EventHandler::onLocalNotification.Subscribe(
            [&](const kx_LocalNotification& n) { notes.push_back(n.Message); });
        // A gun ID of -1 fits this rifle too, while another weapon's ID is refused. In the capped
        // row 290 + 45 = 335 is cut to 300, and the note reports the 10 rounds really added, not
        // the 45 offered.
        EXPECT_EQ(kx_EventHandler::OnAmmo(c.bullets, 0, c.gunID), c.taken) << c.bullets;
        EXPECT_EQ(g->numberOfClips, c.reserveAfter) << c.bullets;
        EXPECT_EQ(notes.empty() ? std::string() : notes[0], c.note);
        kx_EventHandler::onLocalNotification.Clear();
        g->Owner().SetActive(false);
    }
}

TEST_F(GunReloadTest, InfiniteAmmunitionNeverMultipliesTheReserve) {
    kx_Gun* g = Rifle(AmmunitionType::Bullets, 5);
    ASSERT_EQ(g->numberOfClips, 150);
    g->SetBulletsLeft(3);
    g->SetInifinityAmmo(true);
    // The second call must change nothing: multiplying again would turn 150 into 4500. Switching
    // it on has also filled the magazine from 3 to 30.
    g->SetInifinityAmmo(true);
    EXPECT_EQ(g->numberOfClips, 150);
    EXPECT_EQ(g->bulletsLeft(), 30);
    g->SetBulletsLeft(0);
    Tap(KeyCode::R);
    WaitReload(*g);
    EXPECT_EQ(g->bulletsLeft(), 30);
    EXPECT_EQ(g->numberOfClips, 150) << "an infinite reserve is not drawn from";
}

TEST_F(GunReloadTest, ReadOuts) {
    kx_Gun* g = Rifle(AmmunitionType::Bullets, 3);
    // The reserve is 3 x 30 = 90 rounds, and the compact figure turns it back into 3 magazines.
    EXPECT_EQ(g->GetCompactClips(), 3);
    EXPECT_FALSE(g->IsOutOfAmmo());
    g->numberOfClips = 0;
    g->SetBulletsLeft(0);
    EXPECT_TRUE(g->IsOutOfAmmo());
    EXPECT_TRUE(g->CanBeTaken());
    g->canBeTakenWhenIsEmpty = false;
    EXPECT_FALSE(g->CanBeTaken());
    // A magazine size of zero has to read as no magazines rather than lead to a division by zero.
    g->bulletsPerClip = 0;
    EXPECT_EQ(g->GetCompactClips(), 0);
}

}  // namespace
}  // namespace fps::test
