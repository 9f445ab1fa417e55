// The weapon's fire modes, driven through the key map like a player would.
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "tests/fpskit/weapon/GunFixture.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

// Hears the player's shots as the alert broadcaster would.
class AlertEar : public Component {
    FPS_TYPE(AlertEar, Component)
public:
    std::vector<Vector3> heard;
    void RootAlertNearby(Vector3 origin) { heard.push_back(origin); }
};
void AlertEar::Reflect(TypeBuilder<AlertEar>& b) {
    // Registered under its name, so it can be called by a sender that does not know this class.
    b.Operation("RootAlertNearby", &AlertEar::RootAlertNearby);
}

// A surface that keeps the blows it took.
class Dummy : public Component, public IVantaDamageable {
    // Keeps the damage of each call in order, so a test can tell one blow of 50 from two of 25,
    // and a missed blow from one that did no damage.
    FPS_TYPE(Dummy, Component)
public:
    std::vector<int> blows;
    void ReceiveDamage(DamageData& d) override { blows.push_back(d.Damage); }
};
void Dummy::Reflect(TypeBuilder<Dummy>&) {}

class CountingCrosshair : public kx_CrosshairBase {
    FPS_TYPE(CountingCrosshair, kx_CrosshairBase)
public:
    int fires = 0;
    void OnFire() override { ++fires; }
};
void CountingCrosshair::Reflect(TypeBuilder<CountingCrosshair>&) {}

// Marks the pooled blood, to find the copies handed out.
class BloodMark : public Component {
    FPS_TYPE(BloodMark, Component)
};
void BloodMark::Reflect(TypeBuilder<BloodMark>&) {}

// Both cases cover one second, as 30 frames of 1/30 s or 5 frames of 0.2 s, and so expect about
// ten shots at 0.1 s each. A long frame has to fire several times to keep the rate: 0.2 s holds
// two intervals.
TEST_F(GunTest, HeldTriggerFiresAtTheCatalogueRate) {
    struct Case {
        float frameTime;
        int frames;
        int firstFrameShots;
    } cases[] = {
        {1.0f / 30, 30, 1},  // one shot about every third frame
        {0.2f, 5, 2},        // two shots a frame, and two already in the first
    };
    for (const Case& c : cases) {
        kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 500; });
        g->Info.FireRate = 0.1f;
        world().SetFrameTime(c.frameTime);
        Steps(3);
        // Cleared after the settling frames, because the count carries over from the case before.
        shots = 0;
        Press(KeyCode::Mouse0);
        world().Step();
        EXPECT_EQ(shots, c.firstFrameShots) << "frame time " << c.frameTime;
        Steps(c.frames - 1);
        EXPECT_NEAR(shots, 10, 1) << "ten shots a second at frame time " << c.frameTime;
        Release(KeyCode::Mouse0);
        // The release takes effect in this frame. The gun is then switched off so that only the
        // next case's gun answers the trigger.
        world().Step();
        g->Owner().SetActive(false);
    }
}

// The frame of 0.5 s has room for five intervals of 0.1 s, but one round is left, so one shot is
// fired. With AutoReload off nothing refills the magazine, and the second frame shows that the
// count does not drop below zero.
TEST_F(GunTest, ALongFrameNeverFiresMoreThanTheMagazineHolds) {
    kx_Gun* g = MakeGun(kRifle);
    g->Info.FireRate = 0.1f;
    g->AutoReload = false;
    g->SetBulletsLeft(1);
    world().SetFrameTime(0.5f);
    Press(KeyCode::Mouse0);
    world().Step();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(g->bulletsLeft(), 0);
    world().Step();
    EXPECT_EQ(g->bulletsLeft(), 0);
}

