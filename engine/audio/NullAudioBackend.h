#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace fps {

// The headless output: no sound, but it keeps each voice's play head in
// time and records what started when, so tests can ask what played.
class NullAudioBackend : public AudioBackend {
public:
    static constexpr int kVoiceCount = 64;
    // Plays remembered, newest overwriting the oldest.
    static constexpr std::size_t kHistory = 4096;

    struct PlayRecord {
        const AudioClip* clip = nullptr;
        double time = 0;
        Vector3 position;
        float volume = 1;
        float pitch = 1;
        float spatialBlend = 0;
        // The gain the listener heard at the start.
        float gain = 1;
    };

    const char* Name() const override { return "null"; }
    VoiceId Play(const VoiceParams& params, double now) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetListener(Vector3 position, Quaternion rotation) override;
    void SetMasterVolume(float volume) override { master_ = volume; }
    // The volume everything is heard at.
    float MasterVolume() const { return master_; }
    void SetPaused(bool paused) override { paused_ = paused; }
    void Advance(float seconds) override;

    // Plays since the start (or the last ClearHistory), capped at kHistory.
    std::size_t PlayCount() const { return total_ < kHistory ? total_ : kHistory; }
    std::size_t TotalPlays() const { return total_; }
    // i = 0 is the oldest kept play.
    const PlayRecord& PlayAt(std::size_t i) const;
    // Plays of a clip (by its name) so far, among the kept ones.
    int CountPlays(const std::string& clipName) const;
    void ClearHistory() { total_ = 0; }
    int PlayingVoices() const;
    // Seconds the voice has played (pitch applied); -1 when it is not playing.
    double VoiceTime(VoiceId voice) const;
    float CurrentGain(VoiceId voice) const;

private:
    struct Voice {
        VoiceId id = 0;
        VoiceParams params;
        double head = 0;
        bool playing = false;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    std::array<Voice, kVoiceCount> voices_{};
    std::array<PlayRecord, kHistory> history_{};
    std::size_t total_ = 0;
    VoiceId nextId_ = 1;
    Vector3 listener_;
    float master_ = 1;
    bool paused_ = false;
};

}  // namespace fps
