#pragma once

#include "engine/core/Component.h"
#include "fpskit/weapon/DamageData.h"
#include "fpskit/weapon/HitBoxInfo.h"

class kx_HitBoxManager;

// A body-part collider that takes bullets: it scales the damage by its part.
class kx_HitBoxBase : public fps::Component, public IVantaDamageable {
    FPS_TYPE(kx_HitBoxBase, fps::Component)
public:
    HitBoxInfo hitBoxInfo;
    fps::Ref<kx_HitBoxManager> hitBoxManager;

    // The component whose health this part's blows reach: the body's
    // identity for area damage, which strikes each body once per blast.
    virtual fps::Component* DamageOwner();

protected:
    // The part's own scaling: damage = floor(multiplier x damage); head shot
    // when the bone is the head; then the manager hears of it.
    void ScaleAndReport(DamageData& d);
};

// The kit's hit box: scales and tells its manager, nothing more.
class kx_HitBox : public kx_HitBoxBase {
    FPS_TYPE(kx_HitBox, kx_HitBoxBase)
public:
    void ReceiveDamage(DamageData& d) override;
};