// Idle time must not be saved up as shots: two seconds would be worth about eleven at 0.18 s each,
// yet the tap fires one. The 28 rounds left are the magazine of 30 less the two shots.
TEST_F(GunTest, ATriggerPulledAfterAPauseFiresAtOnce) {
    kx_Gun* g = MakeGun(kPistol);
    Steps(60);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 1);
    Steps(60);  // two seconds
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 2) << "no catch-up burst";
    EXPECT_EQ(g->bulletsLeft(), 28);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 2) << "the pistol's 0.18 s have not passed";
}

TEST_F(GunTest, BurstIsSpacedByTheFireRateAndPausedAfter) {
    kx_Gun* g = MakeGun(kBurst);
    g->Info.FireRate = 0.1f;
    // Frames of 0.02 s make the spacing measurable. A shot can only fall on a frame, which is why
    // the checks below allow 0.021, just over one frame.
    world().SetFrameTime(0.02f);
    Steps(30);
    std::vector<double> times;
    kx_EventHandler::onLocalPlayerFire.Subscribe(
        [&](int) { times.push_back(world().Clock().Time()); });
    Tap(KeyCode::Mouse0);
    StepSeconds(0.5);
    // Fatal, because the lines below index the first three times.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 0.1, 0.021);
    EXPECT_NEAR(times[2] - times[1], 0.1, 0.021);
    EXPECT_TRUE(g->isBursting) << "the pause after the burst";
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(times.size(), 3u) << "a press during the pause fires nothing";
    StepSeconds(0.6);
    EXPECT_FALSE(g->isBursting);
    Tap(KeyCode::Mouse0);
    // Shorter than the 0.1 s between the shots of a burst, so only the first shot of the new one
    // has been fired: four in total, not six.
    StepSeconds(0.05);
    EXPECT_EQ(times.size(), 4u);
}

// The burst has to stop when the magazine runs dry and still finish properly: isBursting must be
// cleared after the pause, or the weapon would stay blocked. The 1.5 s cover both the shots and
// the pause.
TEST_F(GunTest, BurstOfThreeWithTwoRoundsLeft) {
    kx_Gun* g = MakeGun(kBurst, [](kx_Gun& gun) { gun.AutoReload = false; });
    Steps(30);
    g->SetBulletsLeft(2);
    Tap(KeyCode::Mouse0);
    StepSeconds(1.5);
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(g->bulletsLeft(), 0);
    EXPECT_FALSE(g->isBursting);
}

// The shot counter goes up once for each pellet while the magazine pays once for the pull: 8
// shots, and 6 - 1 = 5 rounds left.
TEST_F(GunTest, ShotgunFiresItsPelletsForOneRound) {
    kx_Gun* g = MakeGun(kShotgun, [](kx_Gun& gun) {
        gun.pelletsPerShot = 8;
        gun.bulletsPerClip = 6;
    });
    Steps(30);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 8);
    EXPECT_EQ(g->bulletsLeft(), 5);
    // Active objects in the pool are the bullets in flight, so they are counted right after the
    // tap, before they can be returned.
    int flying = 0;
    for (auto& o : pool->pools.at("bullet").PoolList)
        flying += o->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(flying, 8);
}

TEST_F(GunTest, HipFiredSniperSpreadsThreeTimesWider) {
    kx_Gun* g = MakeGun(kSniper);
    // A fixed seed makes the random spread the same on every run, so the limits below cannot pass
    // or fail by chance.
    Random::Seed(5);
    // Returns the largest deviation on either axis over 40 shots. The spread and the magazine are
    // set anew just before each tap, so that every shot starts from a spread of 2 and none meets
    // an empty magazine.
    auto widest = [&](bool aim) {
        float w = 0;
        for (int i = 0; i < 40; ++i) {
            if (aim) Press(fps::MouseButton(1));
            Steps(45);  // past the fire rate, spread settled
            g->spread = 2;
            g->SetBulletsLeft(5);
            Tap(KeyCode::Mouse0);
            if (aim) Release(fps::MouseButton(1));
            w = std::max({w, std::fabs(g->BulletSettings.Inaccuracity.x),
                          std::fabs(g->BulletSettings.Inaccuracity.y)});
        }
        return w;
    };
    float aimed = widest(true);
    float hip = widest(false);
    // Aimed: spread 2 x up to 1.5 (aimed maximum). Hip: 6 x up to 9.
    EXPECT_LE(aimed, 2 * 1.5f + 1e-4f);
    // Without the factor of three a hip shot could reach 2 x 3 = 6 at most, so anything wider
    // shows that the factor is applied.
    EXPECT_GT(hip, 2 * 3.0f);
    EXPECT_LE(hip, 6 * 9.0f + 1e-4f);
}

