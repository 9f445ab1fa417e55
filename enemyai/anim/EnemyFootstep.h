#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"

namespace fps {
class AudioClip;
}  // namespace fps
class kx_FootStepsLibrary;

// Receives the 'FootStep' events of the soldier's walking clips and plays a
// step of the surface under it, where it stands. The step's clip and pitch
// come from a generator of its own, seeded by the soldier's start: drawing
// them from the game's random stream would change every AI decision drawn
// after the step.
class EnemyFootstep : public fps::Component {
    FPS_TYPE(EnemyFootstep, fps::Component)
public:
    fps::Ref<kx_FootStepsLibrary> footStepsLibrary;
    fps::LayerMask surfaceLayers = fps::kDefaultQueryLayers;
    float volume = 0.6f;
    float minDistance = 2;
    float maxDistance = 30;

    void FootStep();

    // What the last step played, for tests.
    const fps::AudioClip* lastClip = nullptr;
    float lastPitch = 1;
    int stepsPlayed = 0;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    // The tag of the surface below the feet; empty when none is tagged or found.
    std::string SurfaceTag() const;
    fps::RandomStream random_;
};
