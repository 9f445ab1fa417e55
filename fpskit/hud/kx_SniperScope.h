#pragma once

#include <vector>

#include "fpskit/hud/kx_ScopeUI.h"

namespace fps {
class Text;
}
class kx_Gun;

// A scoped weapon: while it aims (and does not reload) the scope overlay
// fades in, the objects of OnScopeDisable hide and the camera breathes.
// Put away while scoped (a weapon switch), it undoes all three.
class kx_SniperScope : public kx_SniperScopeBase {
    FPS_TYPE(kx_SniperScope, kx_SniperScopeBase)

public:
    float transitionDuration = 0.2f;
    float fadeInDelay = 0.2f;
    float breathingAmplitude = 0.14f;
    bool ShowDistance = true;
    std::vector<fps::Ref<fps::SceneObject>> OnScopeDisable;
    fps::Ref<fps::Text> DistanceText;
    float m_dist = 0;
    bool returnedAim = true;
    bool aiming = false;

    void OnFrameTick() override;

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ExitStep();
    void ShowScopeHidden(bool show);
    void SetBreathing(bool active, float amplitude);

    fps::Ref<kx_Gun> m_gun;
    bool wasFullAiming_ = false;
};
