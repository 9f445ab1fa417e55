#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace fps {

class AudioClip;
class AudioSource;
class AudioListener;
class NullAudioBackend;

enum class AudioBackendKind { Null, OpenAl };

// The world's sound: the output backend, the sources playing on it, the
// listener, the global volume and the global pause. After the frame's work
// it moves the playing voices to their objects and lets the backend keep time.
class AudioSystem : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Audio;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // The backend new worlds start with (headless runs and tests keep Null).
    static void SetDefaultBackend(AudioBackendKind kind) { defaultKind_ = kind; }
    // Switches this world's output; false (staying on the null output) when
    // OpenAL cannot be opened.
    bool UseBackend(AudioBackendKind kind);
    AudioBackend& Backend() { return *backend_; }
    // The headless record; null when a real output plays.
    NullAudioBackend* Null() const { return null_; }

    // Global volume in [0, 1] and global pause.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    // The player's mute: while set, nothing is heard whatever the volume, so
    // a settings apply that writes the volume does not undo it.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }
    void SetPause(bool paused);
    bool Paused() const { return paused_; }

    // A positional one-shot at a point, with no source object.
    void PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume = 1);

    VoiceId Play(const VoiceParams& params);
    double Now() const;

    void Render() override;
    void ComponentFreed(Component& c) override;
    void AddSource(AudioSource& s);
    void RemoveSource(AudioSource& s);

private:
    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    NullAudioBackend* null_ = nullptr;
    std::vector<AudioSource*> sources_;
    Ref<AudioListener> listener_;
    std::uint64_t nextListenerSearch_ = 0;
    float volume_ = 1;
    bool muted_ = false;
    bool paused_ = false;
    static inline AudioBackendKind defaultKind_ = AudioBackendKind::Null;
};

// The current world's audio, for game code.
namespace Audio {
void PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume = 1);
void SetVolume(float volume);
float Volume();
void SetMuted(bool muted);
bool Muted();
void SetPause(bool paused);
bool Paused();
}  // namespace Audio

void RegisterAudioTypes();

}  // namespace fps
