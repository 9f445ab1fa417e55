/*
 * Shakes the camera by adding noise or random offsets to its rest angles. A preset enters through
 * AddShake, either from a direct call or from the shake event that is subscribed to while the
 * component is enabled. AddShake stores it under its key and starts a single routine if none is
 * running; that routine sums the offsets of the stored presets each frame and ends once the map is
 * empty. Remaining strength and influence live in the preset itself, so two keys given the same
 * preset share them.
 */
#include "fpskit/animation/kx_CameraShaker.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/core/kx_EventHandler.h"

void kx_CameraShaker::Reflect(fps::TypeBuilder<kx_CameraShaker>& b) {
    b.Field("OrigiPosition", &kx_CameraShaker::OrigiPosition);
}

namespace {

// The classic permutation of the improved noise, repeated once.
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

// Masking wraps the index, so sums of a table value and a cell number stay in bounds: P(256)
// equals P(0).
int P(int i) {
    return kPerm[i & 255];
}
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// Dot product of the offset with one of eight directions, picked by the low three bits: hash 10
// gives case 2, x - y.
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

// Blends the gradients of the four cell corners around the point. At whole-number coordinates the
// result is 0.5, since the offset from the corner is zero.
float kx_CameraShaker::Noise2(float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    // The mask also handles negative cells: a floor of -1 becomes 255, the neighbour of cell 0 in
    // the wrapped table.
    int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    x -= fx;
    y -= fy;
    float u = Fade(x), v = Fade(y);
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi),
        bb = P(P(xi + 1) + yi + 1);
    float l1 = Grad(aa, x, y) + u * (Grad(ba, x - 1, y) - Grad(aa, x, y));
    float l2 = Grad(ab, x, y - 1) + u * (Grad(bb, x - 1, y - 1) - Grad(ab, x, y - 1));
    float n = l1 + v * (l2 - l1);  // in [-1, 1]
    return fps::mathf::Clamp01((n + 1) * 0.5f);
}

void kx_CameraShaker::OnCreate() {
    m_Transform.Reset(&GetTransform());
    SetCurrentAsOriginPosition();
}

void kx_CameraShaker::OnEnabled() {
    fps::Ref<kx_CameraShaker> self(this);
    subscription_ = kx_EventHandler::onLocalPlayerShake.Subscribe(
        [self](ShakerPresent* p, const std::string& key, float influence) {
            if (kx_CameraShaker* s = self.Get()) s->OnShake(p, key, influence);
        });
}

void kx_CameraShaker::OnDisabled() {
    kx_EventHandler::onLocalPlayerShake.Unsubscribe(subscription_);
    // Entries stay in the map; with the flag cleared, the next AddShake starts a new routine that
    // takes them up again.
    running_ = false;  // routines stop with the component
}

void kx_CameraShaker::SetCurrentAsOriginPosition() {
    // Calling this in the middle of a shake would take the current offset into the rest pose.
    OrigiPosition = GetTransform().LocalEulerAngles();
}

void kx_CameraShaker::SetShake(ShakerPresent* preset, const std::string& key) {
    AddShake(preset, key, 1);
}

void kx_CameraShaker::OnShake(ShakerPresent* preset, const std::string& key, float influence) {
    AddShake(preset, key, influence);
}

void kx_CameraShaker::AddShake(ShakerPresent* preset, const std::string& key, float influence) {
    if (!preset) return;
    preset->starting = false;
    // currentTime is the remaining strength, 1 at full and dropped at 0, so a preset that is
    // shaken again restarts its decay.
    preset->currentTime = 1;
    preset->influence = influence;
    // A key shaken again reuses its entry: one shake per shot allocates nothing.
    auto it = shakersRunning.find(key);
    if (it != shakersRunning.end())
        it->second.Reset(preset);
    else
        shakersRunning.emplace(key, preset);
    if (!running_) {
        running_ = true;
        routine_ = StartRoutine(ShakeRoutine());
        // A handle of 0 is taken as no routine, so that a later shake may try again.
        if (routine_ == 0) running_ = false;
    }
}

void kx_CameraShaker::RemoveShake(const std::string& key) {
    shakersRunning.erase(key);
}

