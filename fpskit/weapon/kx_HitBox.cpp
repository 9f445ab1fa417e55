/*
 * Turns a hit on one body part into damage for the whole body: the box scales the damage record in
 * place, and its manager passes the same record to the health manager. The set-up half builds
 * those links, putting a box on each bone object that has a collider.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/weapon/kx_HitBoxBase.h"
#include "fpskit/weapon/kx_HitBoxManager.h"

void HitBoxInfo::Reflect(fps::TypeBuilder<HitBoxInfo>& b) {
    b.Field("Bone", &HitBoxInfo::Bone)
        .Field("DamageMultiplier", &HitBoxInfo::DamageMultiplier)
        .Field("collider", &HitBoxInfo::collider);
}

void kx_HitBoxBase::Reflect(fps::TypeBuilder<kx_HitBoxBase>& b) {
    b.Field("hitBoxInfo", &kx_HitBoxBase::hitBoxInfo)
        .Field("hitBoxManager", &kx_HitBoxBase::hitBoxManager);
}

void kx_HitBox::Reflect(fps::TypeBuilder<kx_HitBox>&) {}

// Parts linked to one manager share one owner; a box without a manager stands for itself.
fps::Component* kx_HitBoxBase::DamageOwner() {
    if (auto* m = hitBoxManager.Get()) return m;
    return this;
}

void kx_HitBoxBase::ScaleAndReport(DamageData& d) {
    // The product is held within 2,000,000,000 either way before the cast, because converting a
    // double that int cannot hold is undefined. A multiplier of 0.5 on 25 gives 12.5, stored as
    // 12.
    double scaled = std::floor(static_cast<double>(hitBoxInfo.DamageMultiplier) * d.Damage);
    d.Damage = static_cast<int>(std::fmax(std::fmin(scaled, 2e9), -2e9));
    d.isHeadShot = hitBoxInfo.Bone == HitBoxInfo::kHead;
    if (auto* m = hitBoxManager.Get()) m->OnHit(d, *this);
}

void kx_HitBox::ReceiveDamage(DamageData& d) {
    ScaleAndReport(d);
}

void kx_HitBoxManager::Reflect(fps::TypeBuilder<kx_HitBoxManager>& b) {
    b.Field("hitBoxes", &kx_HitBoxManager::hitBoxes)
        .Field("managerPerSegments", &kx_HitBoxManager::managerPerSegments)
        .Field("healthManager", &kx_HitBoxManager::healthManager);
}

void kx_HitBoxManager::OnHit(DamageData& damageData, kx_HitBoxBase&) {
    if (auto* h = healthManager.Get()) h->DoDamage(damageData);
}

void kx_HitBoxManager::SetupHitboxes(const std::vector<fps::Ref<fps::SceneObject>>& bones) {
    bool any = false;
    for (const auto& b : bones)
        if (b && b->GetComponent<fps::Collider>()) any = true;
    // Tested before the list is cleared, so a body without colliders keeps its earlier boxes.
    if (!any) {
        fps::Log::Error("This player has not been ragdolled yet.");
        return;
    }
    hitBoxes.clear();
    // Empty entries are skipped but still counted, so later bones keep their numbers.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i]) CreateHitBox(static_cast<int>(i), bones[i].Get());
}

void kx_HitBoxManager::CreateHitBox(int bone, fps::SceneObject* boneObject) {
    if (!boneObject) return;
    auto* col = boneObject->GetComponent<fps::Collider>();
    if (!col) {
        fps::Log::Warning("The bone: " + boneObject->Name() + " doesn't have a collider.");
        return;
    }
    // An existing box is reused, so running the set-up again does not stack a second one on the
    // bone.
    auto* box = boneObject->GetComponent<kx_HitBox>();
    if (!box) box = boneObject->AddComponent<kx_HitBox>();
    box->hitBoxInfo.Bone = bone;
    box->hitBoxInfo.collider.Reset(col);
    box->hitBoxManager.Reset(this);
    int layer = fps::Layers::NameToLayer("Player");
    // A negative number leaves the object on its present layer.
    if (layer >= 0) boneObject->SetLayer(layer);
    hitBoxes.emplace_back(box);
}
