/*
 * Supplies the shared health type's default answers to damage and unpacks the HitCallback message
 * into the virtual located TakeDamage, so a subclass's override receives blows sent by message
 * too.
 */
#include "game/combat/HealthManager.h"

#include "engine/core/SceneObject.h"
#include "game/combat/HealthMessages.h"

void HealthManager::Reflect(fps::TypeBuilder<HealthManager>& b) {
    b.Operation(kHitCallbackMessage, &HealthManager::HitCallback);
}

void HealthManager::TakeDamage(fps::Vector3, fps::Vector3, float, fps::Collider*,
                               fps::SceneObject*) {}

void HealthManager::TakeDamage(float, bool& isDead) {
    isDead = dead;
}

void HealthManager::TakeDamage(float) {}

void HealthManager::HitCallback(const DamageInfo& damageInfo) {
    TakeDamage(damageInfo.location, damageInfo.direction, damageInfo.damage,
               damageInfo.bodyPart.Get(), damageInfo.origin.Get());
}
