/*
 * Owns the world's sound output and keeps it in step with the scene. Sources and game code hand it
 * VoiceParams, which go to the current backend stamped with the world clock's time. Render points
 * the ears at a listener, refreshes the voices of registered sources and then advances the
 * backend. Volume, mute and pause are stored here as well as sent on, so UseBackend can swap
 * outputs and restore them. The Audio functions forward to the current world's system.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

AudioSystem::AudioSystem(World& world) : world_(world) {
    // The null output goes in first so that backend_ is never empty: if the default kind cannot be
    // opened, UseBackend leaves this one in place.
    auto null = std::make_unique<NullAudioBackend>();
    null_ = null.get();
    backend_ = std::move(null);
    if (defaultKind_ != AudioBackendKind::Null) UseBackend(defaultKind_);
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::UseBackend(AudioBackendKind kind) {
    std::unique_ptr<AudioBackend> next;
    if (kind == AudioBackendKind::OpenAl) next = OpenAlAudioBackend::Open();
    if (!next) {
        // Reached when Null was requested or OpenAL failed to open. A null output that is already
        // running is kept, play history included, and the result is true only if Null was the
        // request.
        if (null_) return kind == AudioBackendKind::Null;
        auto null = std::make_unique<NullAudioBackend>();
        null_ = null.get();
        next = std::move(null);
    } else {
        null_ = nullptr;
    }
    // Voice ids mean something only to the backend that issued them. Both backends count from 1,
    // so an old id could match an unrelated voice on the new output.
    for (AudioSource* s : sources_) {
        s->main_ = 0;
        s->oneShots_.fill(0);
    }
    backend_.reset();
    backend_ = std::move(next);
    // The new backend starts with its own defaults, so the stored settings are sent again.
    backend_->SetMasterVolume(muted_ ? 0.0f : volume_);
    backend_->SetPaused(paused_);
    return true;
}

void AudioSystem::SetVolume(float volume) {
    // The volume is stored even while muted: setting 0.5 then sends 0 to the backend, and unmuting
    // later sends 0.5.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->SetMasterVolume(muted_ ? 0.0f : volume_);
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    backend_->SetMasterVolume(muted_ ? 0.0f : volume_);
}

void AudioSystem::SetPause(bool paused) {
    paused_ = paused;
    backend_->SetPaused(paused);
}

double AudioSystem::Now() const {
    return world_.Clock().Time();
}

VoiceId AudioSystem::Play(const VoiceParams& params) {
    return backend_->Play(params, Now());
}

void AudioSystem::PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume) {
    if (!clip) return;
    VoiceParams p;
    p.clip = clip;
    p.volume = volume;
    p.spatialBlend = 1;
    p.position = position;
    Play(p);
}

void AudioSystem::AddSource(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::RemoveSource(AudioSource& s) {
    std::erase(sources_, &s);
}

void AudioSystem::ComponentFreed(Component& c) {
    // The source list holds raw pointers, so a source being freed has to leave it before Render
    // walks it again.
    if (auto* s = dynamic_cast<AudioSource*>(&c)) RemoveSource(*s);
}

void AudioSystem::Render() {
    // The cached listener is used while it stays enabled. Otherwise the scene is searched, and a
    // miss at frame 100 puts off the next search until frame 130.
    AudioListener* listener = listener_.Get();
    if ((!listener || !listener->IsActiveAndEnabled()) &&
        world_.Clock().FrameCount() >= nextListenerSearch_) {
        listener = world_.FindObjectOfType<AudioListener>();
        listener_.Reset(listener);
        // Scenes without ears are searched again now and then, not every frame.
        if (!listener) nextListenerSearch_ = world_.Clock().FrameCount() + 30;
    }
    if (listener && listener->IsActiveAndEnabled())
        backend_->SetListener(listener->GetTransform().Position(),
                              listener->GetTransform().Rotation());
    for (AudioSource* s : sources_) {
        if (!s->IsLive()) continue;
        if (s->main_ && backend_->IsPlaying(s->main_))
            backend_->Update(s->main_, s->ParamsFor(s->clip.Get(), 1));
        for (int i = 0; i < AudioSource::kOneShots; ++i) {
            VoiceId v = s->oneShots_[i];
            if (!v || !backend_->IsPlaying(v)) continue;
            // The clip stays what the voice was started with; only the pose and levels follow.
            VoiceParams p = s->ParamsFor(nullptr, s->oneShotScale_[i]);
            // ParamsFor was given a null clip, which equals the source's own clip when that is
            // unset, so the loop flag could come through and make the one-shot repeat.
            p.loop = false;
            backend_->Update(v, p);
        }
    }
    // Comes after the updates, so the null output moves its play heads at the pitch just set.
    backend_->Advance(world_.Clock().UnscaledDeltaTime());
}

namespace Audio {
void PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume) {
    World::Current().System<AudioSystem>().PlayClipAtPoint(clip, position, volume);
}
void SetVolume(float volume) {
    World::Current().System<AudioSystem>().SetVolume(volume);
}
float Volume() {
    return World::Current().System<AudioSystem>().Volume();
}
void SetMuted(bool muted) {
    World::Current().System<AudioSystem>().SetMuted(muted);
}
bool Muted() {
    return World::Current().System<AudioSystem>().Muted();
}
void SetPause(bool paused) {
    World::Current().System<AudioSystem>().SetPause(paused);
}
bool Paused() {
    return World::Current().System<AudioSystem>().Paused();
}
}  // namespace Audio

void RegisterAudioTypes() {
    Register<AudioClip>();
    Register<AudioSource>();
    Register<AudioListener>();
}

}  // namespace fps
