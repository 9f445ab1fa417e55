/*
 * Checks the shipped glTF models twice over: as data, by the clips, events, lengths and part
 * colours the loaded files hold, and in motion, by playing the soldier in a test world. The moving
 * tests build a soldier on its controller, set the controller's parameters, step the world by
 * whole frames at 60 to the second, and then measure where bones have gone. Positions are mostly
 * taken in the soldier's or the chest's own frame, so that travel from root motion does not count
 * as a pose change. Thresholds are bounds on what can be seen, not exact poses, so the clips can
 * be retuned within them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/anim/Pose.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The shipped models, as the generator in tools/models writes them.
class ContentModelsTest : public ::testing::Test {
protected:
    // Runs after the TestWorld member is constructed and before the test body, so the animation
    // types are registered before a test adds an Animator or loads a controller.
    void SetUp() override { RegisterAnimationTypes(); }

    // The shipped soldier on its controller, built as a loaded object is.
    Animator& Soldier(Vector3 at = {}, bool rootMotion = true) {
        // Each call adds another soldier to the same world, and earlier ones stay and are stepped
        // along with it. Tests that need several therefore pass a different position for each.
        SceneObject& o = tw.world().CreateObject("Soldier");
        // Inactive while it is put together, so the components come alive at SetActive(true) with
        // the controller, the root motion flag and the model path already set.
        o.SetActive(false);
        o.GetTransform().SetPosition(at);
        // The Animator goes on before the ModelInstance whose model supplies the bones, so it has
        // to cope with bones that appear after it was added.
        auto* a = o.AddComponent<Animator>();
        a->controller.Reset(tw.world().Assets().Load<AnimatorController>("anim/soldier"));
        a->applyRootMotion = rootMotion;
        o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
        o.SetActive(true);
        return *a;
    }
    // Dereferences without a check, so the rig must have the bone. The humanoid rig test below
    // asks for each HumanBone and reports a missing one by name.
    static Transform& Bone(Animator& a, HumanBone b) { return *a.GetBoneTransform(b); }
    static Transform* Named(Animator& a, const char* name) {
        return PoseBinding::FindDeep(a.GetTransform(), name);
    }
    // Where a point of the body is in the soldier's own frame.
    static Vector3 InBody(Animator& a, Vector3 world) {
        return a.GetTransform().InverseTransformPoint(world);
    }
    // The base colour of the part a bone carries.
    static Color PartColour(const ModelData& m, const std::string& bone) {
        // Goes from bone name to node index, then to the node's place in the first skin's joint
        // list, because vertices name joints by that place and not by node. A node that is not a
        // joint gives joints.size(), one past the last valid joint, so the search ends in the
        // failure below.
        const int node = m.FindNode(bone);
        const auto& joints = m.skins[0].joints;
        const int joint =
            static_cast<int>(std::find(joints.begin(), joints.end(), node) - joints.begin());
        // The first primitive with a vertex bound to the joint decides the colour. Only the first
        // of a vertex's joints is compared, which is enough for parts that each follow one bone.
        for (const MeshPrimitive& p : m.meshes[0].primitives)
            for (const auto& j : p.joints)
                if (j[0] == joint)
                    return m.materials[static_cast<std::size_t>(p.material)].baseColor;
        // A non-fatal failure: the test goes on with a default colour, so further colour checks
        // may fail after this message.
        ADD_FAILURE() << bone << " carries no part";
        return {};
    }
    // The weights add up to 1, so a grey of 0.25 in each channel has a luma of 0.25 and the limits
    // in the tests read as plain brightness.
    static float Luma(Color c) { return 0.3f * c.r + 0.6f * c.g + 0.1f * c.b; }

    TestWorld tw;  // the shipped content
};

TEST_F(ContentModelsTest, WeaponModelsCarryTheClipsTheirAnimationsPlay) {
    struct Case {
        const char* file;
        std::vector<const char*> clips;
        // Seconds, or 0 for a model without a Draw clip, as the arms are.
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
        // Fatal, because the checks after it read through the model pointer.
        ASSERT_TRUE(m) << e.Message();
        for (const char* clip : c.clips)
            EXPECT_NE(m->FindClip(clip), nullptr) << clip;
        if (c.drawLength > 0) {
            EXPECT_NEAR(m->FindClip("Draw")->length, c.drawLength, 1e-5f);
        }
        // Fatal as well. PartColour reads the first skin without looking at the count.
        ASSERT_EQ(m->skins.size(), 1u);
        EXPECT_FALSE(m->meshes[0].primitives[0].indices.empty());
    }
    // Clip events carry the name of the operation to call, so a renamed operation in the generator
    // or in the game code has to be changed here too.
    auto g = Models().Load("models/grenade.gltf");
    const AnimationClip* fire = g->FindClip("Fire");
    ASSERT_EQ(fire->events.size(), 1u);
    EXPECT_EQ(fire->events[0].operation, "ThrowProjectile");
    auto rifle = Models().Load("models/assault_rifle.gltf");
    const AnimationClip* reload = rifle->FindClip("Reload");
    ASSERT_EQ(reload->events.size(), 3u);
    EXPECT_EQ(reload->events[1].operation, "ReloadSound");
    // std::get needs the argument to hold an int. An argument written as a float or a string would
    // throw and fail the test.
    EXPECT_EQ(std::get<int>(reload->events[1].argument), 1);
}

TEST_F(ContentModelsTest, SoldierHasAHumanoidRigAndItsControllerLoads) {
    auto* ctl = tw.world().Assets().Load<AnimatorController>("anim/soldier");
    ASSERT_NE(ctl, nullptr);
    SceneObject& o = tw.world().CreateObject("Enemy");
    // As a loaded object gets it: the field set before creation builds the tree.
    SceneObject& dormant = tw.world().CreateObject("Holder");
    // Moving the object under an inactive holder keeps its new component asleep until the holder
    // is activated, by which time the model path is set.
    dormant.SetActive(false);
    o.GetTransform().SetParent(&dormant.GetTransform());
    o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
    dormant.SetActive(true);
    // A second build, once on being added and again on activation, would show as four children.
    ASSERT_EQ(o.GetTransform().ChildCount(), 2) << "the hips and the mesh, built once";
    auto* a = o.AddComponent<Animator>();
    a->SetController(ctl);
    // Walks the enum by value, so Count must stay last and the bones before it must be numbered
    // from 0 without gaps.
    for (int b = 0; b < static_cast<int>(HumanBone::Count); ++b)
        EXPECT_NE(a->GetBoneTransform(static_cast<HumanBone>(b)), nullptr)
            << HumanBoneName(static_cast<HumanBone>(b));
    Transform* hand = a->GetBoneTransform(HumanBone::RightHand);
    bool muzzle = false;
    // Looks below each child of the hand, not at the children themselves, since the muzzle hangs
    // from a mount and not from the hand directly.
    for (Transform* child : hand->Children())
        muzzle = muzzle || child->Find("muzzle");
    EXPECT_TRUE(muzzle) << "a muzzle under a child of the right hand";

    a->applyRootMotion = true;
    a->SetFloat("Speed", 1.4f);
    tw.world().StepFrames(120);  // two seconds of walking
    // Root motion has to carry the object at the speed asked for: 1.4 metres a second for 120
    // frames, or 2 seconds, is 2.8 metres along z.
    EXPECT_NEAR(o.GetTransform().Position().z, 2.8f, 0.1f);
    a->SetTrigger("Reload");
    tw.world().StepFrames(2);
    // Two frames after the trigger, layer 1 may still be blending or may already have arrived, so
    // either counts as the reload having started.
    EXPECT_TRUE(a->IsInTransition(1) || a->GetCurrentAnimatorStateInfo(1).IsName("Reload"));
}

TEST_F(ContentModelsTest, AnAnimatorListedBeforeItsModelFindsTheBonesBeforeTheFirstFrame) {
    auto* ctl = tw.world().Assets().Load<AnimatorController>("anim/soldier");
    ASSERT_NE(ctl, nullptr);
    SceneObject& o = tw.world().CreateObject("Enemy");
    // Both components are added while the object sleeps, so activation meets the Animator first
    // and the model second.
    o.SetActive(false);
    auto* a = o.AddComponent<Animator>();
    a->controller.Reset(ctl);
    a->applyRootMotion = true;
    o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
    o.SetActive(true);
    // Set after activation but before a frame has run. If the late arrival of the bones reset the
    // parameters, the walk would never start and both checks below would fail.
    a->SetFloat("Speed", 1.4f);
    tw.world().StepFrames(60);
    // 60 frames at 1.4 metres a second. Without bound bones there would be no root motion and z
    // would stay near 0.
    EXPECT_NEAR(o.GetTransform().Position().z, 1.4f, 0.1f);
    EXPECT_NEAR(a->GetFloat("Speed"), 1.4f, 1e-6f) << "set before the first frame, kept";
}

TEST_F(ContentModelsTest, EveryBaseClipKeepsTheRifleInBothHandsBeforeTheChest) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
    };
    // Each case sets only the parameters that lead the controller to the named clip. Strafe
    // switches from Speed to the pair H (sideways) and V (forward), so those cases leave Speed
    // alone.
    const Case cases[] = {
        {"Idle", [](Animator&) {}},
        {"Walk", [](Animator& a) { a.SetFloat("Speed", 1.4f); }},
        {"Run", [](Animator& a) { a.SetFloat("Speed", 5); }},
        {"WalkBack",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("V", -1);
         }},
        {"StrafeLeft",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("H", -1);
         }},
        {"StrafeRight",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("H", 1);
         }},
        {"TurnLeft", [](Animator& a) { a.SetFloat("AngularSpeed", -2); }},
        {"TurnRight", [](Animator& a) { a.SetFloat("AngularSpeed", 2); }},
        {"Crouch", [](Animator& a) { a.SetBool("Crouch", true); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The soldiers stand 5 metres apart along x, the first at 5, because root motion moves
        // them and the earlier ones are still in the world.
        Animator& a = Soldier({x += 5, 0, 0});
        c.set(a);
        // Sampled through most of a cycle, not just at one lucky moment.
        for (int frame = 0; frame < 50; ++frame) {
            // There are no settling frames first, so the blend out of the starting state has to
            // keep the hands in place as well.
            tw.world().StepFrames(1);
            const Transform& chest = Bone(a, HumanBone::Chest);
            // In the chest's frame the turning and travelling of the body drop out, and z is the
            // distance ahead of the chest.
            const Vector3 left =
                chest.InverseTransformPoint(Bone(a, HumanBone::LeftHand).Position());
            const Vector3 right =
                chest.InverseTransformPoint(Bone(a, HumanBone::RightHand).Position());
            for (Vector3 hand : {left, right}) {
                EXPECT_GT(hand.z, 0.12f) << "before the chest, frame " << frame;
                EXPECT_LT(std::fabs(hand.x), 0.25f) << "not out to the side, frame " << frame;
                EXPECT_GT(hand.y, -0.4f);
                EXPECT_LT(hand.y, 0.1f) << "below the shoulders, frame " << frame;
            }
            EXPECT_LT(Vector3::Distance(left, right), 0.3f) << "both on the rifle";
        }
    }
}

TEST_F(ContentModelsTest, TheAimPosePointsTheRifleAndItsMuzzleAlongTheSoldiersForwardAxis) {
    Animator& a = Soldier();
    a.SetBool("Aim", true);
    // Half a second, enough for the blend into the aim. The check after it stops the test if the
    // state was not reached, since the angles would then measure the wrong pose.
    tw.world().StepFrames(30);
    ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Aim"));
    Transform* rifle = Named(a, "Rifle");
    ASSERT_NE(rifle, nullptr);
    Transform* muzzle = Named(a, "muzzle");
    ASSERT_NE(muzzle, nullptr);
    // The muzzle hangs from a bare mount where the rifle is, so the rifle as drawn outlives
    // the gun object death takes away.
    EXPECT_EQ(rifle->Find("muzzle"), nullptr);
    // The mount and the drawn rifle must be siblings at the same place: one can be removed without
    // the other, yet the muzzle still sits where the rifle appears to be.
    ASSERT_NE(muzzle->Parent(), nullptr);
    EXPECT_EQ(muzzle->Parent()->Parent(), rifle->Parent());
    EXPECT_LT(Vector3::Distance(muzzle->Parent()->Position(), rifle->Position()), 1e-4f);
    const Vector3 forward = a.GetTransform().Forward();
    // The enemy code reads the barrel along the muzzle's negative right axis.
    EXPECT_LT(Vector3::Angle(muzzle->TransformDirection({-1, 0, 0}), forward), 3.0f);
    EXPECT_LT(Vector3::Angle(rifle->Forward(), forward), 3.0f) << "the rifle as drawn";
    const Vector3 at = InBody(a, muzzle->Position());
    EXPECT_GT(at.z, 0.5f) << "held out ahead";
    EXPECT_NEAR(at.y, 1.45f, 0.15f) << "at the shoulder";
    EXPECT_LT(std::fabs(at.x), 0.2f);

    // At low ready the muzzle points down in front, not along the aim.
    Animator& guard = Soldier({3, 0, 0});
    // Aim is never set on this soldier, so two frames are enough to pose it at low ready.
    tw.world().StepFrames(2);
    const Vector3 low = Named(guard, "muzzle")->TransformDirection({-1, 0, 0});
    // The direction has length 1, so a y under -0.3 means at least about 17 degrees below level,
    // and a dot product over 0.5 means within 60 degrees of straight ahead.
    EXPECT_LT(low.y, -0.3f);
    EXPECT_GT(Vector3::Dot(low, guard.GetTransform().Forward()), 0.5f);
}

TEST_F(ContentModelsTest, ShotReloadAndHitMoveTheBodyVisibly) {
    struct Case {
        const char* trigger;
        bool aiming;
        const char* part;  // the bone whose move shows the clip
        float seconds;
        float moves;  // at least, in metres, in the soldier's frame
    };
    const Case cases[] = {
        {"Shooting", true, "muzzle", 0.2f, 0.04f},  // the kick
        {"Reload", false, "LeftHand", 2.0f, 0.3f},  // to the pouch and back
        {"Hit", false, "Head", 0.4f, 0.08f},        // the flinch
        {"Hit", true, "muzzle", 0.4f, 0.05f},       // on top of the aim
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " " + c.part);
        Animator& a = Soldier({x += 5, 0, 0});
        a.SetBool("Aim", c.aiming);
        // Lets the blend into the aim or the idle finish, so the rest position below is not taken
        // halfway through it.
        tw.world().StepFrames(40);
        Transform* part = Named(a, c.part);
        ASSERT_NE(part, nullptr);
        // Taken in the soldier's frame, so only the pose can move the part away from it.
        const Vector3 rest = InBody(a, part->Position());
        a.SetTrigger(c.trigger);
        // The clips go out and come back, so the end position says little. The largest distance
        // from rest over the window is what shows the movement.
        float most = 0;
        for (int frame = 0; frame < static_cast<int>(c.seconds * 60); ++frame) {
            tw.world().StepFrames(1);
            most = std::max(most, Vector3::Distance(rest, InBody(a, part->Position())));
        }
        EXPECT_GT(most, c.moves);
        // Two breaths of the idle chest after the trigger, so the breathing is where it was.
        tw.world().StepFrames(240 - static_cast<int>(c.seconds * 60));
        EXPECT_LT(Vector3::Distance(rest, InBody(a, part->Position())), 0.02f) << "and back";
    }
}

TEST_F(ContentModelsTest, WalkAndRunSwingTheLegsInOpposition) {
    struct Case {
        float speed;
        float stride;  // the feet at least this far apart, in turn each ahead
    };
    const Case cases[] = {{1.4f, 0.35f}, {5, 0.6f}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Animator& a = Soldier({x += 5, 0, 0});
        a.SetFloat("Speed", c.speed);
        // Half a second to get from standing to the full stride before the feet are compared.
        tw.world().StepFrames(30);
        float leftAhead = 0, rightAhead = 0;
        for (int frame = 0; frame < 60; ++frame) {
            tw.world().StepFrames(1);
            // Positive when the left foot leads. Both maxima start at 0 and each takes one sign,
            // so a gap swinging between 0.4 and -0.4 gives 0.4 for both, while a limp that keeps
            // one foot ahead leaves the other near 0.
            const float gap = InBody(a, Bone(a, HumanBone::LeftFoot).Position()).z -
                              InBody(a, Bone(a, HumanBone::RightFoot).Position()).z;
            leftAhead = std::max(leftAhead, gap);
            rightAhead = std::max(rightAhead, -gap);
        }
        EXPECT_GT(leftAhead, c.stride);
        EXPECT_GT(rightAhead, c.stride);
    }
}

TEST_F(ContentModelsTest, TurnsSideStepsAndTheBackwardWalkGoTheWayTheirNamesSay) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        float yaw;       // degrees after a second, signed: positive turns right
        Vector3 travel;  // metres after a second, in the starting frame
    };
    const Case cases[] = {
        // The controller turns left for a negative angular speed, as a target on the left gives.
        {"TurnLeft", [](Animator& a) { a.SetFloat("AngularSpeed", -2); }, -60, {}},
        {"TurnRight", [](Animator& a) { a.SetFloat("AngularSpeed", 2); }, 60, {}},
        {"StrafeLeft",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("H", -1);
         },
         0,
         {-0.9f, 0, 0}},
        {"StrafeRight",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("H", 1);
         },
         0,
         {0.9f, 0, 0}},
        {"WalkBack",
         [](Animator& a) {
             a.SetBool("Strafe", true);
             a.SetFloat("V", -1);
         },
         0,
         {0, 0, -0.9f}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator& a = Soldier({x += 5, 0, 0});
        Transform& t = a.GetTransform();
        const Vector3 start = t.Position();
        c.set(a);
        // One second, so the wanted values in the table can be read as speeds. They are lower
        // bounds, and the clips have to go further.
        tw.world().StepFrames(60);
        const Vector3 f = t.Forward();
        const Vector3 moved = t.Position() - start;
        // Past the wanted value on its side of zero, or near zero when none is wanted.
        auto expectPast = [](float got, float want, float slack, const char* what) {
            // The exact comparison with 0 is sound because the wanted values are literals from the
            // table, where 0 means no movement on that axis.
            if (want == 0) {
                EXPECT_NEAR(got, 0, slack) << what;
            } else {
                // Flips the sign for a negative want, so one comparison serves both directions.
                // With -0.9 wanted, -1.1 becomes 1.1 and passes, while 1.1 becomes -1.1 and fails.
                EXPECT_GT(want > 0 ? got : -got, std::fabs(want)) << what;
            }
        };
        // The angle from +z towards +x: forward (0, 0, 1) is 0 and (1, 0, 0) is 90. It runs from
        // -180 to 180, so a turn past half a circle would come out with the other sign.
        expectPast(std::atan2(f.x, f.z) * kRad2Deg, c.yaw, 2, "yaw");
        expectPast(moved.x, c.travel.x, 0.3f, "sideways");
        expectPast(moved.z, c.travel.z, 0.3f, "forward");
    }
}

TEST_F(ContentModelsTest, PartsCarryColoursThatTellThemApart) {
    for (const char* file :
         {"models/assault_rifle.gltf", "models/pistol.gltf", "models/burst_rifle.gltf",
          "models/pump_shotgun.gltf", "models/sniper_rifle.gltf", "models/launcher.gltf"}) {
        SCOPED_TRACE(file);
        auto m = Models().Load(file);
        ASSERT_NE(m, nullptr);
        // The body is the yardstick: the magazine must be darker and the grip lighter than it, so
        // repainting the body can break the other two checks.
        const Color body = PartColour(*m, "Body");
        EXPECT_LT(Luma(body), 0.3f) << "dark gunmetal";
        EXPECT_LT(Luma(PartColour(*m, "Magazine")), Luma(body)) << "a black magazine";
        EXPECT_GT(Luma(PartColour(*m, "Grip")), Luma(body) + 0.05f) << "a lighter grip";
        const Color hand = PartColour(*m, "RightHand");
        EXPECT_GT(hand.r, hand.b + 0.2f) << "skin";
        EXPECT_NE(m->FindNode("RightForearm"), -1) << "the arm holding it";
    }
    auto soldier = Models().Load("models/soldier.gltf");
    ASSERT_NE(soldier, nullptr);
    const Color uniform = PartColour(*soldier, "Spine");
    EXPECT_GT(uniform.g, uniform.b + 0.1f) << "olive";
    EXPECT_LT(Luma(PartColour(*soldier, "Chest")), Luma(uniform)) << "a darker vest";
    // Skin is recognised by the order of its channels, red over green over blue, and must stand
    // out brighter than the uniform.
    for (const char* skin : {"Head", "LeftHand", "RightHand"}) {
        const Color c = PartColour(*soldier, skin);
        EXPECT_GT(c.r, c.g) << skin;
        EXPECT_GT(c.g, c.b) << skin;
        EXPECT_GT(Luma(c), Luma(uniform)) << skin;
    }
    EXPECT_LT(Luma(PartColour(*soldier, "Rifle")), 0.25f);
}

}  // namespace
}  // namespace fps::test