// The wall is centred at z = 3 and 0.2 deep, which puts its near face at 2.9, the expected hit
// point. The bullet data is static and describes the latest shot, so it is read straight after the
// tap.
TEST_F(GunTest, HipFireAtANearWallLeavesFromTheCamera) {
    SceneObject& wall = world().CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1.6f, 3});
    wall.AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    kx_Gun* g = MakeGun(kPistol);
    Steps(10);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(kx_Gun::bulletInstanceData.Position, camera->GetTransform().Position());
    EXPECT_NEAR(kx_Gun::bulletInstanceData.ProjectedHitPoint.z, 2.9f, 1e-3f);
    EXPECT_EQ(kx_Gun::bulletInstanceData.Rotation, holder->GetTransform().Rotation());
    (void)g;
}

// Only the automatic mode is open to the first gun, so one switch leads there and the next finds
// nothing else. The second gun and the catalogue must keep Burst, which shows that the chosen mode
// is stored in the weapon itself.
TEST_F(GunTest, FireModeSwitchStaysWithTheWeapon) {
    kx_Gun* a = MakeGun(kBurst, [](kx_Gun& g) {
        g.CanSingle = false;
        g.CanSemi = false;
    });
    kx_Gun* b = MakeGun(kBurst);
    // Switched off so that the key reaches only the first gun.
    b->Owner().SetActive(false);
    Tap(KeyCode::B);
    EXPECT_EQ(a->WeaponType(), GunType::Machinegun);
    Tap(KeyCode::B);
    EXPECT_EQ(a->WeaponType(), GunType::Machinegun) << "only automatic is allowed";
    EXPECT_EQ(a->GetFireType(), kx_GunBase::FireType::Auto);
    EXPECT_EQ(b->WeaponType(), GunType::Burst);
    EXPECT_EQ(kx_GameData::Instance()->GetWeapon(kBurst).Type, GunType::Burst)
        << "the catalogue is read-only";
}

// Each enable must add exactly one handler and each disable must remove it. Three redraws
// therefore leave a count of one, and a hidden gun leaves none.
TEST_F(GunTest, SubscriptionsFollowEnableAndDisable) {
    kx_Gun* g = MakeGun(kRifle);
    for (int i = 0; i < 3; ++i) {
        g->Owner().SetActive(false);
        g->Owner().SetActive(true);
    }
    EXPECT_EQ(kx_EventHandler::onAmmoPickUp.Count(), 1u);
    EXPECT_EQ(kx_EventHandler::onRoundEnd.Count(), 1u);
    g->Owner().SetActive(false);
    EXPECT_EQ(kx_EventHandler::onAmmoPickUp.Count(), 0u);
    EXPECT_EQ(kx_EventHandler::onRoundEnd.Count(), 0u);
    g->Owner().SetActive(true);
    // Raised after the gun is active again, since a hidden gun has no handler to hear it.
    kx_EventHandler::DispatchRoundEndEvent();
    Steps(10);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 0) << "the round is over";
}

