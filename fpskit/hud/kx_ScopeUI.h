#pragma once

#include <functional>

#include "engine/anim/FloatCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Image;
class SceneObject;
class Sprite;
}  // namespace fps
class kx_OpacityGroup;

// A scoped weapon's part that the scope overlay reads.
class kx_SniperScopeBase : public kx_Behaviour {
    FPS_TYPE(kx_SniperScopeBase, kx_Behaviour)

public:
    fps::Ref<fps::Sprite> scopeTexture;
    fps::Sprite* ScopeTexture() const { return scopeTexture.Get(); }
};

// What the sniper scope sees of the scope overlay.
class kx_ScopeUIBase : public fps::Component {
    FPS_TYPE(kx_ScopeUIBase, fps::Component)

public:
    virtual void SetActive(bool active) { (void)active; }
    virtual void SetupWeapon(kx_SniperScopeBase* weapon) { (void)weapon; }
    virtual void Crossfade(bool fadeIn, float speed, float delay, std::function<void()> onFinish,
                           std::function<void()> onStart) {
        (void)fadeIn, (void)speed, (void)delay, (void)onFinish, (void)onStart;
    }

    static kx_ScopeUIBase* Instance();
};

// The full-screen scope picture, faded in and out by the sniper scope.
class kx_ScopeUI : public kx_ScopeUIBase {
    FPS_TYPE(kx_ScopeUI, kx_ScopeUIBase)

public:
    fps::FloatCurve transitionCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
    fps::Ref<fps::SceneObject> content;
    fps::Ref<fps::Image> scopeImage;
    // The overlay's opacity; without one the picture's own opacity is faded.
    fps::Ref<kx_OpacityGroup> scopeAlpha;

    void SetActive(bool active) override;
    void SetupWeapon(kx_SniperScopeBase* weapon) override;
    void Crossfade(bool fadeIn, float speed, float delay, std::function<void()> onFinish,
                   std::function<void()> onStart) override;

    float Alpha() const { return alpha_; }

private:
    fps::Routine DoFade(bool fadeIn, float speed, float delay, std::function<void()> onFinish,
                        std::function<void()> onStart);
    void SetAlpha(float alpha);
    float alpha_ = 0;
};
