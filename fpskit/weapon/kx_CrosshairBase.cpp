#include "fpskit/weapon/kx_CrosshairBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/weapon/kx_GunBase.h"

void kx_CrosshairBase::Reflect(fps::TypeBuilder<kx_CrosshairBase>& b) {
    b.Field("Block", &kx_CrosshairBase::Block);
}

void kx_CrosshairBase::SetupCrosshairForWeapon(kx_GunBase* weapon) {
    if (weapon) SetupCrosshairForWeapon(weapon->Info.Type);
}

namespace {
// Weapons ask every frame; a level without the display must not pay a scene
// search each time, so a miss is searched again only once components change.
template <class T>
T* FindCached(fps::Ref<T>& cache, const fps::World*& missWorld, std::size_t& missCount) {
    if (T* t = cache.Get()) return t;
    fps::World* w = fps::World::CurrentOrNull();
    if (!w) return nullptr;
    if (missWorld == w && missCount == w->AllComponents().size()) return nullptr;
    cache.Reset(w->FindObjectOfType<T>());
    missWorld = cache ? nullptr : w;
    missCount = w->AllComponents().size();
    return cache.Get();
}
const fps::World* g_crosshairMissWorld = nullptr;
std::size_t g_crosshairMissCount = 0;
const fps::World* g_readoutMissWorld = nullptr;
std::size_t g_readoutMissCount = 0;
const fps::World* g_loadoutMissWorld = nullptr;
std::size_t g_loadoutMissCount = 0;
}  // namespace

kx_CrosshairBase* kx_CrosshairBase::Instance() {
    return FindCached(s_instance, g_crosshairMissWorld, g_crosshairMissCount);
}

void kx_EquippedWeaponUIBase::Reflect(fps::TypeBuilder<kx_EquippedWeaponUIBase>&) {}

kx_EquippedWeaponUIBase* kx_EquippedWeaponUIBase::Instance() {
    return FindCached(s_instance, g_readoutMissWorld, g_readoutMissCount);
}

void kx_WeaponLoadoutUIBase::Reflect(fps::TypeBuilder<kx_WeaponLoadoutUIBase>&) {}

kx_WeaponLoadoutUIBase* kx_WeaponLoadoutUIBase::Instance() {
    return FindCached(s_instance, g_loadoutMissWorld, g_loadoutMissCount);
}
