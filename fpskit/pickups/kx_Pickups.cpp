/*
 * Runs the level's ammunition boxes and medical kits, from naming to respawn. Each item gives
 * itself a name on start and registers with the item manager under it. When a player touches an
 * item and the offer is accepted, the item is either handed to RespawnAfter(), which hides it and
 * queues its return, or destroyed. The manager's slow tick works through that queue and shows the
 * items that are due.
 */
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Random.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/pickups/kx_Ammo.h"
#include "fpskit/pickups/kx_HealthReadout.h"
#include "fpskit/pickups/kx_ItemManager.h"
#include "fpskit/pickups/kx_MedicalKit.h"
#include "fpskit/pickups/kx_NetworkItem.h"

namespace {
// As the kit draws them, repeats included.
constexpr std::string_view kKeyCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghlmnopqrustowuvwxyz";

// Searches again from the place of each removal, so adjacent repeats go too: "Box (Clone) (Clone)"
// becomes "Box". `what` must not be empty, or the loop would not end.
void RemoveAll(std::string& s, std::string_view what) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}
}  // namespace

void kx_NetworkItem::Reflect(fps::TypeBuilder<kx_NetworkItem>& b) {
    b.Field("itemAuthority", &kx_NetworkItem::itemAuthority)
        .Field("isSceneItem", &kx_NetworkItem::isSceneItem)
        .Field("m_itemName", &kx_NetworkItem::m_itemName);
}

const std::string& kx_NetworkItem::ItemName() {
    // Made once and then stored, so the random part stays the same on later calls. A name loaded
    // with the scene is used as it is.
    if (m_itemName.empty()) {
        std::string name = Owner().Name();
        RemoveAll(name, " (Clone)");
        name += " [";
        for (int i = 0; i < 7; ++i) {
            int k = fps::Random::Range(0, static_cast<int>(kKeyCharacters.size()));
            name += kKeyCharacters[static_cast<std::size_t>(k)];
        }
        name += "]";
        m_itemName = std::move(name);
    }
    return m_itemName;
}

void kx_NetworkItem::SetActiveSync(bool active) {
    Owner().SetActive(active);
}

void kx_NetworkItem::OnStart() {
    kx_ItemManagerBase* manager = kx_ItemManagerBase::Instance();
    if (!isInitializated) {
        // ItemName() reads the object's name before SetName() replaces it, so the suffix is not
        // added twice.
        Owner().SetName(ItemName());
        isInitializated = true;
        if (manager) manager->PoolItem(ItemName(), this);
    } else if (manager) {
        manager->PoolItem(m_itemName, this);
    }
}

kx_ItemManagerBase* kx_ItemManagerBase::Instance() {
    return fps::SceneInstance<kx_ItemManagerBase>::Get();
}

void kx_ItemManagerBase::Reflect(fps::TypeBuilder<kx_ItemManagerBase>&) {}

void kx_ItemManager::Reflect(fps::TypeBuilder<kx_ItemManager>& b) {
    b.Field("respawnItemsAfter", &kx_ItemManager::respawnItemsAfter)
        .Validate([](kx_ItemManager& m, fps::LoadContext& ctx) {
            // RespawnAfter() falls back on this value when it gets no positive delay, so it must
            // itself be positive; the negated test also refuses NaN.
            if (!(m.respawnItemsAfter > 0))
                return ctx.FailAt("respawnItemsAfter", "the respawn delay is above 0 s");
            return true;
        });
}

void kx_ItemManager::PoolItem(const std::string& itemName, kx_NetworkItem* item) {
    // The first item under a name keeps the entry; a later one with the same name is not added.
    if (networkItemsPool.find(itemName) == networkItemsPool.end())
        networkItemsPool.emplace(itemName, fps::Ref<kx_NetworkItem>(item));
}

