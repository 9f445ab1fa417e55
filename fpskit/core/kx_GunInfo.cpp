/*
 * Registers the weapon catalogue's records and checks each weapon entry's numbers. The unlock
 * record is nested in the weapon record as a single field, and the Validate callback returns at
 * the first value it rejects, so one entry reports one problem at a time.
 */
#include "fpskit/core/kx_GunInfo.h"

#include "engine/core/SceneObject.h"

void kx_GunUnlockability::Reflect(fps::TypeBuilder<kx_GunUnlockability>& b) {
    b.Field("UnlockMethod", &kx_GunUnlockability::UnlockMethod);
    b.Field("Price", &kx_GunUnlockability::Price);
    b.Field("UnlockAtLevel", &kx_GunUnlockability::UnlockAtLevel);
}

void kx_GunInfo::Reflect(fps::TypeBuilder<kx_GunInfo>& b) {
    b.Field("Name", &kx_GunInfo::Name);
    b.Field("Type", &kx_GunInfo::Type);
    b.Field("Damage", &kx_GunInfo::Damage);
    b.Field("FireRate", &kx_GunInfo::FireRate);
    b.Field("ReloadTime", &kx_GunInfo::ReloadTime);
    b.Field("Range", &kx_GunInfo::Range);
    b.Field("Accuracy", &kx_GunInfo::Accuracy);
    b.Field("Weight", &kx_GunInfo::Weight);
    b.Field("Unlockability", &kx_GunInfo::Unlockability);
    b.Field("PickUpTemplate", &kx_GunInfo::PickUpTemplate);
    b.Field("GunIcon", &kx_GunInfo::GunIcon);
    // A weapon fires in a loop until its next shot is due: a zero rate would never end it.
    b.Validate([](kx_GunInfo& g, fps::LoadContext& ctx) {
        // Written as a negated comparison so that NaN is refused along with 0 and negative rates:
        // 0.1 passes, 0 and -0.1 fail.
        if (!(g.FireRate > 0))
            return ctx.FailAt("FireRate", "a fire rate is the seconds between shots, above 0");
        // Zero is accepted here and for the reload time; only negative values are refused.
        if (g.Range < 0) return ctx.FailAt("Range", "a range is 0 metres or more");
        if (g.ReloadTime < 0) return ctx.FailAt("ReloadTime", "a reload time is 0 s or more");
        return true;
    });
}
