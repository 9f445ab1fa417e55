/*
 * Drives AudioSource and AudioSystem against a NullAudioBackend, whose record of plays, gains and
 * live voices the tests read back. Time is the world's own: each step is 0.1 s, so whether a sound
 * has ended follows from the number of steps, the clip's length and the pitch. The fixture makes
 * one source and a 0.25 s clip but does not join them; a test assigns the clip before it calls
 * Play. The last test leaves the fixture aside and checks that a shipped sound decodes to
 * something audible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// At the default 1000 samples a second a 0.25 s tone is only 250 samples. The caller keeps
// ownership and hands sources a plain pointer, so it must hold the clip for as long as it plays.
std::unique_ptr<AudioClip> Tone(const std::string& name, float seconds, int rate = 1000) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::sin(static_cast<float>(i) * 0.3f);
    return AudioClip::FromSamples(name, std::move(s), 1, rate);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes();
        tw = TestWorld::WithTempContent();
        tw->world().SetFrameTime(0.1f);
        audio = &tw->world().System<AudioSystem>();
        // null() dereferences this without a check. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_NE(audio->Null(), nullptr);
        shot = Tone("shot", 0.25f);
        SceneObject& o = tw->world().CreateObject("Gun");
        source = o.AddComponent<AudioSource>();
        // Off, so that the plays a test counts are the ones it started itself.
        source->playOnEnable = false;
    }
    NullAudioBackend& null() { return *audio->Null(); }

    std::unique_ptr<TestWorld> tw;
    AudioSystem* audio = nullptr;
    std::unique_ptr<AudioClip> shot;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayKeepsTimeAndEndsAfterTheClip) {
    tw->world().StepFrames(3);
    source->clip.Reset(shot.get());
    source->Play();
    ASSERT_EQ(null().PlayCount(), 1u);
    EXPECT_NEAR(null().PlayAt(0).time, 0.3, 1e-6);
    EXPECT_TRUE(source->IsPlaying());
    tw->world().StepFrames(2);  // 0.2 s of a 0.25 s clip
    EXPECT_TRUE(source->IsPlaying());
    // The third step after Play reaches 0.3 s, past the 0.25 s of the clip.
    tw->world().Step();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PitchShortensTheSound) {
    source->clip.Reset(shot.get());
    source->pitch = 2;
    source->Play();
    tw->world().Step();  // 0.1 s at double speed covers 0.2 s of the clip
    EXPECT_TRUE(source->IsPlaying());
    // At pitch 2 the clip lasts 0.25 / 2 = 0.125 s, so the step that reaches 0.2 s ends it.
    tw->world().Step();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndPlayRestartsOnlyTheMainSound) {
    auto click = Tone("click", 1.0f);
    source->clip.Reset(shot.get());
    source->PlayOneShot(click.get());
    source->PlayOneShot(click.get());
    source->Play();
    source->Play();
    // The history counts plays begun, including the main sound that was cut off by its restart;
    // PlayingVoices below counts those still going.
    EXPECT_EQ(null().CountPlays("click"), 2);
    EXPECT_EQ(null().CountPlays("shot"), 2);
    // Two one-shots and one main sound: the second Play replaced the first.
    EXPECT_EQ(null().PlayingVoices(), 3);
    // Stop ends the one-shots as well, not just the main sound.
    source->Stop();
    EXPECT_EQ(null().PlayingVoices(), 0);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, LoopingSoundKeepsPlaying) {
    source->clip.Reset(shot.get());
    source->loop = true;
    source->Play();
    // One second, four times the clip's length.
    tw->world().StepFrames(10);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTest, DisabledSourceStopsAndDoesNotPlay) {
    source->clip.Reset(shot.get());
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    // Still the one play from before: a disabled source does not reach the backend at all.
    EXPECT_EQ(null().TotalPlays(), 1u);
}

TEST_F(AudioTest, PlayOnEnableStartsTheClip) {
    SceneObject& o = tw->world().CreateObject("Ambience");
    // Activation is what triggers the play, so the clip must be in place first. playOnEnable is
    // left at its default here, unlike on the fixture's source.
    o.SetActive(false);
    auto* s = o.AddComponent<AudioSource>();
    s->clip.Reset(shot.get());
    o.SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

// Between the two distances the gain is minDistance / distance: 2 / 4 = 0.5 and 2 / 20 = 0.1.
// spatialBlend mixes that with full volume, so 0.5 at distance 20 gives 0.5 * 1 + 0.5 * 0.1 =
// 0.55.
TEST_F(AudioTest, RollOffBetweenMinimumAndMaximumDistance) {
    SceneObject& ears = tw->world().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    struct Case {
        float distance;
        float spatialBlend;
        float gain;
    } cases[] = {
        {0.5f, 1, 1.0f},    // inside the minimum distance: full volume
        {2, 1, 1.0f},       // at the minimum
        {4, 1, 0.5f},       // twice the minimum: half
        {20, 1, 0.1f},      // at the maximum
        {200, 1, 0.1f},     // beyond the maximum: no further drop
        {20, 0, 1.0f},      // flat sound ignores distance
        {20, 0.5f, 0.55f},  // half positional
    };
    source->clip.Reset(shot.get());
    source->minDistance = 2;
    source->maxDistance = 20;
    tw->world().Step();
    for (const Case& c : cases) {
        source->GetTransform().SetPosition({0, 0, c.distance});
        source->spatialBlend = c.spatialBlend;
        // Cleared so that PlayAt(0) is this case's play and not the first one of the table.
        null().ClearHistory();
        source->Play();
        EXPECT_NEAR(null().PlayAt(0).gain, c.gain, 1e-4f)
            << "distance " << c.distance << " blend " << c.spatialBlend;
    }
}

TEST_F(AudioTest, PlayingSoundFollowsItsObject) {
    SceneObject& ears = tw->world().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    auto longClip = Tone("long", 5);
    source->clip.Reset(longClip.get());
    source->spatialBlend = 1;
    source->Play();
    tw->world().Step();
    source->GetTransform().SetPosition({0, 0, 10});
    tw->world().Step();
    // The voice started at distance 0 and the object moved afterwards, so the lower gain shows
    // that a step updates voices already playing.
    EXPECT_NEAR(null().CurrentGain(source->MainVoice()), 0.1f, 1e-4f);
}

TEST_F(AudioTest, GlobalVolumeAndPause) {
    source->clip.Reset(shot.get());
    audio->SetVolume(0.5f);
    source->Play();
    EXPECT_NEAR(null().PlayAt(0).gain, 0.5f, 1e-6f);
    audio->SetPause(true);
    // Ten steps are 1 s, enough to end the clip four times over if paused time counted. After the
    // pause it still needs its full 0.25 s, hence three more steps.
    tw->world().StepFrames(10);
    EXPECT_TRUE(source->IsPlaying()) << "a paused sound keeps its place";
    audio->SetPause(false);
    tw->world().StepFrames(3);
    EXPECT_FALSE(source->IsPlaying());
    // Volume above 1 is clamped to 1, not refused.
    audio->SetVolume(3);
    EXPECT_EQ(audio->Volume(), 1.0f);
}

TEST_F(AudioTest, ClipAtPointIsPositional) {
    audio->PlayClipAtPoint(shot.get(), {1, 2, 3}, 0.8f);
    ASSERT_EQ(null().PlayCount(), 1u);
    EXPECT_EQ(null().PlayAt(0).position, Vector3(1, 2, 3));
    EXPECT_EQ(null().PlayAt(0).spatialBlend, 1.0f);
    EXPECT_EQ(null().PlayAt(0).volume, 0.8f);
    // A null clip is ignored: the count stays at the one play above.
    audio->PlayClipAtPoint(nullptr, {}, 1);
    EXPECT_EQ(null().PlayCount(), 1u);
}

TEST_F(AudioTest, PlayingAllocatesNothingOnceWarm) {
    source->clip.Reset(shot.get());
    // One round of each kind of play, and a step, before counting starts, so that storage set up
    // on first use is not held against the loop.
    source->Play();
    source->PlayOneShot(shot.get());
    tw->world().Step();
    AllocationCounter counter;
    // Long enough to expose a voice list or history that grows with every play.
    for (int i = 0; i < 500; ++i) {
        source->PlayOneShot(shot.get());
        source->Play();
        tw->world().Step();
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(AudioTest, ClipLoadsFromContentAndMissingFileStaysSilent) {
    World& w = tw->world();
    tw->WriteContent("assets/audio/broken.json",
                     R"({"type": "AudioClip", "fields": {"file": "audio/none.wav"}})");
    tw->WriteContent("audio/bad.wav", "not a sound");
    tw->WriteContent("assets/audio/bad.json",
                     R"({"type": "AudioClip", "fields": {"file": "audio/bad.wav"}})");
    auto* broken = w.Assets().Load<AudioClip>("audio/broken");
    auto* bad = w.Assets().Load<AudioClip>("audio/bad");
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(broken->HasData());
    EXPECT_FALSE(bad->HasData());
    // One warning per file, and no failed load: the asset exists without samples, so references to
    // it stay valid and playing it does nothing.
    EXPECT_EQ(tw->log().Texts(LogLevel::Warning).size(), 2u);
    source->clip.Reset(broken);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioClipFile, ShippedShotDecodes) {
    RegisterAudioTypes();
    TestWorld tw;
    auto* clip = tw.world().Assets().Load<AudioClip>("audio/ar_shot");
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->HasData());
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_GT(clip->Length(), 0.1f);
    EXPECT_LT(clip->Length(), 1.0f);
    // Guards against a decode that yields the right length but only silence.
    float peak = 0;
    for (float v : clip->Samples())
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.5f);
}

}  // namespace
}  // namespace fps::test
