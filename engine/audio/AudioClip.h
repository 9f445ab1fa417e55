#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace fps {

// Sound data decoded once when the asset loads. Content:
//   {"type": "AudioClip", "fields": {"file": "audio/ar_shot.wav"}}
// with `file` relative to the content root (WAV, OGG, FLAC: whatever the
// decoder reads). A file that cannot be decoded is logged once and leaves a
// silent clip, so whoever plays it goes on without sound.
class AudioClip : public Asset {
    FPS_TYPE(AudioClip, Asset)
public:
    std::string file;

    ~AudioClip() override;

    void OnLoaded() override;
    // Decodes `path` (an absolute or working-directory path); false, with the
    // reason logged, when it cannot.
    bool LoadFile(const std::string& path);
    // A clip made by code (tests, generated sounds): interleaved samples in [-1, 1].
    static std::unique_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                  int channels, int frequency);

    const std::string& ClipName() const { return name_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    // Frames (one sample per channel each).
    int SampleFrames() const;
    // Seconds at pitch 1; 0 for a silent clip.
    float Length() const;
    bool HasData() const { return !samples_.empty(); }
    // Interleaved, in [-1, 1].
    const std::vector<float>& Samples() const { return samples_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
};

}  // namespace fps
