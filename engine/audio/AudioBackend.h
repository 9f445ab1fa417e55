#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace fps {

class AudioClip;

// One playing sound. 0 means none.
using VoiceId = std::uint32_t;

// How a voice sounds. Distances in metres; `spatialBlend` 0 is flat (no
// position), 1 fully positional; `spread` in degrees.
struct VoiceParams {
    const AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;
    float spread = 0;
    float minDistance = 1;
    float maxDistance = 500;
    Vector3 position;
};

// Gain of a voice heard from `listener`: inverse-distance roll-off clamped
// between the minimum and maximum distance, blended with the flat gain.
float VoiceGain(const VoiceParams& p, Vector3 listener, float masterVolume);

// What the audio system asks of a sound output. Voices are a fixed set made
// up front: playing takes a free voice (or the oldest one) and allocates nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // `now` is the game time the play starts at (for the headless record).
    virtual VoiceId Play(const VoiceParams& params, double now) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetListener(Vector3 position, Quaternion rotation) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetPaused(bool paused) = 0;
    // Once per frame with the frame's unscaled time.
    virtual void Advance(float seconds) { (void)seconds; }
    // A clip is going away: forget anything made from it.
    virtual void ClipFreed(const AudioClip& clip) { (void)clip; }
};

}  // namespace fps
