/*
 * Binds the two kinds of enemy stats to named fields for loading and checks their numbers. Each
 * validator tests its fields in a fixed order and stops at the first bad one, so a load with
 * several mistakes reports them one at a time.
 */
#include "enemyai/controller/AiStats.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"

namespace {
// Zero passes; a negative value or NaN gives FailAt's result, as NaN >= 0 is false. The chains
// below rely on that result being false to stop and to reject the asset.
bool NotNegative(float v, const char* field, fps::LoadContext& ctx) {
    return v >= 0 || ctx.FailAt(field, std::string(field) + " must not be negative");
}
}  // namespace

void GeneralStats::Reflect(fps::TypeBuilder<GeneralStats>& b) {
    b.Field("patrolSpeed", &GeneralStats::patrolSpeed)
        .Field("chaseSpeed", &GeneralStats::chaseSpeed)
        .Field("evadeSpeed", &GeneralStats::evadeSpeed)
        .Field("patrolWaitTime", &GeneralStats::patrolWaitTime)
        .Field("obstacleMask", &GeneralStats::obstacleMask)
        .Field("angleDeadzone", &GeneralStats::angleDeadzone)
        .Field("speedDampTime", &GeneralStats::speedDampTime)
        .Field("angularSpeedDampTime", &GeneralStats::angularSpeedDampTime)
        .Field("angleResponseTime", &GeneralStats::angleResponseTime)
        .Field("aboveCoverHeight", &GeneralStats::aboveCoverHeight)
        .Field("coverMask", &GeneralStats::coverMask)
        .Field("targetMask", &GeneralStats::targetMask)
        .Validate([](GeneralStats& s, fps::LoadContext& ctx) {
            // Zero is legal for these speeds and times, unlike angleResponseTime, which is a
            // divisor: its default of 0.2 multiplies by 5, and 0 would have no finite result.
            if (!NotNegative(s.patrolSpeed, "patrolSpeed", ctx) ||
                !NotNegative(s.chaseSpeed, "chaseSpeed", ctx) ||
                !NotNegative(s.evadeSpeed, "evadeSpeed", ctx) ||
                !NotNegative(s.patrolWaitTime, "patrolWaitTime", ctx) ||
                !NotNegative(s.angleDeadzone, "angleDeadzone", ctx) ||
                !NotNegative(s.speedDampTime, "speedDampTime", ctx) ||
                !NotNegative(s.angularSpeedDampTime, "angularSpeedDampTime", ctx))
                return false;
            // The turning rate divides by it.
            if (!(s.angleResponseTime > 0))
                return ctx.FailAt("angleResponseTime", "angleResponseTime must be above 0");
            return true;
        });
}

// The validator looks at numbers only. It does not check whether Bullet, the sounds or muzzleFlash
// are set, so code that uses them has to.
void ClassStats::Reflect(fps::TypeBuilder<ClassStats>& b) {
    b.Field("aimOffset", &ClassStats::aimOffset)
        .Field("leftArmAim", &ClassStats::leftArmAim)
        .Field("leftArmGuard", &ClassStats::leftArmGuard)
        .Field("changeCoverChance", &ClassStats::changeCoverChance)
        .Field("weaponType", &ClassStats::weaponType)
        .Field("Bullet", &ClassStats::Bullet)
        .Field("BulletSpeed", &ClassStats::BulletSpeed)
        .Field("bulletDamage", &ClassStats::bulletDamage)
        .Field("shotSound", &ClassStats::shotSound)
        .Field("reloadSound", &ClassStats::reloadSound)
        .Field("shotRateFactor", &ClassStats::shotRateFactor)
        .Field("shotErrorRate", &ClassStats::shotErrorRate)
        .Field("muzzleFlash", &ClassStats::muzzleFlash)
        .Validate([](ClassStats& s, fps::LoadContext& ctx) {
            // Both ends are included: 0 and 100 pass, 101 fails.
            if (s.changeCoverChance < 0 || s.changeCoverChance > 100)
                return ctx.FailAt("changeCoverChance",
                                  "changeCoverChance is a percentage, 0 to 100");
            // There is no upper limit on these. If BulletSpeed and bulletDamage are both -1, only
            // BulletSpeed is reported.
            return NotNegative(s.BulletSpeed, "BulletSpeed", ctx) &&
                   NotNegative(s.bulletDamage, "bulletDamage", ctx) &&
                   NotNegative(s.shotRateFactor, "shotRateFactor", ctx) &&
                   NotNegative(s.shotErrorRate, "shotErrorRate", ctx);
        });
}
