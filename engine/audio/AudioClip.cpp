/*
 * Decodes a sound file into interleaved float samples, or adopts samples handed over by code, and
 * derives frame count and length from them. OnLoaded settles the name and the path, then LoadFile
 * does the decoding through libsndfile. The failure paths log and return before the samples are
 * touched, so a fresh clip stays empty. The destructor notifies the current world's audio backend,
 * which may hold a buffer keyed by the clip's address.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace fps {

void AudioClip::Reflect(TypeBuilder<AudioClip>& b) {
    b.Field("file", &AudioClip::file);
}

AudioClip::~AudioClip() {
    // A real output keeps a buffer made from this clip; it must not outlive it.
    if (World* world = World::CurrentOrNull())
        if (auto* audio = world->FindSystem<AudioSystem>()) audio->Backend().ClipFreed(*this);
}

void AudioClip::OnLoaded() {
    // Set before the early return, because the warnings here and in LoadFile quote the name.
    name_ = AssetPath().empty() ? file : AssetPath();
    if (file.empty()) {
        Log::Warning("audio clip '" + name_ + "' names no file; it stays silent");
        return;
    }
    World* world = World::CurrentOrNull();
    std::string root = world ? world->ContentRoot() : std::string();
    LoadFile(root.empty() ? file : root + "/" + file);
}

bool AudioClip::LoadFile(const std::string& path) {
    if (name_.empty()) name_ = path;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        Log::Warning("audio clip '" + name_ + "': cannot read '" + path +
                     "': " + sf_strerror(nullptr) + "; it stays silent");
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(f);
        Log::Warning("audio clip '" + name_ + "': '" + path + "' has no usable format");
        return false;
    }
    // The frame count comes from the file's header and the read may deliver fewer, so the vector
    // is cut afterwards: stereo with 1000 frames stated and 900 read goes from 2000 floats to
    // 1800.
    samples_.resize(static_cast<std::size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(f, samples_.data(), info.frames);
    sf_close(f);
    samples_.resize(static_cast<std::size_t>(got < 0 ? 0 : got) * info.channels);
    channels_ = info.channels;
    frequency_ = info.samplerate;
    return true;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples,
                                                  int channels, int frequency) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetType(&Register<AudioClip>());
    clip->name_ = std::move(name);
    clip->samples_ = std::move(samples);
    // Both values are divisors, in SampleFrames and Length, so neither may be zero.
    clip->channels_ = channels < 1 ? 1 : channels;
    clip->frequency_ = frequency < 1 ? 44100 : frequency;
    return clip;
}

int AudioClip::SampleFrames() const {
    return static_cast<int>(samples_.size() / static_cast<std::size_t>(channels_));
}

float AudioClip::Length() const {
    return static_cast<float>(SampleFrames()) / static_cast<float>(frequency_);
}

}  // namespace fps
