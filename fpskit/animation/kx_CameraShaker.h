#pragma once

#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "fpskit/player/kx_PlayerParts.h"

// Short camera shakes from presets, stacked by key: each running preset
// adds its offset to the rest angles and decays until it is dropped.
class kx_CameraShaker : public kx_CameraShakerBase {
    FPS_TYPE(kx_CameraShaker, kx_CameraShakerBase)

public:
    fps::Vector3 OrigiPosition;
    std::map<std::string, fps::Ref<ShakerPresent>> shakersRunning;
    fps::Ref<fps::Transform> m_Transform;
    fps::Vector3 tempVector;
    float valX = 0, valY = 0, iAmplitude = 0, iFrequency = 1, maxAmplitude = 0;

    void SetShake(ShakerPresent* preset, const std::string& key) override;
    void OnShake(ShakerPresent* preset, const std::string& key, float influence);
    void AddShake(ShakerPresent* preset, const std::string& key, float influence);
    void RemoveShake(const std::string& key) override;
    void Stop() override;
    void SetCurrentAsOriginPosition() override;

    // Fractal noise offset in degrees (also kept in valX, valY, tempVector).
    fps::Vector3 NoiseShake(float amplitude, float frequency, int octaves, float persistance,
                            float lacunarity, float burstFrequency, float burstContrast,
                            float influence);
    fps::Vector3 RandomShake(float strength);
    bool IsShaking() const { return running_; }

    // Two-dimensional Perlin noise with values in [0, 1].
    static float Noise2(float x, float y);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    fps::Routine ShakeRoutine();

    fps::RoutineId routine_ = 0;
    bool running_ = false;
    std::uint64_t subscription_ = 0;
};
