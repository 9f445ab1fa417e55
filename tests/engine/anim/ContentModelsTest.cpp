#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The shipped models, as the generator in tools/models writes them.
class ContentModelsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnimationTypes(); }
    TestWorld tw;  // the shipped content
};

TEST_F(ContentModelsTest, WeaponModelsCarryTheClipsTheirAnimationsPlay) {
    struct Case {
        const char* file;
        std::vector<const char*> clips;
        float drawLength;
    };
    const Case cases[] = {
        {"models/assault_rifle.gltf",
         {"Draw", "Hide", "Fire", "Fire2", "Fire3", "AimFire", "Reload"},
         0.8f},
        {"models/pistol.gltf", {"Draw", "Hide", "Fire", "AimFire", "Reload"}, 0.5f},
        {"models/burst_rifle.gltf", {"Draw", "Hide", "Fire", "AimFire", "Reload"}, 0.8f},
        {"models/pump_shotgun.gltf",
         {"Draw", "Hide", "Fire", "AimFire", "StartReload", "Insert", "AfterReload"},
         0.9f},
        {"models/sniper_rifle.gltf",
         {"Draw", "Hide", "Fire", "AimFire", "StartReload", "Insert", "AfterReload"},
         1.0f},
        {"models/launcher.gltf", {"Draw", "Hide", "Fire", "AimFire", "Reload"}, 1.0f},
        {"models/knife.gltf", {"Draw", "Hide", "Fire", "QuickFire"}, 0.5f},
        {"models/grenade.gltf", {"Draw", "Hide", "Fire"}, 0.6f},
        {"models/arms.gltf", {"Idle", "Insert", "Throw", "shake-small"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadError e;
        auto m = Models().Load(c.file, e);
        ASSERT_TRUE(m) << e.Message();
        for (const char* clip : c.clips)
            EXPECT_NE(m->FindClip(clip), nullptr) << clip;
        if (c.drawLength > 0) {
            EXPECT_NEAR(m->FindClip("Draw")->length, c.drawLength, 1e-5f);
        }
        ASSERT_EQ(m->skins.size(), 1u);
        EXPECT_FALSE(m->meshes[0].primitives[0].indices.empty());
    }
    auto g = Models().Load("models/grenade.gltf");
    const AnimationClip* fire = g->FindClip("Fire");
    ASSERT_EQ(fire->events.size(), 1u);
    EXPECT_EQ(fire->events[0].operation, "ThrowProjectile");
    auto rifle = Models().Load("models/assault_rifle.gltf");
    const AnimationClip* reload = rifle->FindClip("Reload");
    ASSERT_EQ(reload->events.size(), 3u);
    EXPECT_EQ(reload->events[1].operation, "ReloadSound");
    EXPECT_EQ(std::get<int>(reload->events[1].argument), 1);
}

TEST_F(ContentModelsTest, SoldierHasAHumanoidRigAndItsControllerLoads) {
    auto* ctl = tw.world().Assets().Load<AnimatorController>("anim/soldier");
    ASSERT_NE(ctl, nullptr);
    SceneObject& o = tw.world().CreateObject("Enemy");
    // As a loaded object gets it: the field set before creation builds the tree.
    SceneObject& dormant = tw.world().CreateObject("Holder");
    dormant.SetActive(false);
    o.GetTransform().SetParent(&dormant.GetTransform());
    o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
    dormant.SetActive(true);
    ASSERT_EQ(o.GetTransform().ChildCount(), 2) << "the hips and the mesh, built once";
    auto* a = o.AddComponent<Animator>();
    a->SetController(ctl);
    for (int b = 0; b < static_cast<int>(HumanBone::Count); ++b)
        EXPECT_NE(a->GetBoneTransform(static_cast<HumanBone>(b)), nullptr)
            << HumanBoneName(static_cast<HumanBone>(b));
    Transform* hand = a->GetBoneTransform(HumanBone::RightHand);
    bool muzzle = false;
    for (Transform* child : hand->Children())
        muzzle = muzzle || child->Find("muzzle");
    EXPECT_TRUE(muzzle) << "a muzzle under a child of the right hand";

    a->applyRootMotion = true;
    a->SetFloat("Speed", 1.4f);
    tw.world().StepFrames(120);  // two seconds of walking
    EXPECT_NEAR(o.GetTransform().Position().z, 2.8f, 0.1f);
    a->SetTrigger("Reload");
    tw.world().StepFrames(2);
    EXPECT_TRUE(a->IsInTransition(1) || a->GetCurrentAnimatorStateInfo(1).IsName("Reload"));
}

TEST_F(ContentModelsTest, AnAnimatorListedBeforeItsModelFindsTheBonesBeforeTheFirstFrame) {
    auto* ctl = tw.world().Assets().Load<AnimatorController>("anim/soldier");
    ASSERT_NE(ctl, nullptr);
    SceneObject& o = tw.world().CreateObject("Enemy");
    o.SetActive(false);
    auto* a = o.AddComponent<Animator>();
    a->controller.Reset(ctl);
    a->applyRootMotion = true;
    o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
    o.SetActive(true);
    a->SetFloat("Speed", 1.4f);
    tw.world().StepFrames(60);
    EXPECT_NEAR(o.GetTransform().Position().z, 1.4f, 0.1f);
    EXPECT_NEAR(a->GetFloat("Speed"), 1.4f, 1e-6f) << "set before the first frame, kept";
}

}  // namespace
}  // namespace fps::test
