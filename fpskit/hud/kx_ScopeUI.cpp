/*
 * Shows a scope picture over the screen and fades its opacity. Crossfade starts DoFade, which
 * steps SetAlpha once per frame from the last opacity set, kept in alpha_, toward 0 or 1. The
 * content object is switched on before a fade in begins and off after a fade out ends. SetupWeapon
 * swaps the picture and, like SetActive, resets the opacity to zero.
 */
#include "fpskit/hud/kx_ScopeUI.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "fpskit/hud/kx_OpacityGroup.h"

void kx_SniperScopeBase::Reflect(fps::TypeBuilder<kx_SniperScopeBase>& b) {
    b.Field("scopeTexture", &kx_SniperScopeBase::scopeTexture);
}

void kx_ScopeUIBase::Reflect(fps::TypeBuilder<kx_ScopeUIBase>&) {}

kx_ScopeUIBase* kx_ScopeUIBase::Instance() {
    return fps::SceneInstance<kx_ScopeUIBase>::Get();
}

void kx_ScopeUI::Reflect(fps::TypeBuilder<kx_ScopeUI>& b) {
    b.Field("transitionCurve", &kx_ScopeUI::transitionCurve)
        .Field("content", &kx_ScopeUI::content)
        .Field("scopeImage", &kx_ScopeUI::scopeImage)
        .Field("scopeAlpha", &kx_ScopeUI::scopeAlpha);
}

void kx_ScopeUI::SetAlpha(float alpha) {
    alpha_ = alpha;
    // With a group, the picture's own opacity is left alone; setting both would apply the fade
    // twice.
    if (kx_OpacityGroup* group = scopeAlpha.Get()) {
        group->SetAlpha(alpha);
        return;
    }
    if (fps::Image* img = scopeImage.Get()) {
        fps::Color c = img->GetColor();
        c.a = alpha;
        img->SetColor(c);
    }
}

void kx_ScopeUI::SetActive(bool active) {
    SetAlpha(0);
    if (fps::SceneObject* c = content.Get()) c->SetActive(active);
}

void kx_ScopeUI::SetupWeapon(kx_SniperScopeBase* weapon) {
    if (fps::Image* img = scopeImage.Get())
        img->SetSprite(weapon ? weapon->ScopeTexture() : nullptr);
    SetAlpha(0);
}

void kx_ScopeUI::Crossfade(bool fadeIn, float speed, float delay, std::function<void()> onFinish,
                           std::function<void()> onStart) {
    // Ends an earlier fade first, so two routines never write the opacity in turn.
    StopAllRoutines();
    StartRoutine(DoFade(fadeIn, speed, delay, std::move(onFinish), std::move(onStart)));
}

fps::Routine kx_ScopeUI::DoFade(bool fadeIn, float speed, float delay,
                                std::function<void()> onFinish, std::function<void()> onStart) {
    float t = 0;
    const float origin = alpha_;
    const float target = fadeIn ? 1.0f : 0.0f;
    if (fadeIn)
        if (fps::SceneObject* c = content.Get()) c->SetActive(true);
    if (delay > 0) co_await fps::WaitSeconds{delay};
    if (onStart) onStart();
    for (;;) {
        // Tested before stepping, so the final opacity stays for one frame before onFinish runs
        // and the content is hidden.
        if (t >= 1) {
            if (onFinish) onFinish();
            if (!fadeIn)
                if (fps::SceneObject* c = content.Get()) c->SetActive(false);
            co_return;
        }
        // Despite its name, speed is a duration: at 0.2, a frame of 0.05 adds 0.25 to t. Zero or
        // less completes the fade in one step.
        t += speed > 0 ? fps::Time::Delta() / speed : 1.0f;
        const float k = std::clamp(transitionCurve.Evaluate(t), 0.0f, 1.0f);
        // Starting from origin lets a reversed fade continue without a jump: from 0.4 toward 0, k
        // = 0.5 gives 0.2.
        SetAlpha(origin + k * (target - origin));
        co_await fps::WaitFrame{};
    }
}
