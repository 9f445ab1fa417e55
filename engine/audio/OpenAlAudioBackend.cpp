/*
 * Plays voices on a fixed pool of OpenAL sources, handing out ids so that a holder of an old id
 * cannot disturb a reused source. Open makes the device, context and sources; Play picks a source,
 * attaches the clip's buffer and starts it. Buffers are built on first use and cached by clip
 * address until ClipFreed or the destructor deletes them. Apply translates VoiceParams to source
 * properties for both Play and Update. OpenAL itself keeps time, so a voice's state is asked of
 * its source.
 */
#include "engine/audio/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace fps {

// Keeps the OpenAL handles and types in this source file, so users of the header need no OpenAL
// headers.
struct OpenAlAudioBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    struct Voice {
        ALuint source = 0;
        VoiceId id = 0;
        // A play counter value, not a time; the lowest one marks the oldest voice when a source
        // must be taken over.
        std::uint64_t startedAt = 0;
    };
    std::array<Voice, kVoiceCount> voices{};
    // Keyed by address, so an entry must go when its clip is freed; a later clip at the same
    // address would otherwise play the old sound.
    std::unordered_map<const AudioClip*, ALuint> buffers;
    std::vector<std::int16_t> scratch;
    VoiceId nextId = 1;
    std::uint64_t plays = 0;
    bool paused = false;

    Voice* Find(VoiceId id) {
        if (id == 0) return nullptr;
        for (auto& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }

    // Returns the cached buffer or builds one by averaging the channels of each frame into 16-bit
    // samples. A stereo frame of 0.5 and 0.25 averages to 0.375, which becomes 12287 after
    // truncation.
    ALuint BufferOf(const AudioClip& clip) {
        if (auto it = buffers.find(&clip); it != buffers.end()) return it->second;
        // Positional sound needs mono buffers; stereo clips are mixed down.
        int frames = clip.SampleFrames();
        int ch = clip.Channels();
        scratch.resize(static_cast<std::size_t>(frames));
        const auto& s = clip.Samples();
        for (int i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < ch; ++c)
                sum += s[static_cast<std::size_t>(i) * ch + c];
            // Decoded samples can exceed the nominal range, and converting an out-of-range float
            // to int16 would be undefined.
            float v = std::clamp(sum / static_cast<float>(ch), -1.0f, 1.0f);
            scratch[i] = static_cast<std::int16_t>(v * 32767.0f);
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, scratch.data(),
                     static_cast<ALsizei>(scratch.size() * sizeof(std::int16_t)), clip.Frequency());
        buffers[&clip] = buffer;
        return buffer;
    }

    static void Apply(ALuint src, const VoiceParams& p) {
        alSourcef(src, AL_GAIN, std::max(p.volume, 0.0f));
        // OpenAL accepts only positive pitch, so zero and negative values become 0.01.
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
        alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // A source is either placed in the world or not, so the blend acts as a switch: 0.5 is
        // still flat, 0.6 is positional.
        bool positional = p.spatialBlend > 0.5f;
        alSourcei(src, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
        if (positional) {
            alSource3f(src, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        } else {
            // Relative to the listener, the origin is the ears themselves, and the clamped
            // distance model gives full gain there.
            alSource3f(src, AL_POSITION, 0, 0, 0);
        }
        float minD = p.minDistance > 0 ? p.minDistance : 0.01f;
        alSourcef(src, AL_REFERENCE_DISTANCE, minD);
        alSourcef(src, AL_MAX_DISTANCE, std::max(p.maxDistance, minD));
        alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    }
};

OpenAlAudioBackend::OpenAlAudioBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning("audio: no OpenAL output device could be opened; sound is off");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // The context has to be destroyed before its device is closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Warning("audio: no OpenAL context could be made; sound is off");
        return nullptr;
    }
    // Built only once device and context both exist, because the destructor releases both without
    // checking.
    std::unique_ptr<OpenAlAudioBackend> b(new OpenAlAudioBackend());
    b->impl_->device = device;
    b->impl_->context = context;
    // With the rolloff factor of 1 set in Apply, this model yields reference distance over
    // distance, the same attenuation VoiceGain computes. The call acts on the current context, so
    // it must follow alcMakeContextCurrent.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    for (auto& v : b->impl_->voices)
        alGenSources(1, &v.source);
    return b;
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a
    // source. The context stays current until both are gone, as these calls need it.
    for (auto& v : impl_->voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [clip, buffer] : impl_->buffers)
        alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

VoiceId OpenAlAudioBackend::Play(const VoiceParams& params, double) {
    // Nothing to play yields id 0, which Find never matches, so later calls with it do nothing.
    if (!params.clip || !params.clip->HasData()) return 0;
    Impl::Voice* slot = nullptr;
    for (auto& v : impl_->voices) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A paused source counts as busy; otherwise voices held by the global pause would look
        // free and be overwritten.
        if (state != AL_PLAYING && state != AL_PAUSED) {
            slot = &v;
            break;
        }
        if (!slot || v.startedAt < slot->startedAt) slot = &v;
    }
    // OpenAL does not allow the buffer of a playing or paused source to be changed, so a source
    // taken over is stopped first.
    alSourceStop(slot->source);
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(impl_->BufferOf(*params.clip)));
    Impl::Apply(slot->source, params);
    // The fresh id cuts off the previous owner: its Update, Stop and IsPlaying calls no longer
    // find this voice.
    slot->id = impl_->nextId++;
    if (impl_->nextId == 0) impl_->nextId = 1;
    slot->startedAt = ++impl_->plays;
    alSourcePlay(slot->source);
    // Started and then paused, because SetPaused resumes only sources in the paused state; one
    // never started would stay silent after the pause.
    if (impl_->paused) alSourcePause(slot->source);
    return slot->id;
}

void OpenAlAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
    if (auto* v = impl_->Find(voice)) Impl::Apply(v->source, params);
}

void OpenAlAudioBackend::Stop(VoiceId voice) {
    if (auto* v = impl_->Find(voice)) {
        alSourceStop(v->source);
        // Clears the id so that a late Update with it cannot touch the source.
        v->id = 0;
    }
}

bool OpenAlAudioBackend::IsPlaying(VoiceId voice) const {
    auto* v = impl_->Find(voice);
    if (!v) return false;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A voice held by the global pause still counts as playing, so Render keeps updating it.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudioBackend::SetListener(Vector3 position, Quaternion rotation) {
    // OpenAL is right-handed: the engine's +Z forward becomes -Z.
    Vector3 f = rotation * Vector3::Forward();
    Vector3 u = rotation * Vector3::Up();
    float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioBackend::SetMasterVolume(float volume) {
    alListenerf(AL_GAIN, std::max(volume, 0.0f));
}

void OpenAlAudioBackend::SetPaused(bool paused) {
    if (paused == impl_->paused) return;
    impl_->paused = paused;
    for (auto& v : impl_->voices) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // The state checks leave finished sources alone; alSourcePlay on a stopped one would start
        // it again from the beginning.
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

void OpenAlAudioBackend::ClipFreed(const AudioClip& clip) {
    auto it = impl_->buffers.find(&clip);
    if (it == impl_->buffers.end()) return;
    // Finished voices keep their buffer attached, so the whole pool is checked, not just playing
    // sources. The buffer can be deleted only once no source holds it.
    for (auto& v : impl_->voices) {
        ALint buffer = 0;
        alGetSourcei(v.source, AL_BUFFER, &buffer);
        if (static_cast<ALuint>(buffer) == it->second) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
        }
    }
    alDeleteBuffers(1, &it->second);
    impl_->buffers.erase(it);
}

}  // namespace fps
