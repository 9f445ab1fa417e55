// Automatic fire: the crosshair's rest on an enemy, hit boxes, ranges per weapon type.
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/mobile/kx_AutoWeaponFire.h"
#include "tests/harness/TestWorld.h"

namespace {

// The camera at the origin looks along +z; what it looks at is placed at
// a chosen distance in front of it.
class AutoWeaponFireTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The registrations are not tied to a world, so they also serve
    // the extra worlds that one of the tests makes.
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        fps::RegisterRenderTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
    }
    void SetUp() override {
        camera = world().CreateObject("Camera").AddComponent<fps::Camera>();
        bar = &world().CreateObject("Bar");
        fill = bar->AddComponent<fps::Image>();
        // Wired before it is created, as content would be.
        fps::SceneObject& o = world().CreateObject("Auto");
        // Kept inactive while its references are set, so that creation already finds the bar and
        // can hide it.
        o.SetActive(false);
        auto_ = o.AddComponent<kx_AutoWeaponFire>();
        auto_->PlayerCamera.Reset(camera);
        auto_->BarUI.Reset(bar);
        auto_->BarImage.Reset(fill);
        o.SetActive(true);
        EXPECT_FALSE(auto_->Enabled()) << "the shipped game data has automatic fire off";
        // Switched on by hand, since the component comes up disabled in this setup.
        auto_->SetEnabled(true);
    }
    fps::SceneObject& Target(const char* tag, float distance) {
        fps::SceneObject& o = world().CreateObject(tag);
        o.SetTag(tag);
        // The distance is that of the centre. The box is 1 m deep, so its near face lies half a
        // metre closer: a target at 10 m is met at 9.5 m.
        o.GetTransform().SetPosition({0, 0, distance});
        o.AddComponent<fps::BoxCollider>()->SetSize({1, 1, 1});
        world().Step();
        return o;
    }
    // Asks once per frame, as the weapon does; returns the frame of the first shot or -1.
    int FramesUntilShot(int frames) {
        // The frame is stepped before the question, so the count starts at 1 and -1 cannot be
        // mistaken for a frame.
        for (int i = 1; i <= frames; ++i) {
            world().Step();
            if (auto_->Fire()) return i;
        }
        return -1;
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    // These point into the world above, which owns the objects.
    fps::Camera* camera = nullptr;
    fps::SceneObject* bar = nullptr;
    fps::Image* fill = nullptr;
    kx_AutoWeaponFire* auto_ = nullptr;
};

TEST_F(AutoWeaponFireTest, ShootsAfterResting1SecondOnAnEnemy) {
    EXPECT_FALSE(bar->ActiveSelf()) << "hidden on creation";
    Target("Enemy", 10);
    EXPECT_FALSE(auto_->Fire());
    EXPECT_TRUE(bar->ActiveSelf());
    // One ask adds one frame time to the wait, and the bar shows the wait as a share of 1 s, so
    // the two numbers are equal here.
    EXPECT_NEAR(fill->FillAmount(), world().FrameTime(), 1e-5f);
    // About 60 frames of 1/60 s fill the wait (the sum of the frame times may
    // fall a hair short of 1 after 60); the next ask fires, and every one after.
    const int shot = FramesUntilShot(120);
    // The ask above already added one frame, so ask 59 of this loop brings the sum to 60/60 and
    // ask 60 shoots. If rounding leaves the sum short, it is ask 61.
    EXPECT_GE(shot, 60);
    EXPECT_LE(shot, 61);
    EXPECT_FALSE(bar->ActiveSelf());
    world().Step();
    EXPECT_TRUE(auto_->Fire());
}

