#pragma once

#include <array>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace fps {

class AudioClip;

// A sound emitter on a scene object: its clip, how loud and where. Play
// restarts the main sound; one-shots overlap it and each other (up to
// kOneShots at once per source, the oldest giving way).
class AudioSource : public Component {
    FPS_TYPE(AudioSource, Component)
public:
    static constexpr int kOneShots = 6;

    Ref<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnEnable = true;
    bool mute = false;
    // 0 flat, 1 positional.
    float spatialBlend = 0;
    // Degrees.
    float spread = 0;
    float minDistance = 1;
    float maxDistance = 500;

    void Play();
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    void Stop();
    // The main sound or any one-shot is still sounding.
    bool IsPlaying() const;
    VoiceId MainVoice() const { return main_; }
    // The voice parameters this source gives `c` now.
    VoiceParams ParamsFor(const AudioClip* c, float volumeScale) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class AudioSystem;
    VoiceId main_ = 0;
    std::array<VoiceId, kOneShots> oneShots_{};
    std::array<float, kOneShots> oneShotScale_{};
    int nextOneShot_ = 0;
};

// Where the ears are: the audio system follows the first enabled listener.
class AudioListener : public Component {
    FPS_TYPE(AudioListener, Component)
};

}  // namespace fps
