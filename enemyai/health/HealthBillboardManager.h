#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class Camera;
class Image;
}  // namespace fps

// The floating health bar: faces the camera, shows after a hit and fades out.
class HealthBillboardManager : public fps::Component {
    FPS_TYPE(HealthBillboardManager, fps::Component)
public:
    float decayDuration = 2;
    fps::Ref<fps::Camera> m_Camera;
    fps::Ref<fps::Image> hud;
    fps::Ref<fps::Image> bar;
    float decayTimer = 0;
    fps::Color originalColor;
    fps::Color noAlphaColor;

    void SetVisible();

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    bool started_ = false;
    bool shownByHit_ = false;
};