void kx_ItemManager::RespawnAfter(kx_NetworkItem* item, float respawnAfter) {
    if (!item) return;
    // A delay of 0 or less means the manager's own. An item taken at 100 s with the default 12
    // returns on the first slow tick at 112 s or later.
    respawnItems.push_back(
        {fps::Time::Now(), respawnAfter > 0 ? respawnAfter : respawnItemsAfter, fps::Ref(item)});
    item->SetActiveSync(false);
}

void kx_ItemManager::OnSlowTick() {
    const double now = fps::Time::Now();
    // Runs backwards so that erasing an entry does not shift the ones still to be visited; an
    // empty list ends at once.
    for (std::size_t i = respawnItems.size(); i-- > 0;) {
        const RespawnItems& r = respawnItems[i];
        if (now - r.AddedTime < r.RespawnAfter) continue;
        // An item that no longer exists just has its entry dropped. `r` refers into the vector and
        // must not be used after the erase.
        if (kx_NetworkItem* item = r.Item.Get()) item->SetActiveSync(true);
        respawnItems.erase(respawnItems.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void kx_Ammo::Reflect(fps::TypeBuilder<kx_Ammo>& b) {
    b.Field("isGlobal", &kx_Ammo::isGlobal)
        .Field("autoRespawn", &kx_Ammo::autoRespawn)
        .Field("ForGun", &kx_Ammo::ForGun)
        .Field("Bullets", &kx_Ammo::Bullets)
        .Field("Projectiles", &kx_Ammo::Projectiles)
        .Field("PickSound", &kx_Ammo::PickSound)
        .Validate([](kx_Ammo& a, fps::LoadContext& ctx) {
            if (a.Bullets < 0) return ctx.FailAt("Bullets", "a box holds 0 rounds or more");
            if (a.Projectiles < 0)
                return ctx.FailAt("Projectiles", "a box holds 0 grenades or more");
            return true;
        });
}

void kx_Ammo::OnTriggerEnter(fps::Collider& other) {
    if (!other.Owner().CompareTag(kPlayerTag)) return;
    // The offer comes first because a refusal must leave the box untouched and silent. A weapon id
    // of -1 stands for the weapon in hand.
    if (!kx_EventHandler::OnAmmo(Bullets, Projectiles, isGlobal ? -1 : ForGun)) return;
    if (PickSound) fps::Audio::PlayClipAtPoint(PickSound.Get(), GetTransform().Position(), 1);
    // A box set to respawn is still destroyed when the level has no item manager.
    kx_ItemManagerBase* manager = autoRespawn ? kx_ItemManagerBase::Instance() : nullptr;
    if (manager)
        manager->RespawnAfter(this, 0);
    else
        GetWorld().Destroy(Owner());
}

void kx_MedicalKit::Reflect(fps::TypeBuilder<kx_MedicalKit>& b) {
    b.Field("autoRespawn", &kx_MedicalKit::autoRespawn)
        .Field("health", &kx_MedicalKit::health)
        .Validate([](kx_MedicalKit& k, fps::LoadContext& ctx) {
            if (k.health < 0) return ctx.FailAt("health", "a kit restores 0 points or more");
            return true;
        });
}

void kx_MedicalKit::OnTriggerEnter(fps::Collider& other) {
    if (!other.Owner().CompareTag(kPlayerTag)) return;
    // The readout must sit on the same object as the collider that entered; without it the kit
    // stays.
    auto* readout = other.Owner().GetComponent<kx_HealthReadout>();
    if (!readout) return;
    if (readout->GetHealth() >= readout->GetMaxHealth()) return;
    // The full amount is sent even when less is missing: at 90 of 100 a kit of 25 still dispatches
    // 25.
    kx_EventHandler::DispatchPickUpHealth(health);
    kx_ItemManagerBase* manager = autoRespawn ? kx_ItemManagerBase::Instance() : nullptr;
    // As for ammunition, the 0 selects the manager's default delay.
    if (manager)
        manager->RespawnAfter(this, 0);
    else
        GetWorld().Destroy(Owner());
}
