/*
 * Keeps a soldier's health and carries out its death. Hits arrive through two overloads of
 * TakeDamage: the located one adds blood, head shots, the hit reaction, the alert and a push,
 * while the short one just subtracts and reports death. Both end in Kill, which acts once, guarded
 * by `dead`, and turns the animated soldier into a loose ragdoll. OnStart must run first for the
 * bar, animator and weapon references to be filled. This component survives the death, so the
 * corpse goes on taking hits.
 */
#include "enemyai/health/EnemyHealth.h"

#include <vector>

#include "enemyai/controller/StateController.h"
#include "enemyai/health/HealthBillboardManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelInstance.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/core/kx_GameControllerContract.h"
#include "game/flow/ResultCounter.h"

namespace {

// What the engine itself puts on a body: its model, animation, physics,
// navigation, sound and effects. Anything else is a script of the game.
bool IsEnginePart(const fps::Component& c) {
    // A dynamic_cast also matches derived classes, so the capsule and sphere colliders of the body
    // count through Collider. A component type missing from this list is destroyed by Kill when it
    // sits on the soldier's root, so a new engine part that the corpse needs has to be added here.
    return dynamic_cast<const fps::Transform*>(&c) || dynamic_cast<const fps::ModelInstance*>(&c) ||
           dynamic_cast<const fps::ModelMesh*>(&c) || dynamic_cast<const fps::MeshRenderer*>(&c) ||
           dynamic_cast<const fps::Animator*>(&c) || dynamic_cast<const fps::ClipPlayer*>(&c) ||
           dynamic_cast<const fps::Collider*>(&c) || dynamic_cast<const fps::RigidBody*>(&c) ||
           dynamic_cast<const fps::Joint*>(&c) || dynamic_cast<const fps::NavAgent*>(&c) ||
           dynamic_cast<const fps::AudioSource*>(&c) ||
           dynamic_cast<const fps::ParticleSystem*>(&c) || dynamic_cast<const fps::Trail*>(&c);
}

}  // namespace

namespace {
// Found once for the level, not by every soldier that arrives.
ResultCounter* ResultCounterOfLevel() {
    return fps::SceneInstance<ResultCounter, fps::SceneInstanceOptions{true}>::Get();
}
}  // namespace

void EnemyHealth::Reflect(fps::TypeBuilder<EnemyHealth>& b) {
    b.Field("health", &EnemyHealth::health)
        .Field("healthHUD", &EnemyHealth::healthHUD)
        .Field("bloodSample", &EnemyHealth::bloodSample)
        .Field("headshot", &EnemyHealth::headshot)
        .Operation("Kill", &EnemyHealth::Kill)
        .Validate([](EnemyHealth& h, fps::LoadContext& ctx) {
            return h.health > 0 || ctx.FailAt("health", "an enemy starts with health above 0");
        });
}

void EnemyHealth::OnStart() {
    fps::World& world = GetWorld();
    resultCounter.Reset(ResultCounterOfLevel());
    // The starting health becomes the full mark that the bar and GetMaxHealth measure against.
    totalHealth = health;
    if (fps::SceneObject* t = healthHUD.Get()) {
        fps::SceneObject& copy = world.Instantiate(*t, &GetTransform());
        hud.Reset(&copy.GetTransform());
        if (fps::SceneObject* barObject = copy.Find("Bar"))
            healthBar.Reset(barObject->GetComponent<fps::RectTransform>());
        healthUI.Reset(copy.GetComponent<HealthBillboardManager>());
        // The full width is read before a hit narrows the bar; UpdateHealthBar scales from this
        // value each time, so rounding does not build up over many hits.
        if (healthBar) originalBarScale = healthBar->Width();
    }
    anim.Reset(GetComponent<fps::Animator>());
    controller.Reset(GetComponent<StateController>());
    if (fps::Animator* a = anim.Get())
        if (fps::Transform* hand = a->GetBoneTransform(fps::HumanBone::RightHand))
            for (fps::Transform* child : hand->Children())
                if (child->Find("muzzle")) {
                    weapon.Reset(child);
                    break;
                }
}

int EnemyHealth::GetHealth() {
    // The cast drops the fraction, so 99.5 reads as 99. The death tests use the float field
    // instead.
    return static_cast<int>(health);
}

int EnemyHealth::GetMaxHealth() {
    return static_cast<int>(totalHealth);
}

