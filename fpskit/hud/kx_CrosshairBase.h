#pragma once

#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_Enums.h"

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

private:
    static inline fps::Ref<kx_CrosshairBase> s_instance;
};

// What weapons see of the equipped-weapon readout.
class kx_EquippedWeaponUIBase : public fps::Component {
    FPS_TYPE(kx_EquippedWeaponUIBase, fps::Component)

public:
    virtual void SetAmmoOf(kx_GunBase* gun) { (void)gun; }
    virtual void SetFireType(int fireType) { (void)fireType; }

    static kx_EquippedWeaponUIBase* Instance();

private:
    static inline fps::Ref<kx_EquippedWeaponUIBase> s_instance;
};

// The labels the readout shows for the fire modes.
struct kx_GameTexts {
    static constexpr const char* FireTypeAuto = "AUTO";
    static constexpr const char* FireTypeSemi = "SEMI";
    static constexpr const char* FireTypeSingle = "SINGLE";
};