TEST_F(GunTest, OnATouchScreenOneTapFiresOnceHoweverOftenTheWeaponWasDrawn) {
    // Set before the gun is made, because the touch handlers are added when a weapon is enabled.
    kx_GameInput::SetMobile(true);
    kx_Gun* g = MakeGun(kPistol);
    for (int i = 0; i < 3; ++i) {
        g->Owner().SetActive(false);
        g->Owner().SetActive(true);
    }
    // If redraws left their handlers behind, the count would be 4 here: one from making the gun
    // and three from the loop.
    EXPECT_EQ(kx_TouchHelper::OnFireClick.Count(), 1u);
    EXPECT_EQ(kx_TouchHelper::OnReload.Count(), 1u);
    Steps(10);
    kx_TouchHelper::OnFireClick.Raise();
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(tw.log().Contains("OnFire True"));
    g->Owner().SetActive(false);
    EXPECT_EQ(kx_TouchHelper::OnFireClick.Count(), 0u);
    kx_TouchHelper::OnFireClick.Raise();
    EXPECT_EQ(shots, 1);
    // The setting is static and outlives this test, so it is put back for the tests that use the
    // key map.
    kx_GameInput::SetMobile(false);
}

// The first burst is cut off after its start. Drawing the weapon again must clear isBursting, and
// the next tap must give exactly three shots: fewer would mean a state left over, more would mean
// shots still pending from the first burst.
TEST_F(GunTest, HidingTheWeaponMidBurstLetsItFireAgain) {
    kx_Gun* g = MakeGun(kBurst);
    Steps(30);
    Tap(KeyCode::Mouse0);
    ASSERT_TRUE(g->isBursting);
    g->DisableWeapon(true);
    g->Owner().SetActive(false);
    g->Owner().SetActive(true);
    EXPECT_FALSE(g->isBursting);
    Steps(30);
    shots = 0;
    Tap(KeyCode::Mouse0);
    StepSeconds(1);
    EXPECT_EQ(shots, 3);
}

// With no spare clips and AutoReload off there is no way to refill, so the pull can only play the
// dry sound, and only once for a tap.
TEST_F(GunTest, EmptyMagazineOnlyClicks) {
    kx_Gun* g = MakeGun(kPistol, [](kx_Gun& gun) {
        gun.AutoReload = false;
        gun.numberOfClips = 0;
    });
    auto click = AudioClip::FromSamples("click", std::vector<float>(100, 0.5f), 1, 1000);
    g->DryFireSound.Reset(click.get());
    g->SetBulletsLeft(0);
    Steps(10);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(audio().CountPlays("click"), 1);
}

TEST_F(GunTest, ShotsAlertTheGameController) {
    Register<AlertEar>();
    kx_Gun* g = MakeGun(kRifle);
    g->Info.FireRate = 0.1f;
    Steps(10);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(shots, 1) << "no controller: the alert is skipped and firing goes on";
    // Created after the first shot, so the weapon must not take the missing controller of that
    // shot as final.
    SceneObject& gc = world().CreateObject("GameController");
    gc.SetTag("GameController");
    auto* ear = gc.AddComponent<AlertEar>();
    Press(KeyCode::Mouse0);
    Steps(6);
    Release(KeyCode::Mouse0);
    // A held trigger alerts every frame, shot or not; the press frame alerts
    // once more for the trigger pull itself.
    EXPECT_EQ(ear->heard.size(), 7u);
    EXPECT_EQ(ear->heard[0], g->muzzlePoint->Position());
}

