#pragma once

#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Component;
class Image;
class SceneObject;
}  // namespace fps
class kx_GameData;
class kx_GameManager;
class kx_MobileWeaponSource;

// The two on-screen weapon arrows and the icon of the weapon in hand.
class kx_WeaponMobileSwitcher : public kx_Behaviour {
    FPS_TYPE(kx_WeaponMobileSwitcher, kx_Behaviour)

public:
    fps::Ref<fps::SceneObject> content;
    fps::Ref<fps::Image> PreviewImage;
    // The local player's weapon manager, as the arrows see it.
    fps::Ref<fps::Component> GunManager;
    fps::Ref<kx_GameManager> Manager;
    kx_GameData* Data = nullptr;
    bool manualChanged = false;
    // The icon name of the weapon shown (the catalogue's GunIcon).
    std::string shownIcon;

    void ChangeWeapon(bool forward);
    // Shows the icon of the weapon in hand.
    void TakeCurrent();
    // Uses `manager` (a component implementing kx_MobileWeaponSource) from now on.
    void SetGunManager(fps::Component* manager);

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    kx_MobileWeaponSource* Source() const;
    void ShowIcon(int gunID);
    void OnWeaponChanged();

    fps::CallbackToken spawnToken_ = 0, weaponToken_ = 0;
};
