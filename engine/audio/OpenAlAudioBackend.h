#pragma once

#include <array>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace fps {

// Sound through OpenAL Soft on the default output device. Clips become
// buffers on first play; a fixed set of sources serves every voice.
class OpenAlAudioBackend : public AudioBackend {
public:
    static constexpr int kVoiceCount = 32;

    // Null, with the reason logged, when no device or context can be opened.
    static std::unique_ptr<OpenAlAudioBackend> Open();
    ~OpenAlAudioBackend() override;

    const char* Name() const override { return "openal"; }
    VoiceId Play(const VoiceParams& params, double now) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetListener(Vector3 position, Quaternion rotation) override;
    void SetMasterVolume(float volume) override;
    void SetPaused(bool paused) override;
    void ClipFreed(const AudioClip& clip) override;

private:
    struct Impl;
    OpenAlAudioBackend();
    std::unique_ptr<Impl> impl_;
};

}  // namespace fps