// The clip is set but holds no samples. Three shots must still be fired, and the warning must come
// once and not with each shot.
TEST_F(GunTest, MissingSoundLogsOnceAndFiresSilently) {
    auto silent = AudioClip::FromSamples("none", {}, 1, 1000);
    kx_Gun* g = MakeGun(kPistol);
    g->FireSound.Reset(silent.get());
    for (int i = 0; i < 3; ++i) {
        Steps(10);
        Tap(KeyCode::Mouse0);
    }
    EXPECT_EQ(shots, 3);
    int warnings = 0;
    for (const auto& t : tw.log().Texts(LogLevel::Warning))
        warnings += t.find("plays silently") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The magazine has to outlast the run so that no reload gets in: 3200 frames at 1/30 s are about
// 107 s, or some 1070 shots at 0.1 s each, well under 2000.
TEST_F(GunTest, SustainedFireAllocatesNothingOnceWarm) {
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 2000; });
    g->Info.FireRate = 0.1f;
    // A sink that drops each line keeps the storing of log text out of the count. It is reset
    // after the measured run.
    Log::SetSink([](const LogLine&) {});
    Press(KeyCode::Mouse0);
    Steps(200);  // warm-up: pool, delayed calls, audio voices
    int before = shots;
    long allocations = 0;
    {
        // The counter lives only in this block, so the checks and the sink reset stay outside the
        // measurement. Its result is copied out before it is destroyed.
        AllocationCounter counter;
        Steps(3000);
        allocations = counter.Count();
    }
    Release(KeyCode::Mouse0);
    Log::SetSink({});
    EXPECT_GE(shots - before, 1000);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fps::test

