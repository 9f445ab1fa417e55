#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EnumValues.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_Enums.h"

class kx_Gun;
class kx_GunBase;

// What weapons and the weapon manager see of the crosshair.
class kx_CrosshairBase : public kx_Behaviour {
    FPS_TYPE(kx_CrosshairBase, kx_Behaviour)

public:
    // Stored for the weapon manager and weapons; this crosshair does not act on it.
    bool Block = false;

    virtual void Show(bool active) { (void)active; }
    virtual void OnAim(bool aiming) { (void)aiming; }
    virtual void OnHit() {}
    virtual void OnFire() {}
    virtual void SetupCrosshairForWeapon(GunType gunType) { (void)gunType; }
    virtual void SetupCrosshairForWeapon(kx_GunBase* weapon);
    virtual void AllowFade(bool allow) { (void)allow; }

    // The cached crosshair, searched for among the active ones when the
    // cache is empty or its object is gone; null in a scene without one.
    static kx_CrosshairBase* Instance();
};

// What weapons see of the equipped-weapon readout.
class kx_EquippedWeaponUIBase : public fps::Component {
    FPS_TYPE(kx_EquippedWeaponUIBase, fps::Component)

public:
    virtual void SetAmmoOf(kx_GunBase* gun) { (void)gun; }
    virtual void SetFireType(int fireType) { (void)fireType; }

    static kx_EquippedWeaponUIBase* Instance();
};

// What the weapon manager sees of the loadout strip: one icon per slot and
// the equipped one marked.
class kx_WeaponLoadoutUIBase : public fps::Component {
    FPS_TYPE(kx_WeaponLoadoutUIBase, fps::Component)

public:
    enum class VisibilityMode : std::int32_t { AutoHide = 0, AlwaysShow = 1 };
    enum class LoadoutFlags : std::uint8_t { None = 0, Animated = 1 };

    virtual void SetLoadout(const std::vector<fps::Ref<kx_Gun>>& weapons) { (void)weapons; }
    virtual void SetEquippedSlot(int slotID) { (void)slotID; }
    virtual void ReplaceSlot(int slotID, kx_Gun* newWeapon) {
        (void)slotID;
        (void)newWeapon;
    }
    virtual void SetVisibility(VisibilityMode visibility) { (void)visibility; }
    virtual void ClearSlots(LoadoutFlags flags) { (void)flags; }
    virtual VisibilityMode GetVisibilityMode() const { return VisibilityMode::AutoHide; }
    virtual void SetActive(bool active) { (void)active; }

    static kx_WeaponLoadoutUIBase* Instance();
};
FPS_ENUM_RANGE(kx_WeaponLoadoutUIBase::VisibilityMode, AutoHide, AlwaysShow)

// The labels the readout shows for the fire modes.
struct kx_GameTexts {
    static constexpr const char* FireTypeAuto = "AUTO";
    static constexpr const char* FireTypeSemi = "SEMI";
    static constexpr const char* FireTypeSingle = "SINGLE";
};
