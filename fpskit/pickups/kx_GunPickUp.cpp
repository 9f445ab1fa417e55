/*
 * Lets a player standing in a dropped weapon's trigger take it with the interact key. Entering the
 * trigger records the player and this pick-up; the frame tick then waits for the key. In Raycast
 * mode the player's camera ray must also have this object in focus, while in Trigger mode the
 * pick-up must be the last one entered. PickUp() reports to the manager, if there is one, and then
 * raises onPickUp.
 */
#include "fpskit/pickups/kx_GunPickUp.h"

#include "engine/core/LoadContext.h"
#include "engine/core/Random.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_GunPickUpAmmunition::Reflect(fps::TypeBuilder<kx_GunPickUpAmmunition>& b) {
    b.Field("Clips", &kx_GunPickUpAmmunition::Clips)
        .Field("Bullets", &kx_GunPickUpAmmunition::Bullets);
}

void kx_GunPickUpBase::Reflect(fps::TypeBuilder<kx_GunPickUpBase>& b) {
    b.Field("GunID", &kx_GunPickUpBase::GunID)
        .Field("Ammunition", &kx_GunPickUpBase::Ammunition)
        .Field("AutoDestroy", &kx_GunPickUpBase::AutoDestroy);
}

// The operation name EnableCollidePickup is the string OnStart() passes to CallLater, so the two
// must change together.
void kx_GunPickUp::Reflect(fps::TypeBuilder<kx_GunPickUp>& b) {
    b.Field("m_DetectMode", &kx_GunPickUp::m_DetectMode)
        .Field("PickupOnCollide", &kx_GunPickUp::PickupOnCollide)
        .Field("DestroyIn", &kx_GunPickUp::DestroyIn)
        .Field("onPickUp", &kx_GunPickUp::onPickUp)
        .Operation("PickUp", &kx_GunPickUp::PickUp)
        .Operation("EnableCollidePickup", &kx_GunPickUp::EnableCollidePickup)
        .Validate([](kx_GunPickUp& p, fps::LoadContext& ctx) {
            // Written as a negated comparison so that NaN is refused along with negative delays.
            if (!(p.DestroyIn >= 0)) return ctx.FailAt("DestroyIn", "a delay is 0 s or more");
            return true;
        });
}

void kx_GunPickUpManager::Reflect(fps::TypeBuilder<kx_GunPickUpManager>& b) {
    b.Field("ForceImpulse", &kx_GunPickUpManager::ForceImpulse);
}

kx_GunPickUpManager* kx_GunPickUpManager::Instance() {
    return fps::SceneInstance<kx_GunPickUpManager>::Get();
}

void kx_GunPickUp::OnCreate() {
    kx_GunPickUpBase::OnCreate();
    // Only the low byte is kept, to fit the field: a draw of 9000 becomes 40. The same value must
    // go to both SetActiver calls, so it is drawn once here.
    uniqueLocal = static_cast<std::uint8_t>(fps::Random::Range(0, 9998) & 0xFF);
}

void kx_GunPickUp::OnStart() {
    if (AutoDestroy) DestroyAfter(DestroyIn);
    if (m_DetectMode == DetectMode::Trigger) {
        PickupOnCollide = false;
        CallLater("EnableCollidePickup", 2);
    }
}

void kx_GunPickUp::EnableCollidePickup() {
    PickupOnCollide = true;
}

void kx_GunPickUp::DestroyAfter(float delay) {
    GetWorld().Destroy(Owner(), delay);
}

void kx_GunPickUp::OnTriggerEnter(fps::Collider& other) {
    // The player is recognised by the component on the collider's own object; other bodies are
    // ignored.
    auto* refs = other.Owner().GetComponent<kx_PlayerReferences>();
    if (!refs) return;
    localInsideTrigger = true;
    if (auto* manager = kx_GunPickUpManager::Instance()) manager->LastTrigger.Reset(this);
    localPlayerIn.Reset(refs);
    if (m_DetectMode == DetectMode::Raycast)
        if (auto* ray = refs->cameraRay.Get()) ray->SetActiver(true, uniqueLocal);
}

void kx_GunPickUp::OnTriggerExit(fps::Collider& other) {
    if (!other.Owner().CompareTag(kPlayerTag) || !localInsideTrigger) return;
    localInsideTrigger = false;
    // The ray is switched off before localPlayerIn is cleared, because the player's reference is
    // the way to reach it.
    if (m_DetectMode == DetectMode::Raycast)
        if (auto* refs = localPlayerIn.Get())
            if (auto* ray = refs->cameraRay.Get()) ray->SetActiver(false, uniqueLocal);
    localPlayerIn.Reset(nullptr);
}

void kx_GunPickUp::OnDestroyed() {
    // A pick-up destroyed with the player still inside, for example when DestroyIn runs out, must
    // still withdraw its activation of the camera ray.
    if (localInsideTrigger && m_DetectMode == DetectMode::Raycast)
        if (auto* refs = localPlayerIn.Get())
            if (auto* ray = refs->cameraRay.Get()) ray->SetActiver(false, uniqueLocal);
    kx_GunPickUpBase::OnDestroyed();
}

void kx_GunPickUp::OnFrameTick() {
    if (!localInsideTrigger) return;
    bool interact = kx_GameInput::Interact(GameInputType::Down);
    if (m_DetectMode == DetectMode::Raycast) {
        if (isFocus && interact) PickUp();
        return;
    }
    auto* manager = kx_GunPickUpManager::Instance();
    // Where triggers overlap, one key press takes only the pick-up entered last. Without a manager
    // nothing is taken in this mode.
    if (interact && manager && manager->LastTrigger.Get() == this) PickUp();
}

void kx_GunPickUp::PickUp() {
    if (auto* manager = kx_GunPickUpManager::Instance()) {
        GunPickUpData data;
        data.ID = GunID;
        data.ItemObject.Reset(&Owner());
        data.Clips = Ammunition.Clips;
        data.Bullets = Ammunition.Bullets;
        manager->SendPickUp(data);
    }
    // Raised with or without a manager. Nothing here removes the object, so the same pick-up can
    // be taken again.
    onPickUp.Raise();
}

void kx_GunPickUpManager::SendPickUp(const GunPickUpData&) {}
