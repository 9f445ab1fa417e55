/*
 * Checks the animator from controller loading to the finished pose, on a small rig with made-up
 * clips. Tests write a controller graph as JSON, load it, spawn an object with the rig and an
 * animator, step the world by chosen times and read bone positions back. The clips hold a bone at
 * a distinct offset or move it in a straight line, so one coordinate tells which clips played and
 * with what weight. The rig must be registered under its path before a controller that names it is
 * loaded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Gives each test a fresh world with temporary content and the same rig. `model` is a read-only
// view of the rig that `Models()` hands out under its path, so animators and controllers work from
// the same nodes and clips.
class AnimatorTest : public ::testing::Test {
protected:
    // The order matters: types are registered before a world exists that loads them, and all clips
    // are in the rig before it is adopted under the path that the graphs name.
    void SetUp() override {
        RegisterAnimationTypes();
        tw = TestWorld::WithTempContent();
        auto rig = MakeRig();
        auto add = [&](AnimationClip c) { rig->clips.push_back(std::move(c)); };
        // Idle, Walk and Run hold the spine at x 0, 1 and 3. The uneven spacing lets a blended x
        // show the weights: halfway between Walk and Run gives 2.
        add(MakeClip("Idle", 1, {{"Spine", {0, 0, 0}, {0, 0, 0}}}));
        add(MakeClip("Walk", 1, {{"Spine", {1, 0, 0}, {1, 0, 0}}}));
        // Half as long as Walk, so that a blend of the two also has a length of its own to check.
        add(MakeClip("Run", 0.5f, {{"Spine", {3, 0, 0}, {3, 0, 0}}}));
        // These five hold the spine at the same coordinates that the 2D blend tree gives them as
        // positions, so the resulting spine offset is directly the weighted sum of those
        // positions.
        add(MakeClip("C", 1, {{"Spine", {0, 0, 0}, {0, 0, 0}}}));
        add(MakeClip("R", 1, {{"Spine", {1, 0, 0}, {1, 0, 0}}}));
        add(MakeClip("U", 1, {{"Spine", {0, 1, 0}, {0, 1, 0}}}));
        add(MakeClip("L", 1, {{"Spine", {-1, 0, 0}, {-1, 0, 0}}}));
        add(MakeClip("D", 1, {{"Spine", {0, -1, 0}, {0, -1, 0}}}));
        add(MakeClip("Body", 1,
                     {{"Spine", {1, 0, 0}, {1, 0, 0}},
                      {"Head", {1, 0, 0}, {1, 0, 0}},
                      {"LeftLeg", {1, 0, 0}, {1, 0, 0}}}));
        add(MakeClip("Aim", 1,
                     {{"Spine", {5, 0, 0}, {5, 0, 0}},
                      {"Head", {5, 0, 0}, {5, 0, 0}},
                      {"LeftLeg", {5, 0, 0}, {5, 0, 0}}}));
        add(MakeClip("Fire", 0.5f, {{"Spine", {7, 0, 0}, {7, 0, 0}}}));
        add(MakeClip("Ramp", 1, {{"Spine", {0, 0, 0}, {10, 0, 0}}}));
        // Keeps the hips at their rest height of 1 and moves them 2 along z in one second, which
        // is the distance the root motion test expects per loop.
        add(MakeClip("Move", 1, {{"Hips", {0, 1, 0}, {0, 1, 2}}}));
        AnimationClip ev = MakeClip("Events", 1, {{"Spine", {0, 0, 0}, {0, 0, 0}}});
        // Added out of time order on purpose of the check: the event test expects A (0.2), count 2
        // (0.5), C (0.8), whatever the order of these calls.
        ev.AddEvent({0.8f, "Mark", std::string("C")});
        ev.AddEvent({0.2f, "Mark", std::string("A")});
        ev.AddEvent({0.5f, "Count", 2});
        add(std::move(ev));
        model = rig;
        Models().Adopt("models/rig.gltf", rig);
    }

    // `graph` is pasted as raw JSON into the asset's fields, so it must be a complete object such
    // as `Graph` returns. The file is named after `name`; two graphs in one test need two names or
    // the second overwrites the first file.
    AnimatorController* Load(const std::string& graph, const std::string& name = "ctl") {
        tw->WriteContent("assets/anim/" + name + ".json",
                         R"({"type": "AnimatorController", "fields": {"graph": )" + graph + "}}");
        return tw->world().Assets().Load<AnimatorController>("anim/" + name);
    }

    // Expects the load to fail and hands back the error. The check for null does not stop the
    // test, so the caller can still compare the position and reason that were filled in.
    LoadError LoadError_(const std::string& graph, const std::string& name) {
        tw->WriteContent("assets/anim/" + name + ".json",
                         R"({"type": "AnimatorController", "fields": {"graph": )" + graph + "}}");
        LoadError e;
        EXPECT_EQ(tw->world().Assets().TryLoad("anim/" + name, &TypeOf<AnimatorController>(), e),
                  nullptr);
        return e;
    }

    // The rig's nodes are created below the object before the animator gets its controller, so the
    // bones are there to be found by name.
    Animator* Spawn(AnimatorController* c, const char* name = "Soldier") {
        SceneObject& o = tw->world().CreateObject(name);
        InstantiateModel(tw->world(), model, &o.GetTransform());
        auto* a = o.AddComponent<Animator>();
        a->SetController(c);
        return a;
    }

    // Returns the local position, so a parent's offset does not add in: with the Body clip both
    // Spine and Head read x 1. The bone must exist in the rig, because the search result is used
    // without a check.
    Vector3 Bone(Animator* a, const char* bone) {
        return PoseBinding::FindDeep(a->GetTransform(), bone)->LocalPosition();
    }

    // Makes one frame of the given length, however long, so a single call can jump past events or
    // exit times. The frame time stays set for later `StepFrames` calls.
    void Step(float seconds) {
        tw->world().SetFrameTime(seconds);
        tw->world().Step();
    }

    std::unique_ptr<TestWorld> tw;
    std::shared_ptr<const ModelData> model;
};

// A fragment for `Graph`, not JSON by itself. The types matter to the tests that misuse a
// parameter, and Weapon starts at 1 so that a condition on 0 does not hold at the start.
const char* kParams = R"("parameters": [{"name": "Speed", "type": "float"},
    {"name": "X", "type": "float"}, {"name": "Y", "type": "float"},
    {"name": "Fire", "type": "trigger"}, {"name": "ToB", "type": "trigger"},
    {"name": "ToC", "type": "trigger"}, {"name": "Aim", "type": "bool"},
    {"name": "Weapon", "type": "int", "default": 1}])";

std::string Graph(const std::string& layers) {
    return std::string(R"({"model": "models/rig.gltf", )") + kParams + R"(, "layers": )" + layers +
           "}";
}

TEST_F(AnimatorTest, TriggerStartsItsTransitionAndIsConsumed) {
    auto* c = Load(Graph(R"([{"name": "Base", "states": [
        {"name": "Idle", "clip": "Idle", "loop": true,
         "transitions": [{"to": "Fire", "conditions": [{"parameter": "Fire", "mode": "if"}],
                          "duration": 0}]},
        {"name": "Fire", "clip": "Fire"}]}])"));
    ASSERT_NE(c, nullptr);
    Animator* a = Spawn(c);
    Step(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 0);
    a->SetTrigger("Fire");
    // A trigger can be read like a bool: it stays true until a transition uses it, here in the
    // next step. With a duration of 0 that same step already ends in the new state and writes its
    // pose.
    EXPECT_TRUE(a->GetBool("Fire"));
    Step(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Fire"));
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 7);
    EXPECT_FALSE(a->GetBool("Fire")) << "the transition uses the trigger up";
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForTheSourceAndFadesOverItsDuration) {
    auto* c = Load(Graph(R"([{"name": "Base", "states": [
        {"name": "Ramp", "clip": "Ramp",
         "transitions": [{"to": "Walk", "exitTime": 0.5, "duration": 0.2}]},
        {"name": "Walk", "clip": "Walk", "loop": true}]}])"));
    Animator* a = Spawn(c);
    Step(0.4f);
    EXPECT_FALSE(a->IsInTransition(0)) << "not yet: normalised time 0.4";
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-5f);
    EXPECT_NEAR(Bone(a, "Spine").x, 4, 1e-4f);
    // Reaches 0.55, past the exit time of 0.5. The fade starts in this step with nothing elapsed;
    // if the extra 0.05 s counted, the next step would stand at 0.75 of the fade instead of half.
    Step(0.15f);
    ASSERT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Walk"));
    Step(0.1f);  // halfway through the 0.2 s fade: Ramp at 0.65 (6.5) and Walk (1)
    EXPECT_NEAR(Bone(a, "Spine").x, 0.5f * 6.5f + 0.5f * 1, 1e-3f);
    // Brings the fade to 0.21 s, a little over its 0.2 s, so the end does not hang on how the
    // float sums round.
    Step(0.11f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 1);
}

TEST_F(AnimatorTest, NextStateTransitionInterruptsAFadeOnlyWhenAllowed) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "interruptible" : "not interruptible");
        // The graph is the same in both runs but for the word spliced into `interruption`. B has
        // its own instant transition to C, and the question is whether it may act while the fade
        // from A to B is still running.
        std::string g = Graph(std::string(R"([{"name": "Base", "states": [
            {"name": "A", "clip": "Idle", "loop": true,
             "transitions": [{"to": "B", "conditions": [{"parameter": "ToB", "mode": "if"}],
                              "duration": 1, "interruption": ")") +
                              (allowed ? "next" : "none") + R"("}]},
            {"name": "B", "clip": "Walk", "loop": true,
             "transitions": [{"to": "C", "conditions": [{"parameter": "ToC", "mode": "if"}],
                              "duration": 0}]},
            {"name": "C", "clip": "Fire", "loop": true}]}])");
        // Each run has its own asset name and its own animator, so the triggers left over from the
        // first run do not reach the second.
        Animator* a = Spawn(Load(g, allowed ? "yes" : "no"));
        a->SetTrigger("ToB");
        Step(0.1f);
        ASSERT_TRUE(a->IsInTransition(0));
        a->SetTrigger("ToC");
        Step(0.1f);
        if (allowed) {
            EXPECT_FALSE(a->IsInTransition(0));
            EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
            EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 7);
        } else {
            EXPECT_TRUE(a->IsInTransition(0));
            EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
            tw->world().SetFrameTime(0.1f);
            // Together with the two steps before, this makes 1.1 s, enough to finish the 1 s fade.
            // Only then may B's transition see the trigger set earlier, and its duration of 0
            // leads straight to C.
            tw->world().StepFrames(9);
            EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"))
                << "the trigger waits and fires once B is reached";
        }
    }
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesWhateverPlays) {
    auto* c = Load(Graph(R"([{"name": "Base", "defaultState": "Walk", "states": [
        {"name": "Idle", "clip": "Idle", "loop": true},
        {"name": "Walk", "clip": "Walk", "loop": true}],
        "anyState": [{"to": "Idle", "conditions": [{"parameter": "Weapon", "mode": "equals",
                                                     "threshold": 0}], "duration": 0}]}])"));
    Animator* a = Spawn(c);
    Step(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // Weapon keeps this value, so the condition still holds in the step after the change, while
    // its target is already playing.
    a->SetInteger("Weapon", 0);
    Step(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Step(0.1f);
    EXPECT_FALSE(a->IsInTransition(0)) << "an any-state transition does not restart its target";
}

TEST_F(AnimatorTest, BlendTreeWeightsFollowTheirParameters) {
    auto* c = Load(Graph(R"([{"name": "Base", "defaultState": "Move", "states": [
        {"name": "Move", "loop": true, "blendTree": {"type": "1D", "parameter": "Speed",
         "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1},
                      {"clip": "Run", "threshold": 2}]}},
        {"name": "Strafe", "loop": true, "blendTree": {"type": "2D", "parameter": "X",
         "parameterY": "Y", "children": [{"clip": "C", "position": [0, 0]},
            {"clip": "R", "position": [1, 0]}, {"clip": "U", "position": [0, 1]},
            {"clip": "L", "position": [-1, 0]}, {"clip": "D", "position": [0, -1]}]}}]}])"));
    Animator* a = Spawn(c);
    struct Case {
        float speed, spineX;
    };
    // Spine x is 0 (idle), 1 (walk), 3 (run): the result shows the weights.
    const Case oneD[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.5f, 2}, {2, 3}, {9, 3}};
    for (const Case& k : oneD) {
        a->SetFloat("Speed", k.speed);
        Step(0.05f);
        EXPECT_NEAR(Bone(a, "Spine").x, k.spineX, 1e-4f) << "speed " << k.speed;
    }
    // Run is half as long as walk: at speed 1.5 the state lasts 0.75 s.
    a->SetFloat("Speed", 1.5f);
    // No step lies between setting Speed and this read. The last pass ran at speed 9, where Run
    // alone would give 0.5, so the length has to follow the current parameter: 0.5 * 1 + 0.5 *
    // 0.5.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).length, 0.75f, 1e-5f);

    a->Play("Strafe", 0);
    struct Case2 {
        float x, y;
        Vector2 want;  // the weighted sum of the children's positions
    };
    // At (0.5, 0.5) the centre, R and U share the weight equally, so each coordinate is 1/3 and
    // not 0.5. At (0.5, 0) the centre and R have a half each.
    const Case2 twoD[] = {
        {0, 0, {0, 0}},
        {1, 0, {1, 0}},
        {0, -1, {0, -1}},
        {0.5f, 0, {0.5f, 0}},
        {0.5f, 0.5f, {1.0f / 3, 1.0f / 3}},
        {3, 0, {1, 0}},  // outside the children: the nearest band holds
    };
    for (const Case2& k : twoD) {
        a->SetFloat("X", k.x);
        a->SetFloat("Y", k.y);
        Step(0.05f);
        Vector3 s = Bone(a, "Spine");
        EXPECT_NEAR(s.x, k.want.x, 1e-4f) << k.x << ", " << k.y;
        EXPECT_NEAR(s.y, k.want.y, 1e-4f) << k.x << ", " << k.y;
    }
}

TEST_F(AnimatorTest, MaskedOverrideLayerDrivesOnlyItsBones) {
    auto* c =
        Load(Graph(R"([{"name": "Base", "states": [{"name": "Body", "clip": "Body", "loop": true}]},
        {"name": "Upper", "mask": ["Spine"], "weight": 1,
         "states": [{"name": "Aim", "clip": "Aim", "loop": true}]},
        {"name": "Lean", "blending": "additive", "weight": 0,
         "states": [{"name": "Lean", "clip": "Walk", "loop": true}]}])"));
    Animator* a = Spawn(c);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 5);
    EXPECT_FLOAT_EQ(Bone(a, "Head").x, 5) << "the head is under the spine";
    EXPECT_FLOAT_EQ(Bone(a, "LeftLeg").x, 1) << "the legs stay with the base layer";
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
    // Half of the upper layer over the base: 0.5 * 1 + 0.5 * 5 = 3. The leg is outside the mask
    // and keeps the base value at any weight.
    a->SetLayerWeight(1, 0.5f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 3);
    EXPECT_FLOAT_EQ(Bone(a, "LeftLeg").x, 1);
    // The override layer is switched off first; otherwise its 5 would hide the base value that the
    // additive layer is meant to add to.
    a->SetLayerWeight(1, 0);
    a->SetLayerWeight(2, 0.5f);
    Step(0.1f);
    // Additive: half of walk's offset from the rest pose (spine rest x 0).
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 1 + 0.5f * 1);
    EXPECT_FLOAT_EQ(Bone(a, "LeftLeg").x, 1);
    a->SetLayerWeight(0, 0);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1) << "the base layer always plays in full";
}

TEST_F(AnimatorTest, ClipEventsFireOnceEachAndInOrderEvenWhenAFrameSkipsPastThem) {
    auto* c = Load(
        Graph(R"([{"name": "Base", "states": [{"name": "E", "clip": "Events", "loop": true}]}])"));
    Animator* a = Spawn(c);
    // The recorder sits on the animator's own object, which is where clip events are sent. It is
    // cleared between the later steps so that each check sees the events of one step only.
    auto* rec = a->Owner().AddComponent<EventRecorder>();
    Step(0.3f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"A"}));
    Step(0.3f);  // 0.6
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"A", "count 2"}));
    rec->calls.clear();
    Step(0.5f);  // 1.1: C, then wraps past nothing
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"C"}));
    rec->calls.clear();
    Step(2.5f);  // 3.6: passes every event twice, each fires once, in the order met
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"A", "count 2", "C"}));
    rec->calls.clear();
    Step(0.5f);  // 4.1: from 0.6 past C (0.8) and through the wrap
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"C"}));
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheClipsDistance) {
    auto* c = Load(
        Graph(R"([{"name": "Base", "states": [{"name": "Move", "clip": "Move", "loop": true}]}])"));
    Animator* a = Spawn(c);
    a->applyRootMotion = true;
    // After a turn of 90 degrees about y, forward is +x, so motion that the clip makes along z
    // must show up in x. This tells motion in the object's own frame from motion applied in world
    // axes.
    a->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    tw->world().SetFrameTime(1.0f / 60);
    // 1.5 s at 2 per second gives 3. The hips jump from 2 back to 0 at the wrap, and taking that
    // jump as motion would pull the object back.
    tw->world().StepFrames(90);  // 1.5 s, across one wrap of the clip
    Vector3 p = a->GetTransform().Position();
    EXPECT_NEAR(p.x, 3, 1e-3f) << "2 m per second along the turned forward axis";
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_NEAR(Bone(a, "Hips").z, 0, 1e-5f) << "the move left the bone for the object";

    // With a handler the object stays and the handler gets the delta.
    Animator* b = Spawn(c, "Other");
    auto* h = b->Owner().AddComponent<RootMotionRecorder>();
    // Set before the first step, as the recorder reads the animator's delta in its callback. One
    // call per frame is expected, and 30 frames of 1/60 s at 2 per second add up to 1.
    h->anim = b;
    b->rootMotionHandler.Reset(h);
    tw->world().StepFrames(30);
    EXPECT_EQ(h->calls, 30);
    EXPECT_NEAR(h->total.z, 1, 1e-3f);
    EXPECT_NEAR(b->GetTransform().Position().z, 0, 1e-6f);
}

TEST_F(AnimatorTest, PlayCrossFadeAndDampedParameters) {
    auto* c = Load(Graph(R"([{"name": "Base", "states": [
        {"name": "Idle", "clip": "Idle", "loop": true}, {"name": "Ramp", "clip": "Ramp", "loop": true},
        {"name": "Walk", "clip": "Walk", "loop": true}]}])"));
    Animator* a = Spawn(c);
    // The start is given in normalised time: 0.25 plus 0.25 s of a 1 s clip makes 0.5, where Ramp
    // has the spine at 5.
    a->Play("Ramp", 0, 0.25f);
    Step(0.25f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    EXPECT_NEAR(Bone(a, "Spine").x, 5, 1e-4f);
    a->CrossFade("Walk", 0.5f, 0, Animator::kKeepTime);  // half of Ramp's 1 s
    EXPECT_TRUE(a->IsInTransition(0));
    // Keeping the time makes Walk enter at the normalised time Ramp has reached, 0.5, rather than
    // at its beginning.
    EXPECT_NEAR(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    a->CrossFade("Walk", 0.5f, 0, Animator::kKeepTime);  // asked again: the same fade goes on
    Step(0.25f);
    EXPECT_TRUE(a->IsInTransition(0));
    // 0.25 + 0.26 = 0.51 s, just past the fade's 0.5 s.
    Step(0.26f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));

    a->SetFloat("Speed", 0);
    // Damping moves by the time passed with each call, so no world step is needed. 30 calls of
    // 1/60 s make 0.5 s, five times the damping time of 0.1 s, which leaves the value close to 1
    // but still below it.
    for (int i = 0; i < 30; ++i)
        a->SetFloat("Speed", 1, 0.1f, 1.0f / 60);
    float half = a->GetFloat("Speed");
    EXPECT_GT(half, 0.9f);
    EXPECT_LT(half, 1.0f) << "a damped value approaches without overshooting";
    // The form without a damping time jumps straight to the value, and a hashed name reaches the
    // same parameter as the text.
    a->SetFloat(AnimatorHash("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
}

TEST_F(AnimatorTest, UnknownParametersAreLoggedOncePerNameAndChangeNothing) {
    auto* c = Load(Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}]}])"));
    Animator* a = Spawn(c);
    // Cleared after the spawn so that only the calls below are counted. Five calls make three
    // warnings, since the repeats of 'Sped' and of 'Speed' as a bool stay silent.
    tw->log().Clear();
    a->SetFloat("Sped", 1);
    a->SetFloat("Sped", 2);
    a->SetBool("Speed", true);  // a float, not a bool
    a->SetBool("Speed", true);
    a->SetTrigger(AnimatorHash("Nothing"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);
    auto warnings = tw->log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("parameter 'Sped' does not exist"), std::string::npos);
    EXPECT_NE(warnings[1].find("parameter 'Speed' is a float, not a bool"), std::string::npos);
    EXPECT_NE(warnings[2].find("does not exist"), std::string::npos);
}

TEST_F(AnimatorTest, BadControllersAreLoadErrorsWithTheirPosition) {
    // `where` must match in full and `reason` only as a part of the message; `what` merely labels
    // a failure. Positions are paths from the root of the asset file, hence the `/fields/graph` in
    // front, and list entries count from 0: the bad 'Tail' is the second mask entry, so it is
    // `mask/1`.
    struct Case {
        const char* what;
        std::string graph;
        const char* where;
        const char* reason;
    };
    const Case cases[] = {
        {"missing clip",
         Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Dance"}]}])"),
         "/fields/graph/layers/0/states/0/clip", "has no clip 'Dance'"},
        {"parameter of the wrong kind",
         Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Idle", "transitions":
             [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "if"}]}]}]}])"),
         "/fields/graph/layers/0/states/0/transitions/0/conditions/0/parameter",
         "'Speed' is a float, expected a bool or trigger"},
        {"blend parameter of the wrong kind",
         Graph(R"([{"name": "Base", "states": [{"name": "M", "blendTree": {"type": "1D",
             "parameter": "Aim", "children": [{"clip": "Idle", "threshold": 0}]}}]}])"),
         "/fields/graph/layers/0/states/0/blendTree/parameter", "'Aim' is a bool"},
        {"transition to a missing state",
         Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Idle", "transitions":
             [{"to": "Jump", "exitTime": 1}]}]}])"),
         "/fields/graph/layers/0/states/0/transitions/0/to", "no state named 'Jump'"},
        {"mask of a missing bone",
         Graph(
             R"([{"name": "Base", "mask": ["Spine", "Tail"], "states": [{"name": "Idle", "clip": "Idle"}]}])"),
         "/fields/graph/layers/0/mask/1", "bone 'Tail' is in no model"},
        {"unknown parameter in a condition",
         Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Idle", "transitions":
             [{"to": "Idle", "conditions": [{"parameter": "Jump", "mode": "if"}]}]}]}])"),
         "/fields/graph/layers/0/states/0/transitions/0/conditions/0/parameter",
         "no parameter named 'Jump'"},
        {"missing model",
         R"({"model": "models/none.gltf", "layers": [{"name": "B", "states": [{"name": "I", "clip": "I"}]}]})",
         "/fields/graph/model", "model 'models/none.gltf'"},
        {"transition without condition or exit time",
         Graph(R"([{"name": "Base", "states": [{"name": "Idle", "clip": "Idle", "transitions":
             [{"to": "Idle"}]}]}])"),
         "/fields/graph/layers/0/states/0/transitions/0", "needs a condition or an exit time"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate file per case keeps each error tied to its own path, which is checked below.
        std::string name = "bad" + std::to_string(n++);
        LoadError e = LoadError_(c.graph, name);
        EXPECT_NE(e.file.find("assets/anim/" + name + ".json"), std::string::npos) << e.Message();
        EXPECT_EQ(e.where, c.where) << e.Message();
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.Message();
    }
}

TEST_F(AnimatorTest, HumanBonesLookAtAndBoneOverridesActAfterThePose) {
    auto* c = Load(
        Graph(R"([{"name": "Base", "states": [{"name": "Body", "clip": "Body", "loop": true}]}])"));
    Animator* a = Spawn(c);
    // Entries of `humanBones` store the bone as a plain int, so renumbering the enum would change
    // what existing entries mean.
    EXPECT_EQ(static_cast<int>(HumanBone::Head), 10);
    Transform* head = a->GetBoneTransform(HumanBone::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Name(), "Head");
    EXPECT_EQ(a->GetBoneTransform(HumanBone::RightHand), nullptr);
    a->humanBones.push_back({static_cast<int>(HumanBone::RightHand), "LeftLeg"});
    // The controller is set again after the list of human bones has changed, so that the new entry
    // is taken into the lookup.
    a->SetController(c);
    EXPECT_EQ(a->GetBoneTransform(HumanBone::RightHand)->Name(), "LeftLeg");

    Quaternion turn = Quaternion::Euler(0, 30, 0);
    a->SetBoneLocalRotation(HumanBone::Spine, turn);
    Step(0.1f);
    EXPECT_NEAR(Quaternion::Angle(a->GetBoneTransform(HumanBone::Spine)->LocalRotation(), turn), 0,
                1e-3f);
    EXPECT_FLOAT_EQ(Bone(a, "Spine").x, 1) << "the pose itself was written first";

    // The target is 1000 away so that the small shifts of the head by the pose hardly change the
    // direction, which stays practically +x.
    a->SetLookAtPosition(head->Position() + Vector3{1000, 0, 0});
    a->SetLookAtWeight(1);
    Step(0.1f);
    Vector3 f = head->Forward();
    EXPECT_NEAR(f.x, 1, 1e-3f) << "the head turned to the right, toward the point";
    a->SetLookAtWeight(0.5f);
    Step(0.1f);
    Step(0.1f);
    // The clips do not turn the head, yet the turn does not pile up pass after pass.
    EXPECT_NEAR(Vector3::Angle(head->Forward(), Vector3::Forward()), 45, 0.5f);
}

TEST_F(AnimatorTest, ThePassAllocatesNothingOnceBound) {
    auto* c = Load(Graph(R"([{"name": "Base", "states": [
        {"name": "Move", "loop": true, "blendTree": {"type": "1D", "parameter": "Speed",
         "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1}]},
         "transitions": [{"to": "Fire", "conditions": [{"parameter": "Fire", "mode": "if"}], "duration": 0.1}]},
        {"name": "Fire", "clip": "Fire", "transitions": [{"to": "Move", "exitTime": 1, "duration": 0.1}]}]},
        {"name": "Upper", "mask": ["Spine"], "states": [{"name": "E", "clip": "Events", "loop": true}]}])"));
    std::vector<Animator*> all;
    for (int i = 0; i < 10; ++i)
        all.push_back(Spawn(c));
    // Room is reserved up front because a growing vector would count as an allocation of the pass.
    // The recorded texts are short as well, which common string types store in place; long event
    // texts could allocate.
    all[0]->Owner().AddComponent<EventRecorder>()->calls.reserve(1000);
    // A clip player in the same pass, cross-fading between looping clips.
    SceneObject& gun = tw->world().CreateObject("Gun");
    InstantiateModel(tw->world(), model, &gun.GetTransform());
    auto* player = gun.AddComponent<ClipPlayer>();
    for (const char* name : {"Ramp", "Events", "Walk"}) {
        ClipRef r;
        std::string reason;
        ASSERT_TRUE(ClipRef::Resolve(std::string("models/rig.gltf#") + name, r, reason));
        player->AddClip(r)->wrapMode = WrapMode::Loop;
    }
    gun.AddComponent<EventRecorder>()->calls.reserve(1000);
    player->Play("Events");
    // The pass is called directly instead of through a world step, so the rest of the frame cannot
    // add allocations to the count.
    AnimationSystem& sys = tw->world().System<AnimationSystem>();
    // One loop of every clip first: animators without a receiver log that once.
    for (int i = 0; i < 40; ++i)
        sys.Animate(1.0f / 30);
    // Made after the warm-up, so that spawning, binding and the first log messages are left out.
    AllocationCounter counter;
    for (int i = 0; i < 60; ++i) {
        // Keeps the costly paths busy during the 2 s measured: Speed sweeps from 0 to 0.9 with
        // damping, and Fire is triggered every 20 frames (0.67 s), longer than its 0.5 s clip and
        // the 0.1 s fade back.
        for (Animator* a : all) {
            a->SetFloat("Speed", (i % 10) / 10.0f, 0.2f, 1.0f / 30);
            if (i % 20 == 0) a->SetTrigger("Fire");
        }
        // Switches every half second: Ramp at frames 0 and 30, Events at 15 and 45, so fades start
        // and end within the measured stretch.
        if (i % 15 == 0) player->CrossFade(i % 30 == 0 ? "Ramp" : "Events", 0.2f);
        sys.Animate(1.0f / 30);
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace fps::test