TEST_F(AutoWeaponFireTest, AHitBoxNeitherShootsNorResets) {
    fps::SceneObject& enemy = Target("Enemy", 10);
    // Half a second of waiting, well short of the 1 s that would shoot.
    FramesUntilShot(30);
    const float waited = auto_->waitTime;
    EXPECT_GT(waited, 0.4f);
    // Moved behind the hit box, whose near face at 8.5 m is then the first thing in the line of
    // sight.
    enemy.GetTransform().SetPosition({0, 0, 40});
    Target("BodyPart", 9);
    EXPECT_EQ(FramesUntilShot(120), -1) << "\"BodyPart\" never fires";
    // Compared exactly, because a wait that is neither advanced nor reset keeps the very same
    // value, even over two seconds of asking.
    EXPECT_EQ(auto_->waitTime, waited) << "and keeps the wait";
    EXPECT_TRUE(auto_->HitSome);
}

TEST_F(AutoWeaponFireTest, LookingAwayResetsOnlyAfterAShortGrace) {
    fps::SceneObject& enemy = Target("Enemy", 10);
    // A shot has to come first: the grace counts from the last one.
    ASSERT_GT(FramesUntilShot(120), 0);
    // At x = 5 the box spans 4.5 to 5.5 and leaves the line of sight free.
    enemy.GetTransform().SetPosition({5, 0, 10});
    world().Step();
    EXPECT_FALSE(auto_->Fire());
    EXPECT_TRUE(auto_->HitSome) << "within 0.22 s of the last shot";
    // Longer than the 0.22 s of grace, so the next ask may reset.
    world().StepSeconds(0.3);
    EXPECT_FALSE(auto_->Fire());
    EXPECT_FALSE(auto_->HitSome);
    EXPECT_EQ(auto_->waitTime, 0);
    EXPECT_EQ(fill->FillAmount(), 0);
    // Something else in the way resets too.
    enemy.GetTransform().SetPosition({0, 0, 10});
    // Builds up a wait of about 0.17 s again, so that the zero below is a real reset and not a
    // leftover.
    FramesUntilShot(10);
    Target("Untagged", 5);
    world().StepSeconds(0.3);
    EXPECT_FALSE(auto_->Fire());
    EXPECT_EQ(auto_->waitTime, 0);
}

TEST_F(AutoWeaponFireTest, RangeFollowsTheWeaponInHand) {
    // Pairs on either side of a limit. Ranges are met by the near face: 60 m means 59.5 m and is
    // beyond 50, while 2.5 m means 2 m and is within 3.
    struct Case {
        int gunID;
        float distance;
        bool fires;
        const char* what;
    } cases[] = {
        {0, 45, true, "rifle within 50 m"},    {0, 60, false, "rifle beyond 50 m"},
        {5, 2.5f, true, "knife within 3 m"},   {5, 5, false, "knife beyond 3 m"},
        {4, 140, true, "sniper within 150 m"}, {6, 2, false, "grenade never"},
    };
    for (const Case& c : cases) {
        // A world per case, so that no target of an earlier case stands in the line of sight.
        fps::test::TestWorld local;
        fps::Camera* cam = local.world().CreateObject("Camera").AddComponent<fps::Camera>();
        auto* a = local.world().CreateObject("Auto").AddComponent<kx_AutoWeaponFire>();
        a->SetEnabled(true);
        a->PlayerCamera.Reset(cam);
        // With no wait the first ask decides, and range and weapon type alone make the difference.
        a->WaitToFireTime = 0;
        // Raised after the component exists and is enabled, so that it is there to hear of the
        // change.
        kx_EventHandler::ChangeWeaponEvent(c.gunID);
        fps::SceneObject& o = local.world().CreateObject("Enemy");
        o.SetTag("Enemy");
        o.GetTransform().SetPosition({0, 0, c.distance});
        o.AddComponent<fps::BoxCollider>()->SetSize({1, 1, 1});
        local.world().StepFrames(2);
        EXPECT_EQ(a->Fire(), c.fires) << c.what;
    }
}

TEST_F(AutoWeaponFireTest, NoCameraNoShot) {
    auto_->PlayerCamera.Reset();
    Target("Enemy", 10);
    // Removes the wait as a reason for not shooting; the target is in range and in line, so the
    // camera is all that is lacking.
    auto_->WaitToFireTime = 0;
    EXPECT_FALSE(auto_->Fire());
}

}  // namespace
