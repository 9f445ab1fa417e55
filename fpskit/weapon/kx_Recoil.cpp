/*
 * Tilts the view up while the player's gun fires and brings it back afterwards. SetRecoil adds
 * each kick to a capped total, and OnFrameTick moves the view towards that total by a share of the
 * remaining distance per frame. With AutomaticallyComeBack on, the tilt is put on a pivot that
 * OnStart inserts above this object; with it off, it goes to the mouse look. Without the pivot,
 * OnFrameTick does nothing.
 */
#include "fpskit/weapon/kx_Recoil.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "fpskit/player/MouseLook.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"

using fps::Quaternion;
using fps::Vector3;

void kx_Recoil::Reflect(fps::TypeBuilder<kx_Recoil>& b) {
    b.Field("MaxRecoil", &kx_Recoil::MaxRecoil)
        .Field("AutomaticallyComeBack", &kx_Recoil::AutomaticallyComeBack)
        .Field("RecoilSpeed", &kx_Recoil::RecoilSpeed)
        .Field("playerReferences", &kx_Recoil::playerReferences);
}

void kx_Recoil::OnStart() {
    fps::Transform& self = GetTransform();
    fps::SceneObject& pivot = GetWorld().CreateObject("Recoil", self.Parent());
    pivot.GetTransform().SetLocalPosition({});
    pivot.GetTransform().SetLocalRotation(Quaternion::Identity());
    // Inserts the pivot between this object and its former parent. The object's own local offset
    // and rotation are then zeroed, so it sits exactly on the pivot.
    self.SetParent(&pivot.GetTransform(), false);
    self.SetLocalPosition({});
    self.SetLocalRotation(Quaternion::Identity());
    m_Transform.Reset(&pivot.GetTransform());
    RecoilRot = pivot.GetTransform().LocalEulerAngles();
    if (!playerReferences)
        playerReferences.Reset(Owner().GetComponentInParent<kx_PlayerReferences>(true));
}

void kx_Recoil::SetRecoil(const RecoilData& data) {
    // The cap keeps a long burst from adding up: at 4 degrees, a kick of 2 gives 5 with the
    // default maximum. MaxRecoil must not be negative, since std::clamp needs ordered bounds.
    Recoil = std::clamp(Recoil + data.Amount, 0.0f, MaxRecoil);
    RecoilSpeed = data.Speed;
}

bool kx_Recoil::CurrentWeaponFiring() {
    kx_PlayerReferences* refs = playerReferences.Get();
    if (!refs) return false;
    // The active weapon under the player: the weapon manager shows exactly
    // one at a time. Searched again only when the cached one is put away.
    kx_Gun* gun = m_weapon.Get();
    if (!gun || !gun->IsActiveAndEnabled()) {
        gun = refs->Owner().GetComponentInChildren<kx_Gun>();
        // A null result is stored too, so with no active gun the search repeats on each call.
        m_weapon.Reset(gun);
    }
    return gun && gun->isFiring;
}

MouseLook* kx_Recoil::Look() {
    kx_PlayerReferences* refs = playerReferences.Get();
    kx_FirstPersonControllerBase* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    return fpc ? fpc->GetMouseLook() : nullptr;
}

void kx_Recoil::SetVerticalOffset(float offset) {
    verticalOffset = offset;
    if (MouseLook* look = Look()) look->SetVerticalOffset(offset);
}

void kx_Recoil::CombineVerticalOffset() {
    verticalOffset = 0;
    if (MouseLook* look = Look()) look->CombineVerticalOffset();
}

void kx_Recoil::OnFrameTick() {
    fps::Transform* pivot = m_Transform.Get();
    if (!pivot) return;
    bool firing = CurrentWeaponFiring();
    // The clamp stops a long frame from overshooting. At speed 2, a 0.02 second frame covers 0.04
    // of the remaining way.
    float k = fps::mathf::Clamp01(fps::Time::Delta() * RecoilSpeed);
    if (firing && AutomaticallyComeBack) {
        pivot->SetLocalRotation(
            Quaternion::Slerp(pivot->LocalRotation(), Quaternion::Euler(-Recoil, 0, 0), k));
        wasFiring = true;
    } else if (firing) {
        lerpRecoil = fps::mathf::Lerp(lerpRecoil, Recoil, k);
        SetVerticalOffset(-lerpRecoil);
        wasFiring = true;
    } else if (AutomaticallyComeBack) {
        pivot->SetLocalRotation(
            Quaternion::Slerp(pivot->LocalRotation(), Quaternion::Euler(RecoilRot), k));
        // The pivot's pitch read signed: a view still raised by 3 degrees is a
        // recoil of 3, not of 357 (which would clamp the next kick to the maximum).
        Recoil = std::max(0.0f, -fps::mathf::DeltaAngle(0, pivot->LocalEulerAngles().x));
    } else if (wasFiring) {
        // wasFiring lets this run once per burst, on the first tick after firing stops.
        Recoil = lerpRecoil = 0;
        CombineVerticalOffset();
        wasFiring = false;
    }
}
