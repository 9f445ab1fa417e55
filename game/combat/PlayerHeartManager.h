#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "game/combat/HealthManager.h"

namespace fps {
class Image;
class SceneObject;
class Text;
}  // namespace fps
class kx_DamageIndicator;

// The player's hit points: shown on the heads-up display, a red vignette for
// 2 seconds after each plain hit, heals from medical kits (the kit hub's
// onPickUpHealth), and OnDie raised once, from the overlay pass, the first
// time the points are at or below 0. Damage is never refused, also after
// death, except a NaN or infinite amount: that is ignored with a warning, as it
// would leave the points without a value. The read-outs clamp to int's range.
// A blow that comes with its direction also points the HUD's damage
// indicator back toward its source: `damageIndicator`, or the level's one.
class PlayerHeartManager : public HealthManager {
    FPS_TYPE(PlayerHeartManager, HealthManager)

public:
    // May go below 0.
    float health = 100;
    float maxHealth = 100;
    fps::Ref<fps::Text> _healthText;
    // Stored, never read.
    float decayFactor = 0.8f;
    // Fill amount: health / maxHealth.
    fps::Ref<fps::Image> healthBar;
    fps::Ref<fps::SceneObject> vignetteRed;
    fps::EventList OnDie;
    fps::Ref<kx_DamageIndicator> damageIndicator;

    int GetHealth() override;
    int GetMaxHealth() override;
    using HealthManager::TakeDamage;
    // Lowers the points and shows where the blow came from; no vignette.
    void TakeDamage(fps::Vector3 location, fps::Vector3 direction, float damage,
                    fps::Collider* bodyPart, fps::SceneObject* origin) override;
    void TakeDamage(float damage, bool& isDead) override;
    // Lowers the points and shows the vignette; "EndDamage" hides it 2 s later.
    // Earlier queued hides are kept, so the earliest pending one decides.
    void TakeDamage(float damage) override;
    // TakeDamage(damage), and the indicator points back along the blow's
    // world direction `blowDirection`.
    void TakeDamageFrom(float damage, fps::Vector3 blowDirection);
    void EndDamage();
    // Heals, capped at maxHealth.
    void OnPickUp(int amount);
    void SetHealth(int amount, bool replace);
    // The vignette variant of TakeDamage.
    void DoFallDamage(int damage);

protected:
    void OnStart() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnOverlay() override;

private:
    void ShowHealth();
    // True, with a warning, for a NaN or infinite amount.
    bool RefuseDamage(float damage) const;
    void ShowBlow(fps::Vector3 blowDirection);

    fps::CallbackToken m_pickUpToken = 0;
};
