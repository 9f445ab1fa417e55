/*
 * Steps the local player's weapon from the on-screen arrows and keeps the preview icon in line
 * with it. A spawn event finds the component that implements kx_MobileWeaponSource, and every
 * later request goes through Source(). Changes made by the arrows show their icon directly, while
 * changes from elsewhere arrive through the weapon event; manualChanged tells the two apart.
 */
#include "fpskit/mobile/kx_WeaponMobileSwitcher.h"

#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/mobile/kx_MobileWeaponSource.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_WeaponMobileSwitcher::Reflect(fps::TypeBuilder<kx_WeaponMobileSwitcher>& b) {
    b.Field("content", &kx_WeaponMobileSwitcher::content);
    b.Field("PreviewImage", &kx_WeaponMobileSwitcher::PreviewImage);
    b.Operation("ChangeWeapon", &kx_WeaponMobileSwitcher::ChangeWeapon);
    b.Operation("TakeCurrent", &kx_WeaponMobileSwitcher::TakeCurrent);
}

void kx_WeaponMobileSwitcher::OnCreate() {
    kx_Behaviour::OnCreate();
    Manager.Reset(kx_GameManager::Instance());
    Data = kx_GameData::Instance();
    // Both subscriptions last from creation to destruction and are not tied to the component being
    // enabled.
    spawnToken_ = kx_EventHandler::onLocalPlayerSpawn.Subscribe([this] {
        kx_PlayerReferences* player = kx_PlayerReferences::LocalPlayer();
        if (!player) return;
        std::vector<fps::Component*> parts;
        player->Owner().GetComponentsInChildren(parts, true);
        for (fps::Component* c : parts)
            if (dynamic_cast<kx_MobileWeaponSource*>(c)) {
                // The first matching component wins; if none matches, the previous manager stays
                // in place.
                SetGunManager(c);
                break;
            }
        CallLater("TakeCurrent", 1.0f);
    });
    weaponToken_ = kx_EventHandler::onChangeWeapon.Subscribe([this](int) { OnWeaponChanged(); });
}

void kx_WeaponMobileSwitcher::OnDestroyed() {
    kx_EventHandler::onLocalPlayerSpawn.Unsubscribe(spawnToken_);
    kx_EventHandler::onChangeWeapon.Unsubscribe(weaponToken_);
    kx_Behaviour::OnDestroyed();
}

void kx_WeaponMobileSwitcher::SetGunManager(fps::Component* manager) {
    // A component that does not implement the interface is stored as null, which turns the arrows
    // into no-ops.
    GunManager.Reset(dynamic_cast<kx_MobileWeaponSource*>(manager) ? manager : nullptr);
}

kx_MobileWeaponSource* kx_WeaponMobileSwitcher::Source() const {
    // The reference is held as a Component, so the interface is reached by a cast on each use; an
    // empty reference gives null.
    return dynamic_cast<kx_MobileWeaponSource*>(GunManager.Get());
}

void kx_WeaponMobileSwitcher::ShowIcon(int gunID) {
    // An id of -1 means no weapon, and the last icon stays.
    if (!Data || gunID < 0) return;
    // The name is recorded even when there is no image to draw it on.
    shownIcon = Data->GetWeapon(gunID).GunIcon;
    if (!PreviewImage) return;
    fps::LoadError error;
    // Icons are optional art: a missing one leaves the image as it is.
    fps::Asset* a = GetWorld().Assets().TryLoad("sprites/" + shownIcon, nullptr, error);
    if (auto* sprite = dynamic_cast<fps::Sprite*>(a)) PreviewImage->SetSprite(sprite);
}

void kx_WeaponMobileSwitcher::ChangeWeapon(bool forward) {
    kx_MobileWeaponSource* source = Source();
    if (!source) return;
    // Set before the switch, so that a change event raised during it is already recognised as the
    // arrows' own.
    manualChanged = true;
    const int index = forward ? source->SwitchNext() : source->SwitchPrevious();
    if (!kx_TouchHelper::onMobileButton.Empty())
        kx_TouchHelper::onMobileButton.Raise(forward ? FPSMobileButton::WeaponRight
                                                     : FPSMobileButton::WeaponLeft);
    ShowIcon(source->EquippedGunID(index));
}

void kx_WeaponMobileSwitcher::TakeCurrent() {
    if (kx_MobileWeaponSource* source = Source()) ShowIcon(source->CurrentGunID());
}

void kx_WeaponMobileSwitcher::OnWeaponChanged() {
    // ChangeWeapon() shows the icon itself, so its event is used up here without a second update.
    if (manualChanged) {
        manualChanged = false;
        return;
    }
    kx_MobileWeaponSource* source = Source();
    const int current = source ? source->CurrentGunID() : -1;
    if (current >= 0) {
        ShowIcon(current);
        if (content) content->SetActive(true);
    } else if (content) {
        // Without a weapon in hand, or without a manager, the whole widget is hidden.
        content->SetActive(false);
    }
}
