/*
 * Drives a weapon's scope from the gun's state, polled once per frame. OnFrameTick compares the
 * gun's aiming and reloading flags with the stored aiming flag and acts only on a change: entering
 * starts the overlay's fade-in and the breathing, leaving starts the fade-out and stops it. The
 * rest of the work hangs on the overlay's callbacks, so the hidden objects follow the picture.
 * OnDisabled covers a weapon put away in mid-aim, when no later frame would notice the change.
 */
#include "fpskit/hud/kx_SniperScope.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"

void kx_SniperScope::Reflect(fps::TypeBuilder<kx_SniperScope>& b) {
    b.Field("transitionDuration", &kx_SniperScope::transitionDuration)
        .Field("fadeInDelay", &kx_SniperScope::fadeInDelay)
        .Field("breathingAmplitude", &kx_SniperScope::breathingAmplitude)
        .Field("ShowDistance", &kx_SniperScope::ShowDistance)
        .Field("OnScopeDisable", &kx_SniperScope::OnScopeDisable)
        .Field("DistanceText", &kx_SniperScope::DistanceText);
}

void kx_SniperScope::OnCreate() {
    kx_SniperScopeBase::OnCreate();
    m_gun.Reset(GetComponent<kx_Gun>());
}

void kx_SniperScope::OnEnabled() {
    kx_SniperScopeBase::OnEnabled();
    if (auto* overlay = kx_ScopeUIBase::Instance()) overlay->SetupWeapon(this);
    aiming = false;
}

// The overlay goes first, whether or not the weapon was aiming, because a fade-out may still be
// showing it after aiming has turned false.
void kx_SniperScope::OnDisabled() {
    kx_SniperScopeBase::OnDisabled();
    if (auto* overlay = kx_ScopeUIBase::Instance()) overlay->SetActive(false);
    // Put away while scoped: the exit step will never run, so undo its work here.
    if (aiming) {
        SetBreathing(false, 0);
        ShowScopeHidden(true);
        // Marks this aim as finished, so a later ExitStep does not call SetToAim on a weapon that
        // was put away.
        returnedAim = true;
    }
    aiming = false;
}

void kx_SniperScope::SetBreathing(bool active, float amplitude) {
    kx_PlayerReferences* refs = kx_PlayerReferences::LocalPlayer();
    if (refs && refs->cameraMotion) refs->cameraMotion->SetActiveBreathing(active, amplitude);
}

void kx_SniperScope::ShowScopeHidden(bool show) {
    for (const auto& o : OnScopeDisable)
        if (fps::SceneObject* s = o.Get()) s->SetActive(show);
}

// Runs when the fade-out finishes, or at once without an overlay. returnedAim limits SetToAim to
// one call per aim.
void kx_SniperScope::ExitStep() {
    kx_Gun* gun = m_gun.Get();
    if (!returnedAim && gun) {
        if (wasFullAiming_) gun->SetToAim();
        returnedAim = true;
    }
    ShowScopeHidden(true);
}

void kx_SniperScope::OnFrameTick() {
    kx_Gun* gun = m_gun.Get();
    if (!gun || !ScopeTexture()) return;
    kx_ScopeUIBase* overlay = kx_ScopeUIBase::Instance();
    // Reloading counts as leaving the scope, so a reload in mid-aim runs the exit branch, and the
    // scope comes back afterwards if the gun still aims.
    const bool scoped = gun->isAiming && !gun->isReloading;
    if (!scoped) {
        if (aiming) {
            const fps::Vector3 span = gun->AimPosition - gun->DefaultPos;
            const float len2 = fps::Vector3::Dot(span, span);
            // Projects the weapon's position onto the line from DefaultPos to AimPosition, giving
            // 0 at the hip and 1 at full aim. With DefaultPos x = 0, AimPosition x = 0.5 and the
            // weapon at x = 0.4, it is 0.2 / 0.25 = 0.8, which passes the 0.78 test. Equal
            // positions would divide by zero, so they count as full aim.
            const float along =
                len2 > 0
                    ? fps::Vector3::Dot(GetTransform().LocalPosition() - gun->DefaultPos, span) /
                          len2
                    : 1.0f;
            wasFullAiming_ = along >= 0.78f;
            // The callback can outlive this call, so it holds a Ref and checks it before use.
            fps::Ref<kx_SniperScope> self(this);
            if (overlay)
                overlay->Crossfade(
                    false, transitionDuration, 0,
                    [self] {
                        if (kx_SniperScope* s = self.Get()) s->ExitStep();
                    },
                    nullptr);
            else
                ExitStep();
            SetBreathing(false, 0);
        }
        aiming = false;
    } else if (!aiming) {
        returnedAim = false;
        fps::Ref<kx_SniperScope> self(this);
        // Hiding is passed as onStart and showing, in the other branch, as onFinish. Without an
        // overlay nothing gets hidden.
        if (overlay)
            overlay->Crossfade(true, transitionDuration, fadeInDelay, nullptr, [self] {
                if (kx_SniperScope* s = self.Get()) s->ShowScopeHidden(false);
            });
        if (breathingAmplitude > 0) SetBreathing(true, breathingAmplitude);
        aiming = true;
    }
    if (ShowDistance)
        if (fps::Text* t = DistanceText.Get())
            t->SetText(fmt::format("{:02.0f}<size=10>m</size>", static_cast<double>(m_dist)));
}
