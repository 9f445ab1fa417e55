/*
 * Registers the inspectable fields of the abstract player parts with the type system. Bases that
 * add no such field still define an empty Reflect. Plain runtime state, such as the controller's
 * State or the animations' BodyState, is left out of the lists.
 */
#include "fpskit/player/kx_PlayerParts.h"

void kx_FirstPersonControllerBase::Reflect(fps::TypeBuilder<kx_FirstPersonControllerBase>&) {}
void kx_PlayerHealthManagerBase::Reflect(fps::TypeBuilder<kx_PlayerHealthManagerBase>& b) {
    b.Field("DamageEnabled", &kx_PlayerHealthManagerBase::DamageEnabled);
}
void kx_PlayerAnimationsBase::Reflect(fps::TypeBuilder<kx_PlayerAnimationsBase>&) {}
void kx_PlayerRagdollBase::Reflect(fps::TypeBuilder<kx_PlayerRagdollBase>&) {}
void kx_RecoilBase::Reflect(fps::TypeBuilder<kx_RecoilBase>&) {}
void kx_CameraShakerBase::Reflect(fps::TypeBuilder<kx_CameraShakerBase>&) {}
void kx_CameraRayBase::Reflect(fps::TypeBuilder<kx_CameraRayBase>& b) {
    b.Field("ExtraRayDistance", &kx_CameraRayBase::ExtraRayDistance);
}
void kx_WeaponBobBase::Reflect(fps::TypeBuilder<kx_WeaponBobBase>& b) {
    b.Field("Intensitity", &kx_WeaponBobBase::Intensitity);
}
void kx_WeaponSwayBase::Reflect(fps::TypeBuilder<kx_WeaponSwayBase>&) {}
void kx_CameraMotionBase::Reflect(fps::TypeBuilder<kx_CameraMotionBase>&) {}
// Both flags are registered, while the head look target stays reachable only through its virtual
// accessors.
void kx_PlayerIKBase::Reflect(fps::TypeBuilder<kx_PlayerIKBase>& b) {
    b.Field("ControlArmsWithIK", &kx_PlayerIKBase::ControlArmsWithIK);
    b.Field("CustomArmsIKHandler", &kx_PlayerIKBase::CustomArmsIKHandler);
}
