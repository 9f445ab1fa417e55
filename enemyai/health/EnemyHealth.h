#pragma once

#include "engine/core/CallbackList.h"
#include "game/combat/HealthManager.h"

namespace fps {
class Animator;
class RectTransform;
class Transform;
}  // namespace fps
class HealthBillboardManager;
class ResultCounter;
class StateController;

// An enemy soldier's health: head shots, blood, the floating bar, the hit
// reaction and alert, and on death the ragdoll, the stripped behaviour and `Died`.
class EnemyHealth : public HealthManager {
    FPS_TYPE(EnemyHealth, HealthManager)
public:
    // Hits on the head bone count this many times.
    static constexpr float kHeadShotFactor = 10;
    // Seconds a blood effect stays before it goes.
    static constexpr float kBloodLifeTime = 2;
    // The animation layer of the hit reaction (by index: the soldier's
    // controller puts it there) and the state it rests in between hits.
    static constexpr int kHitLayer = 3;
    static constexpr const char* kNoHitState = "No hit";

    float health = 100;
    fps::Ref<fps::SceneObject> healthHUD;
    fps::Ref<fps::SceneObject> bloodSample;
    bool headshot = true;
    float totalHealth = 0;
    fps::Ref<fps::Transform> weapon;
    fps::Ref<fps::Transform> hud;
    fps::Ref<fps::RectTransform> healthBar;
    float originalBarScale = 0;
    fps::Ref<HealthBillboardManager> healthUI;
    fps::Ref<fps::Animator> anim;
    fps::Ref<StateController> controller;
    fps::CallbackList<EnemyHealth&> Died;
    fps::Ref<ResultCounter> resultCounter;

    int GetHealth() override;
    int GetMaxHealth() override;
    void TakeDamage(fps::Vector3 location, fps::Vector3 direction, float damage,
                    fps::Collider* bodyPart, fps::SceneObject* origin) override;
    void TakeDamage(float damage, bool& isDead) override;
    using HealthManager::TakeDamage;
    void Kill();
    void UpdateHealthBar();
    void RemoveAllForces();
    static void SetLayerAllChildren(fps::Transform& root, int layer);

protected:
    void OnStart() override;
};
