/*
 * Turns a scene object's sound settings into voices on the world's audio system and remembers
 * their ids. The main voice and a ring of one-shot voices are tracked apart, so Play replaces just
 * the former while Stop ends both kinds. Enabling registers the source with AudioSystem, whose
 * Render then refreshes the playing voices through ParamsFor; disabling stops them and unregisters
 * it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"

namespace fps {

void AudioSource::Reflect(TypeBuilder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("spread", &AudioSource::spread)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}

VoiceParams AudioSource::ParamsFor(const AudioClip* c, float volumeScale) const {
    VoiceParams p;
    p.clip = c;
    p.volume = mute ? 0 : volume * volumeScale;
    p.pitch = pitch;
    // Looping belongs to the source's own clip. The test compares pointers, so a one-shot of that
    // same clip passes it too, which is why PlayOneShot clears the flag afterwards.
    p.loop = loop && c == clip.Get();
    p.spatialBlend = spatialBlend;
    p.spread = spread;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.position = GetTransform().Position();
    return p;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    auto& audio = GetWorld().System<AudioSystem>();
    // Stopped before main_ is overwritten, since afterwards this source no longer knows the old id
    // and a looping voice would play on.
    if (main_) audio.Backend().Stop(main_);
    main_ = audio.Play(ParamsFor(clip.Get(), 1));
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!IsActiveAndEnabled() || !oneShot) return;
    auto& audio = GetWorld().System<AudioSystem>();
    // Slots are taken in turn, finished or not: with six slots the seventh one-shot returns to
    // slot 0 and cuts off the first if it still sounds.
    int slot = nextOneShot_;
    nextOneShot_ = (nextOneShot_ + 1) % kOneShots;
    if (oneShots_[slot]) audio.Backend().Stop(oneShots_[slot]);
    VoiceParams p = ParamsFor(oneShot, volumeScale);
    p.loop = false;
    oneShots_[slot] = audio.Play(p);
    // Render rebuilds the volume from the source's current settings and needs this scale again, or
    // the one-shot would jump to full source volume.
    oneShotScale_[slot] = volumeScale;
}

void AudioSource::Stop() {
    AudioSystem* audio = GetWorld().FindSystem<AudioSystem>();
    if (!audio) return;
    if (main_) audio->Backend().Stop(main_);
    main_ = 0;
    for (auto& v : oneShots_) {
        if (v) audio->Backend().Stop(v);
        v = 0;
    }
}

bool AudioSource::IsPlaying() const {
    AudioSystem* audio = GetWorld().FindSystem<AudioSystem>();
    if (!audio) return false;
    if (audio->Backend().IsPlaying(main_)) return true;
    for (VoiceId v : oneShots_)
        if (audio->Backend().IsPlaying(v)) return true;
    return false;
}

void AudioSource::OnEnabled() {
    GetWorld().System<AudioSystem>().AddSource(*this);
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisabled() {
    Stop();
    if (auto* audio = GetWorld().FindSystem<AudioSystem>()) audio->RemoveSource(*this);
}

void AudioSource::OnDestroyed() {
    if (auto* audio = GetWorld().FindSystem<AudioSystem>()) audio->RemoveSource(*this);
}

}  // namespace fps
