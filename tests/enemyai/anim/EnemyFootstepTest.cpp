/*
 * Lets soldiers walk through a small arena and checks their footsteps against the plays that a
 * null audio backend records. A test builds its soldiers, steps the world or sends the step event
 * itself, then looks at the recorded plays or at the counters of the step receiver. The record of
 * plays only grows while a world lives, so a case that shares its world with others notes the play
 * count first and reads from there. The global random stream is shared as well, and one test uses
 * it to show that walking leaves it untouched.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "enemyai/anim/EnemyFootstep.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelInstance.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Random.h"
#include "fpskit/player/kx_Footstep.h"
#include "tests/enemyai/ArenaFixture.h"

namespace fps::test {
namespace {

// The shipped soldier walking on the arena floor with its step receiver and
// nothing else: no AI draws from the game's random stream meanwhile.
class EnemyFootstepTest : public ArenaTest {
protected:
    // The object stays inactive until controller, model and step library are all in place, so no
    // component becomes active half set up. The walking speed is set last, once the animator is
    // active, and root motion is what carries the soldier forward.
    SceneObject& Walker(Vector3 at) {
        SceneObject& o = world().CreateObject("Walker");
        o.SetActive(false);
        o.SetLayer(kEnemyLayer);
        o.GetTransform().SetPosition(at);
        auto* a = o.AddComponent<Animator>();
        a->controller.Reset(world().Assets().Load<AnimatorController>("anim/soldier"));
        a->applyRootMotion = true;
        o.AddComponent<ModelInstance>()->model = "models/soldier.gltf";
        auto* steps = o.AddComponent<EnemyFootstep>();
        steps->footStepsLibrary.Reset(
            world().Assets().Load<kx_FootStepsLibrary>("player/FootSteps"));
        o.SetActive(true);
        a->SetFloat("Speed", 1.4f);
        return o;
    }
    NullAudioBackend& Audio() { return *world().System<AudioSystem>().Null(); }
    // The clips and pitches of the plays recorded since play `from`.
    std::vector<std::pair<std::string, float>> Plays(std::size_t from = 0) {
        std::vector<std::pair<std::string, float>> out;
        for (std::size_t i = from; i < Audio().PlayCount(); ++i) {
            const NullAudioBackend::PlayRecord& r = Audio().PlayAt(i);
            out.emplace_back(r.clip ? r.clip->AssetPath() : "", r.pitch);
        }
        return out;
    }
};

TEST_F(EnemyFootstepTest,
       WalkingPlaysStepsOfTheSurfaceWhereTheSoldierIsAndLeavesTheGameRandomAlone) {
    struct Case {
        const char* floorTag;
        std::set<std::string> clips;  // the group the surface picks
    };
    const Case cases[] = {
        {"", {"audio/footstep_1", "audio/footstep_2", "audio/footstep_3", "audio/footstep_4"}},
        {"Generic", {"audio/footstep_2", "audio/footstep_4"}},
        // An untagged group is the library's fallback for surfaces it does not know.
        {"Grass", {"audio/footstep_1", "audio/footstep_2", "audio/footstep_3", "audio/footstep_4"}},
    };
    SceneObject* floor = world().Find("Floor");
    ASSERT_NE(floor, nullptr);
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floorTag);
        floor->SetTag(c.floorTag);
        // Seeding, drawing once and seeding again gives the value that the next draw must return
        // if nothing else draws in between. A single draw during the walk would shift the stream
        // and fail the comparison below.
        Random::Seed(11);
        const std::uint32_t untouched = Random::Next();
        Random::Seed(11);
        const std::size_t before = Audio().PlayCount();
        SceneObject& walker = Walker({x, 0, -10});
        // `x` already points at the next case from here on, which is why the position check below
        // uses `x - 10`. The walkers start at x -15, -5 and 5.
        x += 10;
        tw->world().StepFrames(90);  // a stride and a half: three steps
        const auto plays = Plays(before);
        ASSERT_GE(plays.size(), 3u);
        EXPECT_EQ(walker.GetComponent<EnemyFootstep>()->stepsPlayed,
                  static_cast<int>(plays.size()));
        for (std::size_t i = before; i < Audio().PlayCount(); ++i) {
            const NullAudioBackend::PlayRecord& r = Audio().PlayAt(i);
            ASSERT_NE(r.clip, nullptr);
            EXPECT_TRUE(c.clips.count(r.clip->AssetPath())) << r.clip->AssetPath();
            EXPECT_GE(r.pitch, 0.95f);
            EXPECT_LE(r.pitch, 1.05f);
            EXPECT_EQ(r.spatialBlend, 1);
            EXPECT_NEAR(r.position.x, x - 10, 0.01f) << "where the soldier walks";
            EXPECT_GT(r.position.z, -10.01f);
            EXPECT_LT(r.position.z, walker.GetTransform().Position().z + 0.01f);
        }
        EXPECT_EQ(Random::Next(), untouched) << "the game's random stream was drawn from";
        // The next case reads its starting play count after this step, so whatever this walker
        // still plays is not counted there.
        world().Destroy(walker);
        world().Step();
    }
    EXPECT_FALSE(tw->log().Contains("has no receiver"));
}

TEST_F(EnemyFootstepTest, SoldiersMadeInTheSameOrderStepAlikeAndTheirStepsVary) {
    auto sequence = [this]() {
        // The old world must be gone before the new one is made. Assigning alone would build the
        // second world while the first still lives, and the two runs would not start from the same
        // state.
        tw.reset();
        tw = std::make_unique<TestWorld>();
        world().ResetActiveScene("Arena");
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0);
        Walker({0, 0, -15});
        tw->world().StepFrames(600);
        return Plays();
    };
    const auto first = sequence();
    const auto second = sequence();
    ASSERT_GE(first.size(), 10u);
    EXPECT_EQ(first, second);
    std::set<std::string> clips;
    std::set<float> pitches;
    // Equal sequences alone would also pass if each step sounded the same, so the first run must
    // show several clips and pitches too.
    for (const auto& [clip, pitch] : first) {
        clips.insert(clip);
        pitches.insert(pitch);
    }
    EXPECT_GE(clips.size(), 2u);
    EXPECT_GE(pitches.size(), 5u);
}

TEST_F(EnemyFootstepTest, EveryShippedSoldierReceivesTheStepsOfItsClips) {
    float x = -12;
    for (const char* name :
         {"enemy/Rifleman", "enemy/Sniper", "enemy/Level2Rifleman", "enemy/Level2Sniper"}) {
        SCOPED_TRACE(name);
        // `x` grows before it is used, so the soldiers stand apart at x -7, -2, 3 and 8.
        StateController& c = Soldier(name, {x += 5, 0, -12});
        world().Step();
        auto* steps = c.GetComponent<EnemyFootstep>();
        ASSERT_NE(steps, nullptr);
        EXPECT_NE(steps->footStepsLibrary.Get(), nullptr);
        // As the animator delivers a clip event.
        EXPECT_EQ(c.Owner().Send("FootStep", {}, SendMode::DontRequireReceiver), 1);
        EXPECT_EQ(steps->stepsPlayed, 1);
        EXPECT_NE(steps->lastClip, nullptr);
    }
}

}  // namespace
}  // namespace fps::test
