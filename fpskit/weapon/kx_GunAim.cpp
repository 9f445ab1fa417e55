// Aiming of kx_Gun: the aim pose, the camera's field of view, the view's
// sway while aiming and the spread of the shots.
#include "fpskit/weapon/kx_Gun.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_GunInternal.h"

using fps::Quaternion;
using fps::Vector3;
using kx_gun_detail::FrameTime;

// ---- aiming -------------------------------------------------------------------------

bool kx_Gun::CanAiming() const {
    // Grenades and knives are refused before anything else is asked. A player who is running is
    // refused only when the controller blocks aiming on the run. With no references or controller,
    // m_canAim alone decides.
    if (m_fireType == GunType::Grenade || m_fireType == GunType::Knife) return false;
    auto* refs = const_cast<kx_Gun*>(this)->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    if (fpc && fpc->State == PlayerState::Running &&
        fpc->GetRunToAimBehave() == PlayerRunToAimBehave::BlockAim)
        return false;
    return m_canAim;
}

// Snaps the weapon to the aim pose in one call. Zoom, sway and spread are left alone here, as
// Aiming sets those.
void kx_Gun::SetToAim() {
    GetTransform().SetLocalPosition(AimPosition);
    GetTransform().SetLocalRotation(Quaternion::Euler(aimRotation));
}

// Each call picks a target pose, then moves from wherever the weapon is now, so an aim broken off
// halfway turns back without a jump. A reload counts as not aiming even while isAiming stays set.
void kx_Gun::Aiming() {
    auto* refs = References();
    auto* sway = refs ? refs->weaponSway.Get() : nullptr;
    Vector3 targetPos;
    Quaternion targetRot;
    if (!isAiming || isReloading) {
        targetPos = DefaultPos;
        targetRot = defaultRotation;
        currentZoom = refs ? refs->DefaultCameraFOV() : currentZoom;
        if (sway) sway->ResetSettings();
        spreadMinMax = defaultSpreadRange;
    } else {
        targetPos = AimPosition;
        targetRot = Quaternion::Euler(aimRotation);
        currentZoom = Zoom();
        if (sway) sway->SetMotionMultiplier(0.05f);
        spreadMinMax = defaultSpreadRange * spreadAimMultiplier;
    }
    // With an aim speed of 8 and a frame of 0.02 s the step is 0.16. Smooth mode covers 16% of
    // what remains, while the other mode moves 0.16 units.
    float step = FrameTime() * AimSpeed();
    fps::Transform& t = GetTransform();
    Vector3 p = t.LocalPosition();
    if (useSmooth) {
        p = Vector3::Lerp(p, targetPos, fps::mathf::Clamp01(step));
    } else {
        Vector3 d = targetPos - p;
        float len = d.Magnitude();
        // Lands on the target once it is within one step, which prevents overshooting. A zero
        // distance also ends here, so the division is never by zero.
        p = len <= step || len == 0 ? targetPos : p + d * (step / len);
    }
    t.SetLocalPosition(p);
    t.SetLocalRotation(Quaternion::Slerp(t.LocalRotation(), targetRot, fps::mathf::Clamp01(step)));
    if (auto* cam = PlayerCamera.Get(); cam && !BlockAimFoV) {
        auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
        float sprint = fpc ? fpc->GetSprintFov() : 0;
        cam->SetFieldOfView(fps::mathf::Lerp(cam->FieldOfView(), currentZoom + sprint, step));
    }
    // The event goes out only when the aim state changes, not on every call.
    if (isAiming != lastAimState) {
        kx_EventHandler::DispatchLocalAimEvent(isAiming);
        lastAimState = isAiming;
    }
}

void kx_Gun::SetDefaultWeaponCameraFOV(float fov) {
    if (auto* wc = WeaponCamera.Get()) wc->SetFieldOfView(fov);
}

// ---- spread -------------------------------------------------------------------------

float kx_Gun::BaseSpread() const {
    auto* self = const_cast<kx_Gun*>(this);
    auto* refs = self->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    bool crouching = fpc && fpc->State == PlayerState::Crouching;
    // Crouching halves the lower bound only: a range of 1 to 3 starts at 0.5.
    return crouching ? spreadMinMax.x / 2 : spreadMinMax.x;
}

void kx_Gun::UpdateSpread() {
    auto* refs = References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    bool crouching = fpc && fpc->State == PlayerState::Crouching;
    if (isFiring)
        spread += crouching ? spreadPerSecond / 2 : spreadPerSecond;
    else
        spread -= decreaseSpreadPerSec;
    // The bounds are rebuilt on each call, so a change of stance or aim pulls the spread into the
    // new range at once. With a range of 1 to 3 and an extra of 0.5 the limits are 1.5 and 3.5
    // standing, 1.0 and 3.5 crouched. The lower bound is applied last and wins if the two ever
    // cross.
    float lower = BaseSpread() + extraSpread;
    float upper = spreadMinMax.y + extraSpread;
    spread = std::min(spread, upper);
    spread = std::max(spread, lower);
}
