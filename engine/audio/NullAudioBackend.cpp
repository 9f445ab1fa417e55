/*
 * Simulates a sound output without a device: voices have a play head that Advance moves by time
 * and pitch, and they end or wrap at the clip's length. Play also writes a record with the
 * computed gain into a ring buffer, which PlayAt and CountPlays read back. The gain depends on the
 * listener position and master volume held at that moment, so those must be set before a play for
 * its record to reflect them.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace fps {

float VoiceGain(const VoiceParams& p, Vector3 listener, float masterVolume) {
    float minD = p.minDistance > 0 ? p.minDistance : 0.01f;
    // std::clamp needs its upper bound no lower than its lower one, and a positive minimum keeps
    // the division below from hitting zero.
    float maxD = p.maxDistance > minD ? p.maxDistance : minD;
    float d = std::clamp(Vector3::Distance(p.position, listener), minD, maxD);
    float attenuation = minD / d;
    float blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
    return p.volume * masterVolume * (blend * attenuation + (1 - blend));
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    // Unused voices carry id 0, so without this check the "no voice" id would match one of them.
    if (id == 0) return nullptr;
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
    return const_cast<NullAudioBackend*>(this)->Find(id);
}

VoiceId NullAudioBackend::Play(const VoiceParams& params, double now) {
    // A free voice, else the one that has played longest.
    Voice* slot = &voices_[0];
    for (auto& v : voices_) {
        if (!v.playing) {
            slot = &v;
            break;
        }
        if (v.head > slot->head) slot = &v;
    }
    slot->id = nextId_++;
    // Id 0 stands for no voice, so the counter skips it when it wraps.
    if (nextId_ == 0) nextId_ = 1;
    slot->params = params;
    slot->head = 0;
    // A missing or silent clip still gets an id and a history record, but its voice is free again
    // at once.
    slot->playing = params.clip && params.clip->HasData();

    PlayRecord& r = history_[total_ % kHistory];
    r.clip = params.clip;
    r.time = now;
    r.position = params.position;
    r.volume = params.volume;
    r.pitch = params.pitch;
    r.spatialBlend = params.spatialBlend;
    r.gain = VoiceGain(params, listener_, master_);
    ++total_;
    return slot->id;
}

void NullAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
    if (Voice* v = Find(voice)) {
        // The clip is kept from the start of the voice, because Render passes null for one-shots
        // and Advance needs the length.
        const AudioClip* c = v->params.clip;
        v->params = params;
        v->params.clip = c;
    }
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) v->playing = false;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->playing;
}

void NullAudioBackend::SetListener(Vector3 position, Quaternion) {
    listener_ = position;
}

void NullAudioBackend::Advance(float seconds) {
    if (paused_) return;
    for (auto& v : voices_) {
        if (!v.playing) continue;
        // A negative pitch counts as 0, which holds the head still instead of running it
        // backwards.
        v.head += seconds * std::max(v.params.pitch, 0.0f);
        float length = v.params.clip ? v.params.clip->Length() : 0;
        if (v.head >= length) {
            // A loop keeps its overshoot: with length 2, a head at 2.3 wraps to 0.3. An empty clip
            // ends instead, which keeps fmod from a zero divisor.
            if (v.params.loop && length > 0)
                v.head = std::fmod(v.head, static_cast<double>(length));
            else
                v.playing = false;
        }
    }
}

const NullAudioBackend::PlayRecord& NullAudioBackend::PlayAt(std::size_t i) const {
    // Once the ring is full the oldest record sits where the next write goes. After 5000 plays
    // first is 904, so index 0 reads slot 904 and index 4095 reads slot 903, the newest.
    std::size_t first = total_ < kHistory ? 0 : total_ - kHistory;
    return history_[(first + i) % kHistory];
}

int NullAudioBackend::CountPlays(const std::string& clipName) const {
    int n = 0;
    for (std::size_t i = 0; i < PlayCount(); ++i) {
        const PlayRecord& r = PlayAt(i);
        if (r.clip && r.clip->ClipName() == clipName) ++n;
    }
    return n;
}

int NullAudioBackend::PlayingVoices() const {
    int n = 0;
    for (const auto& v : voices_)
        n += v.playing ? 1 : 0;
    return n;
}

double NullAudioBackend::VoiceTime(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->playing ? v->head : -1;
}

float NullAudioBackend::CurrentGain(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? VoiceGain(v->params, listener_, master_) : 0;
}

}  // namespace fps
