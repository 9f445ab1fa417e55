#pragma once

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Layers.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class AudioClip;
class AudioSource;
}  // namespace fps

// The step sounds of one surface tag.
struct kx_FootStepGroup {
    FPS_RECORD(kx_FootStepGroup)
    std::string Tag;
    std::vector<fps::Ref<fps::AudioClip>> StepSounds;
};

// Step sounds by surface tag (data asset).
class kx_FootStepsLibrary : public fps::Asset {
    FPS_TYPE(kx_FootStepsLibrary, fps::Asset)

public:
    std::vector<kx_FootStepGroup> Groups;
    fps::Vector2 pitchRange{0.95f, 1.05f};

    // The first group with the tag, else the first group; null when empty.
    const kx_FootStepGroup* GroupFor(const std::string& tag) const;
};

// The surfaces of a terrain by blend weight. No terrain exists yet: it
// answers "" (no tagged layer) everywhere.
class kx_TerrainSurfaces : public fps::Component {
    FPS_TYPE(kx_TerrainSurfaces, fps::Component)

public:
    std::string SurfaceTagAt(fps::Vector3 point) const {
        (void)point;
        return {};
    }
};

// Plays the player's footsteps for the surface under its feet.
class kx_Footstep : public kx_Behaviour {
    FPS_TYPE(kx_Footstep, kx_Behaviour)

public:
    fps::Ref<kx_FootStepsLibrary> footStepsLibrary;
    fps::LayerMask surfaceLayers = fps::kDefaultQueryLayers;
    float stepsVolume = 0.7f;
    float walkSpeed = 4.0f;
    float walkStepRate = 0.44f;
    float runStepRate = 0.34f;
    float crouchStepRate = 0.54f;
    float volumeMultiplier = 1.0f;

    // The tag of the surface 5 m below, or false when nothing is there.
    bool DetectSurface(std::string& tag) const;
    // Detects the surface and plays a step for it.
    void DetectAndPlaySurface();
    // Plays a random step of the tag's group.
    void PlayStepForTag(const std::string& tag);
    // A step when the current rate has passed since the last one.
    void UpdateStep(float speed);

    // What the last step played, for the HUD and tests.
    std::string lastTag;
    const fps::AudioClip* lastClip = nullptr;
    float lastVolume = 0;
    float lastPitch = 1;
    int stepsPlayed = 0;

protected:
    void OnCreate() override;

private:
    fps::Ref<fps::AudioSource> source_;
    double lastStepTime_ = -1e9;
    float currentRate_ = 0.44f;
};
