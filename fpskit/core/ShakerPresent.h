#pragma once

#include "engine/core/Asset.h"

enum class ShakeMethod : std::int32_t { PerlinNoise = 0, RandomSet = 1 };

// A camera shake preset (data asset). The run-time fields live on the preset
// itself, so a preset stored under two keys is one shake decaying twice.
class ShakerPresent : public fps::Asset {
    FPS_TYPE(ShakerPresent, fps::Asset)

public:
    ShakeMethod shakeMethod = ShakeMethod::PerlinNoise;
    float Duration = 0.4f;
    float amplitude = 1;
    float frequency = 0.98f;
    int octaves = 2;
    float persistance = 0.2f;
    float lacunarity = 20;
    float burstFrequency = 0.5f;
    float burstContrast = 2;
    // Fraction of `Duration`.
    float fadeInTime = 0.2f;
    bool Loop = false;

    float currentTime = 1;
    float influence = 1;
    bool starting = false;
};