void EnemyHealth::TakeDamage(fps::Vector3 location, fps::Vector3 direction, float damage,
                             fps::Collider* bodyPart, fps::SceneObject*) {
    fps::World& world = GetWorld();
    fps::Animator* a = anim.Get();
    // The head is recognised by the collider sitting on the head bone's own object, which is where
    // EnemyBody puts it; a collider on a child of that bone would not count. With the factor of
    // 10, a hit of 10 takes 100 health. The `dead` test keeps a corpse from reporting further head
    // shots.
    if (!dead && headshot && bodyPart && a &&
        &bodyPart->GetTransform() == a->GetBoneTransform(fps::HumanBone::Head)) {
        damage *= kHeadShotFactor;
        if (fps::SceneObject* gc = world.FindWithTag(kGameControllerTag))
            gc->Send(kHeadShotCallbackMessage, {}, fps::SendMode::DontRequireReceiver);
    }
    // Comes before the death tests, so a corpse bleeds too. The effect faces back along the shot
    // and hangs under the soldier, so it moves with the body until its delayed destruction.
    if (fps::SceneObject* blood = bloodSample.Get())
        world.Destroy(world.Instantiate(*blood, location, fps::Quaternion::LookRotation(-direction),
                                        &GetTransform()),
                      kBloodLifeTime);
    health -= damage;
    if (!dead) {
        // Triggers the reaction just when the hit layer is at rest, so quick successive hits do
        // not pile up triggers behind a reaction that is still playing.
        if (a && !a->IsInTransition(kHitLayer) &&
            a->GetCurrentAnimatorStateInfo(kHitLayer).IsName(kNoHitState))
            a->SetTrigger("Hit");
        if (HealthBillboardManager* ui = healthUI.Get()) ui->SetVisible();
        UpdateHealthBar();
        if (StateController* c = controller.Get()) {
            c->variables.feelAlert = true;
            // The soldier is told where its aim target stands now, not where the bullet struck or
            // came from.
            if (fps::Transform* target = c->aimTarget.Get()) c->personalTarget = target->Position();
        }
    }
    // Health keeps falling after death, so this branch also runs for later hits and pushes the
    // ragdoll again. For example, 30 health and 40 damage leave -10: Kill runs first, then the
    // push. That order matters, because Kill makes the bodies dynamic and clears their velocities;
    // a push given earlier would be lost. The push is the same size whatever the damage, and a
    // zero direction, which cannot be normalised, gives none.
    if (health <= 0) {
        if (!dead) Kill();
        if (bodyPart && direction.Magnitude() > 0)
            if (fps::RigidBody* body = bodyPart->AttachedRigidBody())
                body->AddForce(direction.Normalized() * 100, fps::ForceMode::Impulse);
    }
}

void EnemyHealth::TakeDamage(float damage, bool& isDead) {
    // Reports the state before this hit, so a soldier already dead returns true and loses no more
    // health. Otherwise 20 health and 25 damage leave -5, and the flag turns true after Kill.
    isDead = dead;
    if (dead) return;
    health -= damage;
    if (health <= 0) {
        Kill();
        isDead = true;
    }
}

void EnemyHealth::UpdateHealthBar() {
    fps::RectTransform* bar = healthBar.Get();
    // The total is 0 until OnStart sets it, so this also guards the division. With a full width of
    // 200, 25 of 100 health gives 50.
    if (!bar || totalHealth <= 0) return;
    bar->SetWidth(originalBarScale * health / totalHealth);
}

void EnemyHealth::RemoveAllForces() {
    std::vector<fps::RigidBody*> bodies;
    Owner().GetComponentsInChildren<fps::RigidBody>(bodies, true);
    for (fps::RigidBody* body : bodies) {
        // The body is made dynamic before its velocities are cleared, so the ragdoll starts from
        // rest.
        body->SetKinematic(false);
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
}

void EnemyHealth::SetLayerAllChildren(fps::Transform& root, int layer) {
    fps::SceneObject& o = root.Owner();
    // An inactive object ends the walk for its whole subtree, which keeps its old layer and tag.
    if (!o.ActiveInHierarchy()) return;
    o.SetLayer(layer);
    o.SetTag("DeadEnemy");
    for (fps::Transform* child : root.Children())
        SetLayerAllChildren(*child, layer);
}

void EnemyHealth::Kill() {
    if (dead) return;
    fps::World& world = GetWorld();
    // A level without a results screen yet (one put in later) still pays.
    if (!resultCounter) resultCounter.Reset(ResultCounterOfLevel());
    if (ResultCounter* counter = resultCounter.Get()) counter->CounterDollars();
    fps::SceneObject& self = Owner();
    // Holds for an inactive soldier, whose walk in SetLayerAllChildren returns at once. For an
    // active one that walk replaces this tag with "DeadEnemy".
    self.SetTag("Untagged");
    self.SetLayer(0);
    // Every script goes (the AI, its animation, the body's builder, the steps,
    // a mission marker); the engine's parts of the body stay for the ragdoll.
    std::vector<fps::Component*> doomed;
    // Doomed scripts are gathered first and destroyed afterwards, so the component list is not
    // altered while it is being walked. Just the root's own components are looked at: hit boxes
    // and blast handlers on the bones stay.
    for (const auto& c : self.Components()) {
        fps::Component* comp = c.get();
        if (comp != this && comp->IsLive() && !IsEnginePart(*comp)) doomed.push_back(comp);
    }
    for (fps::Component* comp : doomed)
        world.Destroy(*comp);
    // IsEnginePart spares the agent, so it is removed separately; a corpse must not go on being
    // steered.
    if (fps::NavAgent* n = GetComponent<fps::NavAgent>()) world.Destroy(*n);
    RemoveAllForces();
    // An animator left running would go on posing the bones against the ragdoll physics.
    if (fps::Animator* a = anim.Get()) a->SetEnabled(false);
    if (fps::Transform* w = weapon.Get()) world.Destroy(w->Owner());
    if (fps::Transform* h = hud.Get()) world.Destroy(h->Owner());
    dead = true;
    SetLayerAllChildren(GetTransform(), 0);
    // Raised last, so listeners find `dead` set and the body already converted.
    Died.Raise(*this);
}
