#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// OpenAL Soft's file-writing output mixes in real time into a WAV file, so
// the test waits in real time and then finds when the sound began in it.
TEST(OpenAlOutput, ShotIsAudibleWhenPlayed) {
    RegisterAudioTypes();
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::string out = dir + "/mix.wav";
    std::string conf = dir + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << out << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    float onset = -1, peakBefore = 0, peakAfter = 0;
    {
        auto tw = TestWorld::WithTempContent();
        auto& audio = tw->world().System<AudioSystem>();
        if (!audio.UseBackend(AudioBackendKind::OpenAl)) {
            RemoveTree(dir);
            GTEST_SKIP() << "OpenAL Soft could not open its wave output device";
        }
        std::vector<float> s(4410);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = 0.8f * std::sin(static_cast<float>(i) * 2 * 3.14159265f * 440 / 44100);
        auto shot = AudioClip::FromSamples("shot", std::move(s), 1, 44100);
        SceneObject& gun = tw->world().CreateObject("Gun");
        auto* src = gun.AddComponent<AudioSource>();
        src->clip.Reset(shot.get());

        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        src->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Closing the device finishes the file.
        audio.UseBackend(AudioBackendKind::Null);
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << "no mix written to " << out;
    std::vector<float> mix(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(f, mix.data(), info.frames);
    sf_close(f);
    RemoveTree(dir);

    ASSERT_GT(info.frames, info.samplerate / 2) << "the mix is shorter than the test waited";
    auto at = [&](sf_count_t i) {
        return std::fabs(mix[static_cast<std::size_t>(i) * info.channels]);
    };
    sf_count_t first = -1;
    for (sf_count_t i = 0; i < info.frames && first < 0; ++i)
        if (at(i) > 0.05f) first = i;
    ASSERT_GE(first, 0) << "the shot never became audible";
    onset = static_cast<float>(first) / info.samplerate;
    // Silence until the sound's first rising cycle (a few milliseconds before the threshold).
    for (sf_count_t i = 0; i < first - info.samplerate / 100; ++i)
        peakBefore = std::max(peakBefore, at(i));
    for (sf_count_t i = first; i < info.frames; ++i)
        peakAfter = std::max(peakAfter, at(i));
    // Played 0.3 s after the device opened; the mixer's buffering adds a little.
    EXPECT_GT(onset, 0.2f);
    EXPECT_LT(onset, 0.55f);
    EXPECT_LT(peakBefore, 0.01f);
    EXPECT_GT(peakAfter, 0.2f);
}

}  // namespace
}  // namespace fps::test
