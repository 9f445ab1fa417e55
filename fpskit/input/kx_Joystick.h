#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Image;
class RectTransform;
}  // namespace fps

// The on-screen movement stick, on its back image. One finger at a time
// deflects it; the deflection is (Horizontal, Vertical) in [-1, 1] with a
// length of at most 1.
class kx_Joystick : public kx_Behaviour, public fps::PointerHandler {
    FPS_TYPE(kx_Joystick, kx_Behaviour)

public:
    static constexpr int kFree = -2;

    bool SmoothReturn = true;
    float EdgeWidth = 0.5f;
    fps::Color NormalColor{1, 1, 1, 1};
    fps::Color PressColor{1, 1, 1, 1};
    float Duration = 1.0f;
    fps::Ref<fps::RectTransform> StickRect;
    int lastId = kFree;
    fps::Vector3 _inputVector{};

    float Horizontal() const { return _inputVector.x; }
    float Vertical() const { return _inputVector.z; }
    fps::Vector3 InputVector() const { return _inputVector; }
    // Index of its finger in the engine's touch list, -1 when none.
    int GetTouchID() const;

    void OnPointerDown(const fps::PointerEventData& data) override;
    void OnDrag(const fps::PointerEventData& data) override;
    void OnPointerUp(const fps::PointerEventData& data) override;

    void OnFrameTick() override;

protected:
    void OnCreate() override;
    void OnStart() override;
    // Hidden mid-press (pause, round end) no release comes: let go here so
    // the stick neither keeps its deflection nor refuses the next finger.
    void OnDisabled() override;

private:
    struct Fade {
        fps::Ref<fps::Image> image;
        fps::Color from{}, to{};
        float elapsed = 0, duration = 0;
        bool running = false;
    };
    void CrossFade(fps::Color to, float duration);
    void Release();

    Fade fades_[2];
};
