#pragma once

#include "fpskit/weapon/kx_HitBoxBase.h"

class HealthManager;

// An enemy's body part: scales the damage by the part and hands it to the
// enemy's health.
class HitBox : public kx_HitBoxBase {
    FPS_TYPE(HitBox, kx_HitBoxBase)
public:
    fps::Ref<::HealthManager> _healthManager;
    ::HealthManager* GetHealthManager() const { return _healthManager.Get(); }
    fps::Component* DamageOwner() override;
    // The blow lands where the record says it hit (the collider's centre when
    // it does not say) and pushes from the shooter toward that point.
    void ReceiveDamage(DamageData& d) override;
};

// A hit box that wires itself when enabled: tag "Enemy", its own collider,
// and the first health component on its object or above.
class AutoHitBox : public HitBox {
    FPS_TYPE(AutoHitBox, HitBox)
protected:
    void OnEnabled() override;
};
