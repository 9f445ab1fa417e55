/*
 * Turns a kit hit on an enemy's body part into a located blow on the linked HealthManager.
 * ReceiveDamage has the base class scale the damage first, then passes it on with a place and a
 * push; AutoHitBox fills in the links it reads.
 */
#include "game/bullets/HitBox.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "fpskit/core/kx_Tags.h"
#include "game/combat/HealthManager.h"

void HitBox::Reflect(fps::TypeBuilder<HitBox>& b) {
    b.Field("_healthManager", &HitBox::_healthManager);
}

void AutoHitBox::Reflect(fps::TypeBuilder<AutoHitBox>&) {}

fps::Component* HitBox::DamageOwner() {
    if (auto* h = _healthManager.Get()) return h;
    return kx_HitBoxBase::DamageOwner();
}

void HitBox::ReceiveDamage(DamageData& d) {
    ScaleAndReport(d);
    ::HealthManager* health = _healthManager.Get();
    if (!health) return;
    fps::Collider* part = hitBoxInfo.collider.Get();
    fps::Vector3 location = d.HasHitPoint ? d.HitPoint
                            : part        ? part->GetTransform().Position()
                                          : GetTransform().Position();
    // Direction is used as a point, the shooter's position: a hit at (4,0,0) from (1,0,0) pushes
    // along (1,0,0).
    fps::Vector3 push = (location - d.Direction).Normalized();
    health->TakeDamage(location, push, static_cast<float>(d.Damage), part, nullptr);
}

void AutoHitBox::OnEnabled() {
    Owner().SetTag(kEnemyTag);
    hitBoxInfo.collider.Reset(GetComponent<fps::Collider>());
    _healthManager.Reset(Owner().GetComponentInParent<::HealthManager>(true));
}
