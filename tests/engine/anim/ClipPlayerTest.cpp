/*
 * Plays three short clips on a small rig through ClipPlayer and reads the result mostly from the x
 * position of the Spine bone. The fixture puts the rig into the model library, instantiates it
 * under a Gun object and hands the player one resolved reference per clip. Each test then sets
 * clip states, advances the world with Step by a frame time of its choosing, and checks the pose,
 * the playing flags or the events received.
 */
#include <gtest/gtest.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class ClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw = TestWorld::WithTempContent();
        auto rig = MakeRig();
        rig->clips.push_back(MakeClip("Ramp", 1, {{"Spine", {0, 0, 0}, {10, 0, 0}}}));
        rig->clips.push_back(MakeClip("Hold", 1, {{"Spine", {20, 0, 0}, {20, 0, 0}}}));
        AnimationClip ev = MakeClip("Shot", 0.5f, {{"Spine", {0, 0, 0}, {0, 0, 0}}});
        ev.AddEvent({0.25f, "Mark", std::string("bang")});
        rig->clips.push_back(std::move(ev));
        // Adopted under the same path that the references below carry before the '#', so this has
        // to come before they are resolved.
        Models().Adopt("models/rig.gltf", rig);
        SceneObject& o = tw->world().CreateObject("Gun");
        InstantiateModel(tw->world(), rig, &o.GetTransform());
        player = o.AddComponent<ClipPlayer>();
        for (const char* name : {"Ramp", "Hold", "Shot"}) {
            ClipRef r;
            std::string reason;
            ASSERT_TRUE(ClipRef::Resolve(std::string("models/rig.gltf#") + name, r, reason))
                << reason;
            player->AddClip(r);
        }
        // The bone belongs to the world's object tree, so the pointer is good only while tw lives,
        // and it can be looked up only after InstantiateModel has built the tree.
        spine = PoseBinding::FindDeep(o.GetTransform(), "Spine");
    }

    // One call is one frame of the given length, which lets a test land on an exact clip time or
    // jump past the end of a clip in a single update.
    void Step(float seconds) {
        tw->world().SetFrameTime(seconds);
        tw->world().Step();
    }

    std::unique_ptr<TestWorld> tw;
    ClipPlayer* player = nullptr;
    Transform* spine = nullptr;
};

TEST_F(ClipPlayerTest, WrapModesDecideWhatHappensAtTheEnd) {
    struct Case {
        WrapMode mode;
        float at;      // seconds played
        float spineX;  // Ramp goes 0..10 over 1 s
        bool stillPlaying;
    };
    // Ramp's x is ten times its clip time. Loop at 3.5 s is 0.5 s into the fourth pass, so 5.
    // PingPong at 2.25 s has gone up, come down and is 0.25 s into the next rise, so 2.5.
    const Case cases[] = {
        {WrapMode::Once, 0.4f, 4, true},
        {WrapMode::Once, 1.2f, 10, false},  // last frame shown, then stopped and rewound
        {WrapMode::Loop, 1.25f, 2.5f, true},
        {WrapMode::Loop, 3.5f, 5, true},
        {WrapMode::PingPong, 1.25f, 7.5f, true},
        {WrapMode::PingPong, 2.25f, 2.5f, true},
        {WrapMode::ClampForever, 5, 10, true},
        {WrapMode::Default, 1.5f, 10, false},  // the player's default is Once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.at);
        player->SetWrapMode("Ramp", c.mode);
        // All cases share one Ramp state, and the looping and clamped ones leave it playing, so
        // each case has to start again from time zero.
        player->Rewind("Ramp");
        ASSERT_TRUE(player->Play("Ramp"));
        Step(c.at);
        EXPECT_NEAR(spine->LocalPosition().x, c.spineX, 1e-4f);
        EXPECT_EQ(player->IsPlaying("Ramp"), c.stillPlaying);
        if (!c.stillPlaying) {
            EXPECT_FLOAT_EQ(player->GetState("Ramp")->time, 0);
        }
    }
}

TEST_F(ClipPlayerTest, CrossFadeBlendsOverTheFadeAndStopsTheOthers) {
    // Clamping keeps Ramp playing at its end; with Once it would have stopped after the first
    // second and left nothing to fade from.
    player->SetWrapMode("Ramp", WrapMode::ClampForever);
    player->SetWrapMode("Hold", WrapMode::Loop);
    player->Play("Ramp");
    Step(1);  // Ramp holds 10
    player->CrossFade("Hold", 0.5f);
    EXPECT_TRUE(player->IsPlaying("Ramp"));
    Step(0.25f);  // halfway: 10 and 20 at weights 0.5
    EXPECT_NEAR(spine->LocalPosition().x, 15, 1e-3f);
    Step(0.25f);
    EXPECT_NEAR(spine->LocalPosition().x, 20, 1e-3f);
    EXPECT_FALSE(player->IsPlaying("Ramp"));
    EXPECT_TRUE(player->IsPlaying("Hold"));
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(ClipPlayerTest, SpeedRewindStopAndEvents) {
    auto* rec = player->Owner().AddComponent<EventRecorder>();
    // Speed scales clip time: 0.25 s at speed 2 is 0.5 s of Ramp, so x is 5. Rewind keeps both the
    // speed and the playing state, so 0.1 s more gives 2.
    player->SetSpeed("Ramp", 2);
    player->Play("Ramp");
    Step(0.25f);
    EXPECT_NEAR(spine->LocalPosition().x, 5, 1e-4f);
    player->Rewind("Ramp");
    Step(0.1f);
    EXPECT_NEAR(spine->LocalPosition().x, 2, 1e-4f);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->Play("Missing"));
    EXPECT_TRUE(tw->log().Contains("no clip 'Missing'"));

    player->Play("Shot");
    Step(0.2f);
    EXPECT_TRUE(rec->calls.empty());
    // This frame runs from 0.2 s to 0.8 s, over the event at 0.25 s and the end at 0.5 s; the
    // event must still arrive, and just once.
    Step(0.6f);  // past the event and the end in one frame
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"bang"}));
    EXPECT_FALSE(player->IsPlaying("Shot"));
}

}  // namespace
}  // namespace fps::test
