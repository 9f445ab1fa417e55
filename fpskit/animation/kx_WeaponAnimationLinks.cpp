/*
 * Locates the component that weapon animations talk to and hands it out as a
 * kx_WeaponAnimationGun. Find searches one scene object, or climbs its parents too, and remembers
 * the first live match. Get then returns that component itself when it implements the interface,
 * or a GunFace adapter that forwards to a kx_Gun when it does not. Until Find has succeeded, Get
 * returns null.
 */
#include "fpskit/animation/kx_WeaponAnimationLinks.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"

class kx_GunLink::GunFace : public kx_WeaponAnimationGun {
public:
    fps::Ref<kx_Gun> gun;
    bool warnedThrow = false;

    // Dereferences without a check, so the adapter may only be used while gun is set; Get tests
    // that before handing it out.
    kx_Gun& G() const { return *gun.Get(); }
    GunType AnimationGunType() const override { return G().Info.Type; }
    float AnimationReloadTime() const override { return G().ReloadTime(); }
    bool ReloadsPerBullet() const override { return G().reloadPer == kx_Gun::ReloadPer::Bullet; }
    bool SoundReloadByAnim() const override { return G().SoundReloadByAnim; }
    PlayerFPState AnimationFPState() const override { return G().FPState; }
    void PlayReloadAudio(int part) override { G().PlayReloadAudio(part); }
    void AddBullet(int n) override { G().AddBullet(n); }
    void FinishReload() override { G().FinishReload(); }
    void ThrowGrenade(bool, bool) override {
        // The weapon keeps its throw routine to itself; say so once.
        if (!warnedThrow)
            fps::Log::Warning("weapon '" + G().Owner().Name() +
                              "': ThrowProjectile has no throw to start on this weapon");
        warnedThrow = true;
    }
    bool AnimationIsFiring() const override { return G().isFiring; }
    bool AnimationIsAiming() const override { return G().isAiming; }
    bool AnimationIsReloading() const override { return G().isReloading; }
    kx_FirstPersonControllerBase* AnimationController() const override {
        auto* refs = G().Owner().GetComponentInParent<kx_PlayerReferences>(true);
        return refs ? refs->firstPersonController.Get() : nullptr;
    }
};

// Defined here because GunFace is a complete type only in this file, and delete needs the complete
// type.
void kx_GunLink::Deleter::operator()(GunFace* f) const {
    delete f;
}

void kx_GunLink::Find(fps::SceneObject& from, bool upwards) {
    target_.Reset();
    // The loop ends at the nearest object with a match; with upwards false it looks at the
    // starting object only.
    for (fps::SceneObject* o = &from; o && !target_; o = upwards ? o->Parent() : nullptr)
        for (const auto& c : o->Components()) {
            if (!c->IsLive()) continue;
            bool face = dynamic_cast<kx_WeaponAnimationGun*>(c.get()) != nullptr;
            auto* gun = dynamic_cast<kx_Gun*>(c.get());
            if (!face && !gun) continue;
            target_.Reset(c.get());
            // A component that is both a kx_Gun and an implementer of the interface counts as the
            // latter, so the adapter is bypassed.
            isGun_ = !face;
            if (isGun_) {
                // The adapter is kept across searches and only pointed at the new gun, so its
                // warnedThrow flag carries over.
                if (!face_) face_.reset(new GunFace);
                face_->gun.Reset(gun);
            }
            break;
        }
}

fps::Component* kx_GunLink::Component() const {
    return target_.Get();
}

kx_WeaponAnimationGun* kx_GunLink::Get() {
    fps::Component* c = target_.Get();
    if (!c) return nullptr;
    if (isGun_) return face_ && face_->gun ? face_.get() : nullptr;
    return dynamic_cast<kx_WeaponAnimationGun*>(c);
}
