/*
 * Keeps the player's health as a float that blows lower and pickups raise, and copies it to the
 * text and bar. The damage methods refuse amounts that are not finite, subtract the rest and show
 * some feedback, but none of them declares death. OnOverlay does that, once, when it next finds
 * the health no longer above 0.
 */
#include "game/combat/PlayerHeartManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/hud/kx_DamageIndicator.h"

void PlayerHeartManager::Reflect(fps::TypeBuilder<PlayerHeartManager>& b) {
    b.Field("health", &PlayerHeartManager::health);
    b.Field("maxHealth", &PlayerHeartManager::maxHealth);
    b.Field("_healthText", &PlayerHeartManager::_healthText, fps::FieldFlags::Required);
    b.Field("decayFactor", &PlayerHeartManager::decayFactor);
    b.Field("healthBar", &PlayerHeartManager::healthBar, fps::FieldFlags::Required);
    b.Field("vignetteRed", &PlayerHeartManager::vignetteRed, fps::FieldFlags::Required);
    b.Field("OnDie", &PlayerHeartManager::OnDie);
    b.Field("damageIndicator", &PlayerHeartManager::damageIndicator);
    b.Operation("EndDamage", &PlayerHeartManager::EndDamage);
    b.Operation("OnPickUp", &PlayerHeartManager::OnPickUp);
    b.Operation("DoFallDamage", &PlayerHeartManager::DoFallDamage);
}

namespace {
// Truncates toward zero like a plain cast, but a value outside int's range
// reads as the nearest end and NaN as 0, where the cast is undefined.
int TruncateClamped(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 2147483648.0f;  // 2^31, exact in a float
    if (v >= kLimit) return std::numeric_limits<int>::max();
    // The tests differ because int reaches down to -2^31 but up only to 2^31 - 1: the lower limit
    // itself can be cast, the upper one cannot.
    if (v < -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

// A health of 0.5 reads as 0 here while OnOverlay still treats the player as alive.
int PlayerHeartManager::GetHealth() {
    return TruncateClamped(health);
}

int PlayerHeartManager::GetMaxHealth() {
    return TruncateClamped(maxHealth);
}

// True means the caller must drop the blow. A single NaN would stay in health through later blows
// and pickups, and OnOverlay would take it for death, since NaN > 0 is false.
bool PlayerHeartManager::RefuseDamage(float damage) const {
    if (std::isfinite(damage)) return false;
    fps::Log::Warning(
        fmt::format("{}: ignored a blow of {} damage; damage must be a finite number.",
                    Owner().Name(), damage));
    return true;
}

void PlayerHeartManager::TakeDamage(fps::Vector3, fps::Vector3 direction, float damage,
                                    fps::Collider*, fps::SceneObject*) {
    if (RefuseDamage(damage)) return;
    health -= damage;
    ShowBlow(direction);
}

void PlayerHeartManager::TakeDamage(float damage, bool& isDead) {
    if (RefuseDamage(damage)) {
        isDead = dead;
        return;
    }
    // Tells the caller in advance whether this blow is fatal: 30 damage at 30 health gives true.
    // The dead flag itself is left to OnOverlay.
    isDead = health - damage <= 0;
    health -= damage;
}

void PlayerHeartManager::TakeDamage(float damage) {
    if (RefuseDamage(damage)) return;
    health -= damage;
    if (fps::SceneObject* vignette = vignetteRed.Get()) vignette->SetActive(true);
    CallLater("EndDamage", 2);
}

void PlayerHeartManager::TakeDamageFrom(float damage, fps::Vector3 blowDirection) {
    // TakeDamage checks again, but without this test a refused blow would still appear on the
    // damage indicator.
    if (RefuseDamage(damage)) return;
    TakeDamage(damage);
    ShowBlow(blowDirection);
}

void PlayerHeartManager::ShowBlow(fps::Vector3 blowDirection) {
    if (kx_DamageIndicator* indicator = damageIndicator.Get()) indicator->ShowBlow(blowDirection);
}

void PlayerHeartManager::EndDamage() {
    if (fps::SceneObject* vignette = vignetteRed.Get()) vignette->SetActive(false);
}

void PlayerHeartManager::OnPickUp(int amount) {
    // At 90 of 100, a pickup of 25 gives 100, not 115.
    health = std::min(health + static_cast<float>(amount), maxHealth);
}

void PlayerHeartManager::SetHealth(int amount, bool replace) {
    // With 40 health of 100, an amount of 30 gives 30 when replacing and 70 when adding. Only the
    // top is capped, so a negative amount can take the health below 0, which OnOverlay then treats
    // as death.
    const float v = replace ? static_cast<float>(amount) : health + static_cast<float>(amount);
    health = std::min(v, maxHealth);
}

void PlayerHeartManager::DoFallDamage(int damage) {
    TakeDamage(static_cast<float>(damage));
}

void PlayerHeartManager::OnStart() {
    // An indicator linked in content takes precedence over the search. Finding none is allowed, as
    // ShowBlow checks for it.
    if (!damageIndicator.Get())
        damageIndicator.Reset(GetWorld().FindObjectOfType<kx_DamageIndicator>());
    if (fps::Text* text = _healthText.Get()) text->SetText(fmt::format("{}", health));
}

void PlayerHeartManager::OnEnabled() {
    HealthManager::OnEnabled();
    m_pickUpToken =
        kx_EventHandler::onPickUpHealth.Subscribe([this](int amount) { OnPickUp(amount); });
}

void PlayerHeartManager::OnDisabled() {
    HealthManager::OnDisabled();
    // The subscribed callback holds a bare pointer to this component, so it must not outlive it.
    // Left in place, it would also count each pickup twice after the next enable.
    kx_EventHandler::onPickUpHealth.Unsubscribe(m_pickUpToken);
    m_pickUpToken = 0;
}

void PlayerHeartManager::ShowHealth() {
    // fmt's shortest form: 100 shows as "100", 87.5 as "87.5". Short texts fit
    // the string's own buffer, so this allocates nothing per frame.
    if (fps::Text* text = _healthText.Get()) text->SetText(fmt::format("{}", health));
    if (fps::Image* bar = healthBar.Get()) bar->SetFillAmount(health / maxHealth);
}

void PlayerHeartManager::OnOverlay() {
    if (health > 0) {
        ShowHealth();
    } else if (!dead) {
        // Set before the event, so listeners already see the player as dead and later passes do
        // not raise OnDie again.
        dead = true;
        OnDie.Raise();
    }
}
