/*
 * Checks kx_WeaponAnimation's clip choice, playback speeds, reported durations and reload
 * callbacks, with a clip player and with an animator controller. The fixture builds a small model
 * in memory whose clips differ in length, so a returned duration usually reveals which clip was
 * used. Make() assembles player, manager, gun and animation objects; the animation calls back into
 * FixtureGun and FixtureManager, which record what they receive. Tests start an action, step the
 * world in frames of 0.05 s, and compare playing clips and callback times with sums of clip
 * lengths.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/animation/kx_WeaponAnimation.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"
#include "tests/harness/TestWorld.h"

namespace {

using namespace fps;

// A weapon as far as its animation sees it: records what the animation asks.
class FixtureGun : public Component, public kx_WeaponAnimationGun {
    FPS_TYPE(FixtureGun, Component)

public:
    GunType type = GunType::Machinegun;
    float reloadTime = 2.5f;
    bool perBullet = false;
    int bulletsAdded = 0;
    int finished = 0;
    // World clock times of the AddBullet calls, in call order, so entry k belongs to the k-th
    // call. Tests subtract their own start time from them.
    std::vector<double> addTimes;
    std::vector<int> audio;
    // Stays at -1 until FinishReload is called, and holds the time of the latest call after that.
    double finishTime = -1;

    GunType AnimationGunType() const override { return type; }
    float AnimationReloadTime() const override { return reloadTime; }
    bool ReloadsPerBullet() const override { return perBullet; }
    bool SoundReloadByAnim() const override { return false; }
    PlayerFPState AnimationFPState() const override { return PlayerFPState::Idle; }
    void PlayReloadAudio(int part) override { audio.push_back(part); }
    void AddBullet(int n) override {
        bulletsAdded += n;
        addTimes.push_back(GetWorld().Clock().Time());
    }
    void FinishReload() override {
        ++finished;
        finishTime = GetWorld().Clock().Time();
    }
    void ThrowGrenade(bool, bool) override {}
    bool firing = false, aiming = false, reloading = false;
    kx_FirstPersonControllerBase* motor = nullptr;
    bool AnimationIsFiring() const override { return firing; }
    bool AnimationIsAiming() const override { return aiming; }
    bool AnimationIsReloading() const override { return reloading; }
    kx_FirstPersonControllerBase* AnimationController() const override { return motor; }
};
void FixtureGun::Reflect(TypeBuilder<FixtureGun>&) {}

// Keeps the sequence of head animation states it is sent. It offers no head animator and no player
// references, so the animation has to cope with null for both.
class FixtureManager : public Component, public kx_WeaponAnimationManager {
    FPS_TYPE(FixtureManager, Component)

public:
    std::vector<int> head;
    void SetHeadAnimation(int state) override { head.push_back(state); }
    Animator* HeadAnimator() override { return nullptr; }
    kx_PlayerReferences* AnimationPlayerReferences() override { return nullptr; }
};
void FixtureManager::Reflect(TypeBuilder<FixtureManager>&) {}

// Makes a clip with two keys, at 0 and at length, of three floats each: the middle one goes from 0
// to 0.1. The movement hardly matters to the tests; the length does.
AnimationClip Clip(const std::string& name, float length) {
    AnimationClip c;
    c.name = name;
    AnimationCurve curve;
    curve.target = c.AddTarget("Weapon");
    curve.times = {0, length};
    curve.values = {0, 0, 0, 0, 0.1f, 0};
    c.curves.push_back(curve);
    c.length = length;
    return c;
}

// Owns the world and the shared model. The raw pointers refer to components of the rig built by
// the latest Make() call, so a test that builds a second rig can no longer reach the first one's
// gun or player through them.
class WeaponAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFpskitTypes();
        tw = test::TestWorld::WithTempContent();
        // Coarse frames keep the runs short. Callbacks can arrive up to one frame late, which is
        // where the 0.051 tolerances below come from.
        tw->world().SetFrameTime(0.05f);
        auto m = std::make_shared<ModelData>();
        NodeData n;
        n.name = "Weapon";
        m->nodes.push_back(n);
        // Root entries are indices into nodes; 0 is the single node, which bears the name the
        // clips target.
        m->roots.push_back(0);
        for (auto [name, len] :
             std::initializer_list<std::pair<const char*, float>>{{"Draw", 1.2f},
                                                                  {"Hide", 0.5f},
                                                                  {"Fire", 0.3f},
                                                                  {"Fire2", 0.2f},
                                                                  {"Fire3", 0.4f},
                                                                  {"AimFire", 0.25f},
                                                                  {"Reload", 1.25f},
                                                                  {"StartReload", 0.5f},
                                                                  {"Insert", 0.4f},
                                                                  {"AfterReload", 0.6f},
                                                                  {"QuickFire", 0.15f}})
            m->clips.push_back(Clip(name, len));
        // The fixture keeps a share for InstantiateModel, and the asset path adopted next lets
        // Ref() and the controller's JSON find the same clips by name.
        model = m;
        Models().Adopt("models/fixture.gltf", m);
    }

    // Resolves a clip by "path#name", so the model must have been adopted first. A failed lookup
    // fails the test but does not stop it, and r is still returned.
    ClipRef Ref(const char* name) {
        ClipRef r;
        std::string reason;
        EXPECT_TRUE(ClipRef::Resolve(std::string("models/fixture.gltf#") + name, r, reason));
        return r;
    }

    // Player > Manager > Gun > Animation (with the weapon's node tree).
    kx_WeaponAnimation* Make(kx_WeaponAnimation::AnimationType type, GunType gunType,
                             bool perBullet = false) {
        // Every call adds a whole new tree and leaves earlier ones in the world, which lets a test
        // loop over variants or compare two weapons.
        SceneObject& player = tw->world().CreateObject("Player");
        manager = player.AddComponent<FixtureManager>();
        SceneObject& gunObject = tw->world().CreateObject("Gun", &player.GetTransform());
        gun = gunObject.AddComponent<FixtureGun>();
        gun->type = gunType;
        gun->perBullet = perBullet;
        // Built inactive so the fields are in place before creation, as content gives them.
        SceneObject& holder = tw->world().CreateObject("Animation", &gunObject.GetTransform());
        holder.SetActive(false);
        InstantiateModel(tw->world(), model, &holder.GetTransform());
        // Exactly one playback component is added, matching the type, and only its pointer is set;
        // the other keeps its earlier value, null in a first call.
        if (type == kx_WeaponAnimation::AnimationType::Animation)
            player_ = holder.AddComponent<ClipPlayer>();
        else
            animator = holder.AddComponent<Animator>();
        auto* w = holder.AddComponent<kx_WeaponAnimation>();
        w->m_AnimationType = type;
        w->DrawName = Ref("Draw");
        // Halves the draw: the 1.2 s clip takes 0.6 s, the figure the take-in checks expect.
        w->DrawSpeed = 2;
        w->TakeOut = Ref("Hide");
        w->SoloFireClip = Ref("Fire");
        w->FireAnimations = {Ref("Fire"), Ref("Fire2"), Ref("Fire3")};
        w->FireAimAnimation = Ref("AimFire");
        w->ReloadName = Ref("Reload");
        w->StartReloadAnim = Ref("StartReload");
        w->InsertAnim = Ref("Insert");
        w->AfterReloadAnim = Ref("AfterReload");
        w->InsertSpeed = 0.8f;
        w->QuickFireAnim = Ref("QuickFire");
        // Activation comes last, when the clips, speeds and playback component are all present.
        holder.SetActive(true);
        return w;
    }

    std::unique_ptr<test::TestWorld> tw;
    std::shared_ptr<const ModelData> model;
    FixtureGun* gun = nullptr;
    FixtureManager* manager = nullptr;
    ClipPlayer* player_ = nullptr;
    Animator* animator = nullptr;
};

TEST_F(WeaponAnimationTest, DurationsFollowClipLengthsAndSpeedsForEachType) {
    using T = kx_WeaponAnimationBase::WeaponAnimationType;
    kx_WeaponAnimation* w = Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Machinegun);
    w->HideSpeed = 0.5f;
    w->FireSpeed = 2;
    // The shell count for the per-shell case; it is passed in every case, but the magazine case's
    // expected value does not depend on it.
    const float shells[] = {3};
    struct Case {
        T type;
        bool perBullet;
        float want;
    };
    // Durations are clip length over speed. For the per-shell reload, three inserts of 0.4 / 0.8 =
    // 0.5 s plus 0.5 s opening and 0.6 s closing make 2.6 s. Fire without aim is also measured on
    // the aimed clip, not on one of the random hip clips.
    const Case cases[] = {
        {T::TakeIn, false, 0.6f},   // 1.2 s draw at speed 2
        {T::TakeOut, false, 1.0f},  // 0.5 s hide at speed 0.5
        {T::Fire, false, 0.125f},   // 0.25 s aimed fire at speed 2
        {T::AimFire, false, 0.125f},
        {T::Reload, false, 1.25f / 2.5f},  // the reload clip over the catalogue time
        {T::Reload, true, 0.4f / 0.8f * 3 + 0.5f + 0.6f},
    };
    for (const Case& c : cases) {
        gun->perBullet = c.perBullet;
        EXPECT_NEAR(w->GetAnimationDuration(c.type, shells), c.want, 1e-5f)
            << static_cast<int>(c.type) << (c.perBullet ? " per shell" : "");
    }
    EXPECT_FLOAT_EQ(w->PlayTakeIn(), 0.6f);
    EXPECT_TRUE(player_->IsPlaying("Draw"));
    EXPECT_FLOAT_EQ(player_->GetState("Draw")->speed, 2);
    EXPECT_FLOAT_EQ(w->PlayTakeOut(), 1.0f);
    EXPECT_TRUE(player_->IsPlaying("Hide"));
    // Taking the weapon out has to stop the draw, not merely play over it.
    EXPECT_FALSE(player_->IsPlaying("Draw"));

    // Empties the reference to show that an unset clip yields a duration of 0 instead of an error.
    w->DrawName = {};
    EXPECT_FLOAT_EQ(w->PlayTakeIn(), 0) << "a missing clip lasts 0";
}

TEST_F(WeaponAnimationTest, MagazineReloadStretchesTheClipOverTheReload) {
    kx_WeaponAnimation* w = Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Machinegun);
    w->PlayReload(2.5f, {}, kx_WeaponAnimationBase::None, nullptr);
    ASSERT_TRUE(player_->IsPlaying("Reload"));
    // The 1.25 s clip has to fill 2.5 s, so it runs at 1.25 / 2.5 = 0.5.
    EXPECT_FLOAT_EQ(player_->GetState("Reload")->speed, 0.5f);
    tw->world().StepSeconds(2.4);
    EXPECT_TRUE(player_->IsPlaying("Reload")) << "not yet: 2.4 of 2.5 s";
    tw->world().StepSeconds(0.15);
    EXPECT_FALSE(player_->IsPlaying("Reload"));
}

TEST_F(WeaponAnimationTest, PerShellReloadInsertsTheRequestedShellsAndStopsWhenCancelled) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled during the second shell" : "all three shells");
        kx_WeaponAnimation* w =
            Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Shotgun, true);
        // The clock keeps running from the first pass into the second, so callback times are
        // measured from here rather than from zero.
        double start = tw->world().Clock().Time();
        const int three[] = {3};
        w->PlayReload(2.9f, three, kx_WeaponAnimationBase::SplitReload, nullptr);
        EXPECT_TRUE(player_->IsPlaying("StartReload"));
        // Stops at 1.7 s. The first shell went in at 1.3 s and the second is due at 2.1 s, so
        // exactly one has been added.
        tw->world().StepSeconds(0.5 + 0.8 + 0.4);  // opening, first shell, half the second
        EXPECT_EQ(gun->bulletsAdded, 1);
        EXPECT_TRUE(player_->IsPlaying("Insert"));
        EXPECT_FLOAT_EQ(player_->GetState("Insert")->speed, 0.5f) << "0.4 s clip over 0.8 s";
        // Cancelling does not cut off the shell in progress: the second still lands at 2.1 s, the
        // third is dropped, and the closing part follows, ending at 2.7 s.
        if (cancel) w->CancelAnimation(kx_WeaponAnimationBase::WeaponAnimationType::Reload);
        tw->world().StepSeconds(3);
        ASSERT_EQ(gun->finished, 1);
        // Without a cancel the shells land at 1.3, 2.1 and 2.9 s and the reload finishes at 3.5 s.
        // The extra 3 s stepped above reach 4.7 s, past both endings.
        const int shells = cancel ? 2 : 3;
        EXPECT_EQ(gun->bulletsAdded, shells);
        for (int k = 0; k < shells; ++k)
            EXPECT_NEAR(gun->addTimes[k] - start, 0.5 + 0.8 * (k + 1), 0.051) << "shell " << k;
        EXPECT_NEAR(gun->finishTime - start, 0.5 + 0.8 * shells + 0.6, 0.051);
        // The flag must be lowered again, or it would still be set when the next reload starts.
        EXPECT_FALSE(w->cancelReload);
        // Part 0 sounds once for the opening, part 1 once per shell and part 2 for the closing. A
        // cancelled reload leaves part 2 out although its closing time still passes.
        EXPECT_EQ(gun->audio,
                  cancel ? (std::vector<int>{0, 1, 1}) : (std::vector<int>{0, 1, 1, 1, 2}));
        // The last head state sent must be 0, whether the reload ran through or was cancelled.
        EXPECT_EQ(manager->head.back(), 0);
    }
}

TEST_F(WeaponAnimationTest, PerShellReloadOfNoShellsPlaysOnlyTheOpeningAndClosing) {
    kx_WeaponAnimation* w =
        Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Sniper, true);
    double start = tw->world().Clock().Time();
    // A list holding a zero count, which is not the same input as the empty list the magazine
    // reload passes.
    const int none[] = {0};
    w->PlayReload(1, none, kx_WeaponAnimationBase::SplitReload, nullptr);
    // Just past the 0.5 s opening, so with no shells the closing clip should already have begun.
    tw->world().StepSeconds(0.55);
    // Accepts a clip that has gained weight as well as one reported as playing, since either shows
    // that the closing part has started.
    EXPECT_TRUE(player_->IsPlaying("AfterReload") || player_->GetState("AfterReload")->weight > 0);
    tw->world().StepSeconds(1);
    EXPECT_EQ(gun->bulletsAdded, 0);
    EXPECT_EQ(gun->finished, 1);
    // Opening plus closing, 1.1 s, with no insert time between them.
    EXPECT_NEAR(gun->finishTime - start, 0.5 + 0.6, 0.051);
}

TEST_F(WeaponAnimationTest, HipShotsPickOneOfTheFireClipsAtRandom) {
    kx_WeaponAnimation* w = Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Machinegun);
    std::set<std::string> seen;
    const float lengths[] = {0.3f, 0.2f, 0.4f};
    const char* names[] = {"Fire", "Fire2", "Fire3"};
    // No frame is stepped between shots, so each PlayFire has to silence the previous clip at once
    // for the count of one playing clip to hold. With an even choice among three, the chance that
    // 60 shots miss one of them is below one in a billion.
    for (int shot = 0; shot < 60; ++shot) {
        float d = w->PlayFire(kx_WeaponAnimationBase::None);
        int playing = 0;
        for (int i = 0; i < 3; ++i)
            if (player_->IsPlaying(names[i])) {
                ++playing;
                seen.insert(names[i]);
                // The returned duration must belong to the clip that was picked, not to a fixed
                // one.
                EXPECT_FLOAT_EQ(d, lengths[i]);
            }
        EXPECT_EQ(playing, 1);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(w->PlayFire(kx_WeaponAnimationBase::Aiming), 0.25f);
    EXPECT_TRUE(player_->IsPlaying("AimFire"));
}

TEST_F(WeaponAnimationTest, KnifeAndGrenadeUseTheirOwnStrikes) {
    kx_WeaponAnimation* knife = Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Knife);
    EXPECT_FLOAT_EQ(knife->PlayFire(kx_WeaponAnimationBase::QuickFire), 0.15f);
    EXPECT_TRUE(player_->IsPlaying("QuickFire"));
    // An ordinary knife strike uses the aimed fire clip even without the Aiming flag; the quick
    // strike has a clip of its own.
    EXPECT_FLOAT_EQ(knife->PlayFire(kx_WeaponAnimationBase::None), 0.25f);
    EXPECT_TRUE(player_->IsPlaying("AimFire"));

    // From here on player_ refers to the grenade's clip player, no longer to the knife's.
    kx_WeaponAnimation* nade = Make(kx_WeaponAnimation::AnimationType::Animation, GunType::Grenade);
    // Quick throw: the draw, then the throw.
    EXPECT_FLOAT_EQ(nade->PlayFire(kx_WeaponAnimationBase::QuickFire), 0.25f + 0.6f);
    EXPECT_TRUE(player_->IsPlaying("Draw"));
    // The draw takes 1.2 / 2 = 0.6 s and the throw 0.25 s, 0.85 s in all. At 0.65 s the draw is
    // over and the throw is still under way.
    tw->world().StepSeconds(0.65);
    EXPECT_TRUE(player_->IsPlaying("AimFire"));
}

TEST_F(WeaponAnimationTest, ControllerTypeDrivesItsStatesAndReportsTheSameDurations) {
    kx_WeaponAnimation* w =
        Make(kx_WeaponAnimation::AnimationType::Controller, GunType::Machinegun);
    // Clip states read their playback speed from parameters that default to 1, so the tests can
    // see what the animation writes into them. The second layer starts at weight 0, which makes
    // the later change to 1 visible.
    tw->WriteContent("assets/anim/gun.json", R"({"type": "AnimatorController", "fields": {"graph": {
        "model": "models/fixture.gltf",
        "parameters": [{"name": "DrawSpeed", "type": "float", "default": 1},
                       {"name": "FireSpeed", "type": "float", "default": 1},
                       {"name": "HideSpeed", "type": "float", "default": 1},
                       {"name": "ReloadSpeed", "type": "float", "default": 1}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "Idle", "clip": "Fire", "loop": true},
            {"name": "Draw", "clip": "Draw", "speedParameter": "DrawSpeed"},
            {"name": "Hide", "clip": "Hide", "speedParameter": "HideSpeed"},
            {"name": "Fire", "clip": "Fire", "speedParameter": "FireSpeed"},
            {"name": "AimFire", "clip": "AimFire", "speedParameter": "FireSpeed"},
            {"name": "Reload", "clip": "Reload", "speedParameter": "ReloadSpeed"}]},
          {"name": "Sway", "weight": 0, "states": [{"name": "Idle", "clip": "Fire", "loop": true}]}]}}})");
    auto* ctl = tw->world().Assets().Load<AnimatorController>("anim/gun");
    ASSERT_NE(ctl, nullptr);
    // The controller is attached after Make() has activated the rig, so it has to be in place
    // before the first Play call below.
    animator->SetController(ctl);
    EXPECT_FLOAT_EQ(w->PlayTakeIn(), 0.6f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Draw"));
    EXPECT_FLOAT_EQ(animator->GetFloat("DrawSpeed"), 2);
    // Taking the weapon in also raises the second layer from the 0 in its content to full weight.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1);
    tw->world().Step();
    // One frame of 0.05 s at speed 2 covers 0.1 s of the 1.2 s clip, or 0.0833 of its length. This
    // shows that the parameter really drives the state.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.05f * 2 / 1.2f, 1e-5f);
    // With a controller the hip shot uses SoloFireClip, so its length is fixed instead of varying
    // with a random pick.
    EXPECT_FLOAT_EQ(w->PlayFire(kx_WeaponAnimationBase::None), 0.3f) << "the solo fire clip";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Fire"));
    EXPECT_FLOAT_EQ(w->PlayFire(kx_WeaponAnimationBase::Aiming), 0.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("AimFire"));
    w->PlayReload(2.5f, {}, kx_WeaponAnimationBase::None, nullptr);
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 0.5f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Reload"));
    EXPECT_FLOAT_EQ(w->PlayTakeOut(), 0.5f);
    // Hide is blended in rather than started at once, so right after the call it is found as the
    // next state, not the current one.
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Hide"));
}

}  // namespace