void kx_CameraShaker::Stop() {
    if (running_) StopRoutine(routine_);
    running_ = false;
    shakersRunning.clear();
    // A routine cut off in mid-shake leaves its last offset on the camera, so the rest pose is
    // written here.
    GetTransform().SetLocalRotation(fps::Quaternion::Euler(OrigiPosition));
}

fps::Routine kx_CameraShaker::ShakeRoutine() {
    while (!shakersRunning.empty()) {
        fps::Vector3 sum;
        const float dt = fps::Time::Delta();
        for (auto it = shakersRunning.begin(); it != shakersRunning.end();) {
            ShakerPresent* p = it->second.Get();
            if (!p) {
                it = shakersRunning.erase(it);
                continue;
            }
            if (!p->Loop) {
                // A Duration of 2 with fadeInTime 0.25 decays from 1 to 0 in 1.5 seconds. A span
                // of zero or less uses up the whole strength in one step, and looping presets do
                // not decay at all.
                float span = p->Duration * (1 - p->fadeInTime);
                p->currentTime -= span > 0 ? dt / span : 1.0f;
            }
            float s = p->amplitude * p->currentTime;
            if (p->shakeMethod == ShakeMethod::PerlinNoise)
                sum += NoiseShake(s, p->frequency, p->octaves, p->persistance, p->lacunarity,
                                  p->burstFrequency, p->burstContrast, p->influence);
            else
                sum += RandomShake(s);
            if (p->currentTime <= 0)
                it = shakersRunning.erase(it);
            else
                ++it;
        }
        // The sum is added to the fixed rest angles, not to the current rotation, so offsets do
        // not pile up from frame to frame.
        GetTransform().SetLocalRotation(fps::Quaternion::Euler(OrigiPosition + sum));
        co_await fps::WaitFrame{};
    }
    running_ = false;
}

// Adds up n octaves, each scaled from the last by p in amplitude and by l in frequency, then
// divides by the total amplitude so that more octaves do not mean a stronger shake. With p at 0.5,
// three octaves total 1.75.
fps::Vector3 kx_CameraShaker::NoiseShake(float a, float f, int n, float p, float l, float b,
                                         float c, float i) {
    const float T = static_cast<float>(fps::Time::Now());
    valX = valY = 0;
    iFrequency = f;
    iAmplitude = 1;
    maxAmplitude = 0;
    // Only a frequency of exactly 1 divides by zero; the shape is the same just
    // below it. Frequencies above 1 give a negative divisor and are meant to.
    auto over = [](float t, float q) {
        const float d = 1 - q;
        return t / (d == 0 ? 1e-4f : d);
    };
    float burst = Noise2(over(T, b), over(T, b));
    for (int k = 0; k < n; ++k) {
        float x = over(T, iFrequency) / 10;
        // Swapping the two coordinates makes the axes sample different lines of the noise, so they
        // do not move in step.
        valX += ((Noise2(x, 0.5f) + 0.0352f) * 2 - 1) * iAmplitude;
        valY += ((Noise2(0.5f, x) + 0.0345f) * 2 - 1) * iAmplitude;
        maxAmplitude += iAmplitude;
        iAmplitude *= p;
        iFrequency *= l;
    }
    // Burst lies in 0 to 1, so a power above 1 favours the peaks: 0.5 with c at 3 scales the shake
    // by 0.125.
    float k = std::pow(burst, c);
    // With no octaves the total amplitude is 0, and the division below must not be reached.
    if (maxAmplitude <= 0) return tempVector = {};
    valX = valX * k / maxAmplitude * a * 10 * i;
    valY = valY * k / maxAmplitude * a * 10 * i;
    tempVector = {valX, valY, 0};
    return tempVector;
}

// Each axis gets a value between minus half the strength and zero: a strength of 2 gives -1 to 0.
fps::Vector3 kx_CameraShaker::RandomShake(float strength) {
    tempVector = {fps::Random::Range(-strength, 0.0f) * 0.5f,
                  fps::Random::Range(-strength, 0.0f) * 0.5f,
                  fps::Random::Range(-strength, 0.0f) * 0.5f};
    return tempVector;
}