namespace fps::test {
namespace {

// The blow is 50 and not 80, so extraDamage plays no part. alreadyKnife locks the knife after a
// strike, and 0.7 s later it must be free for the next one.
TEST_F(GunTest, KnifeStrikesWithTheCatalogueDamageAndUsesNoRound) {
    SceneObject& target = world().CreateObject("Crate");
    target.GetTransform().SetPosition({0, 1.6f, 1.5f});
    target.AddComponent<BoxCollider>();
    auto* dummy = target.AddComponent<Dummy>();
    kx_Gun* knife = MakeGun(kKnife, [](kx_Gun& g) { g.extraDamage = 30; });
    int rounds = knife->bulletsLeft();
    Steps(30);
    Tap(KeyCode::Mouse0);
    ASSERT_EQ(dummy->blows.size(), 1u);
    EXPECT_EQ(dummy->blows[0], 50) << "the catalogue damage, without the extra";
    EXPECT_EQ(knife->bulletsLeft(), rounds);
    EXPECT_TRUE(knife->alreadyKnife);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(dummy->blows.size(), 1u) << "one strike at a time";
    StepSeconds(0.7);
    EXPECT_FALSE(knife->alreadyKnife);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(dummy->blows.size(), 2u);
}

TEST_F(GunTest, AKnifeStrikeTellsTheCrosshairAndLaysTheBloodOnTheSurface) {
    Register<CountingCrosshair>();
    Register<BloodMark>();
    auto* crosshair = world().CreateObject("Crosshair").AddComponent<CountingCrosshair>();
    SceneObject& blood = world().Templates().Create("Blood");
    blood.AddComponent<BloodMark>();
    pool->RegisterObject("blood", &blood, 4);
    // A body part facing the player: its surface normal points back along -z.
    SceneObject& part = world().CreateObject("Chest");
    part.SetTag(kBodyPartTag);
    part.GetTransform().SetPosition({0, 1.6f, 1.5f});
    part.AddComponent<BoxCollider>()->SetSize({1, 1, 0.2f});
    auto* target = part.AddComponent<Dummy>();
    MakeGun(kKnife);
    Steps(30);
    Tap(KeyCode::Mouse0);
    EXPECT_EQ(target->blows.size(), 1u);
    EXPECT_EQ(crosshair->fires, 1);
    std::vector<BloodMark*> marks;
    world().FindObjectsOfType(marks);
    // The template and the four pooled copies carry the mark as well, yet the search has to return
    // only the copy in use.
    ASSERT_EQ(marks.size(), 1u) << "one copy handed out";
    // Turning the up vector by the effect's rotation gives the direction it points in. The struck
    // face looks toward the player, so z must be -1.
    Vector3 up = marks[0]->GetTransform().Rotation() * Vector3::Up();
    EXPECT_NEAR(up.z, -1, 1e-4f) << "the effect's up axis lies along the normal";
}

// The body is centred at z = 6 and 0.5 deep, so its near face lies at 5.75. The bullet needs time
// to fly, hence the half second before the checks, and the reported damage has to match the blow
// that was dealt.
TEST_F(GunTest, ABulletThatHurtsAnEnemyReportsTheHitOfThePlayer) {
    SceneObject& enemy = world().CreateObject("Soldier");
    enemy.SetTag(kEnemyTag);
    enemy.GetTransform().SetPosition({0, 1.6f, 6});
    enemy.AddComponent<BoxCollider>()->SetSize({2, 2, 0.5f});
    auto* dummy = enemy.AddComponent<Dummy>();
    std::vector<kx_HitData> hits;
    kx_EventHandler::onLocalPlayerHitEnemy.Subscribe(
        [&](const kx_HitData& h) { hits.push_back(h); });
    MakeGun(kPistol);
    Steps(30);
    Tap(KeyCode::Mouse0);
    StepSeconds(0.5);
    ASSERT_EQ(dummy->blows.size(), 1u);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Damage, dummy->blows[0]);
    EXPECT_NEAR(hits[0].HitPoint.z, 5.75f, 0.05f) << "where the bullet met the body";
}

// The knife switches itself off within two frames, long before the normal reset has run its
// course. alreadyKnife must be cleared on that way out too, or the second quick strike would land
// no blow.
TEST_F(GunTest, AQuickStrikeCallsBackAndPutsTheKnifeAwayReadyForTheNext) {
    SceneObject& target = world().CreateObject("Crate");
    target.GetTransform().SetPosition({0, 1.6f, 1.5f});
    target.AddComponent<BoxCollider>();
    auto* dummy = target.AddComponent<Dummy>();
    kx_Gun* knife = MakeGun(kKnife);
    Steps(30);
    int called = 0;
    knife->QuickMelee([&] { ++called; });
    Steps(2);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(knife->Owner().ActiveSelf());
    EXPECT_FALSE(knife->alreadyKnife) << "put away mid-reset, it may strike again when drawn";
    knife->Owner().SetActive(true);
    StepSeconds(1);
    knife->QuickMelee([&] { ++called; });
    Steps(2);
    EXPECT_EQ(dummy->blows.size(), 2u);
    EXPECT_EQ(called, 2);
}

// An empty magazine must not mark a throw as started. The reload begins after a delay of about one
// second, which the checks at 0.9 s and 1.1 s enclose.
TEST_F(GunTest, GrenadeWithAnEmptyMagazineReloadsInsteadOfThrowing) {
    kx_Gun* g = MakeGun(kGrenade, [](kx_Gun& gun) {
        gun.bulletsPerClip = 1;
        gun.numberOfClips = 2;
    });
    Steps(60);
    g->SetBulletsLeft(0);
    g->GrenadeFire(false);
    EXPECT_FALSE(g->grenadeFired);
    StepSeconds(0.9);
    EXPECT_FALSE(g->isReloading);
    StepSeconds(0.2);
    EXPECT_TRUE(g->isReloading);
}

// grenadeFired is set at the start of a throw, before the grenade leaves the hand. Hiding the
// weapon in between must drop that throw: only the second is counted, and one round of three is
// used.
TEST_F(GunTest, HidingTheWeaponMidThrowLetsItThrowAgain) {
    kx_Gun* g = MakeGun(kGrenade, [](kx_Gun& gun) { gun.bulletsPerClip = 3; });
    Steps(60);
    g->GrenadeFire(false);
    ASSERT_TRUE(g->grenadeFired);
    g->DisableWeapon(true);
    g->Owner().SetActive(false);
    g->Owner().SetActive(true);
    EXPECT_FALSE(g->grenadeFired);
    Steps(90);  // past the fire rate counted from the first throw's start
    g->GrenadeFire(false);
    StepSeconds(1);
    EXPECT_EQ(shots, 1) << "the second throw is released";
    EXPECT_EQ(g->bulletsLeft(), 2);
}

}  // namespace
}  // namespace fps::test
