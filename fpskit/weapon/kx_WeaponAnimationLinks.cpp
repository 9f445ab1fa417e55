/*
 * Looks through an object's components, and its ancestors' when asked, for the first live one that
 * implements the weapon interface; it is held as a component reference and cast back on each
 * access.
 */
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

#include "engine/core/SceneObject.h"

void kx_GunLink::Find(fps::SceneObject& from, bool upwards) {
    target_.Reset();
    for (fps::SceneObject* o = &from; o && !target_; o = upwards ? o->Parent() : nullptr)
        for (const auto& c : o->Components()) {
            if (!c->IsLive() || !dynamic_cast<kx_WeaponAnimationGun*>(c.get())) continue;
            target_.Reset(c.get());
            break;
        }
}

fps::Component* kx_GunLink::Component() const {
    return target_.Get();
}

kx_WeaponAnimationGun* kx_GunLink::Get() {
    return dynamic_cast<kx_WeaponAnimationGun*>(target_.Get());
}
