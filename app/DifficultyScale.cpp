/*
 * Multiplies the values of shared statistics assets by factors read from content. Each asset's
 * values are recorded the first time it is scaled, and every scaling multiplies those recorded
 * values, so factors never compound from one difficulty to the next. Applying a scale first puts
 * all recorded assets back, so one that the new scale does not list ends at its recorded values.
 */
#include "app/DifficultyScale.h"

#include <string>

#include "enemyai/actions/AttackActions.h"
#include "enemyai/controller/AiStats.h"
#include "engine/core/LoadContext.h"

namespace {
bool Positive(float v, const char* field, fps::LoadContext& ctx) {
    // NaN fails this comparison too, so it is reported like a zero or a negative factor.
    return v > 0 || ctx.FailAt(field, std::string(field) + " must be above 0");
}
}  // namespace

void DifficultyScale::Reflect(fps::TypeBuilder<DifficultyScale>& b) {
    b.Field("classStats", &DifficultyScale::classStats)
        .Field("generalStats", &DifficultyScale::generalStats)
        .Field("shotErrorRateScale", &DifficultyScale::shotErrorRateScale)
        .Field("bulletDamageScale", &DifficultyScale::bulletDamageScale)
        .Field("shotRateFactorScale", &DifficultyScale::shotRateFactorScale)
        .Field("attackActions", &DifficultyScale::attackActions)
        .Field("angleResponseTimeScale", &DifficultyScale::angleResponseTimeScale)
        .Field("startShootDelayScale", &DifficultyScale::startShootDelayScale)
        .Validate([](DifficultyScale& s, fps::LoadContext& ctx) {
            // A zero would stop the soldiers firing, or turning (the turn divides by it).
            return Positive(s.shotErrorRateScale, "shotErrorRateScale", ctx) &&
                   Positive(s.bulletDamageScale, "bulletDamageScale", ctx) &&
                   Positive(s.shotRateFactorScale, "shotRateFactorScale", ctx) &&
                   Positive(s.angleResponseTimeScale, "angleResponseTimeScale", ctx) &&
                   Positive(s.startShootDelayScale, "startShootDelayScale", ctx);
        });
}

// Finds the record by the asset's address, or makes it from the values the asset holds now. It
// must therefore run before the asset is first changed, or scaled values would be kept as the
// written ones. The reference lasts only until the next new record, since push_back may move the
// vector's elements.
DifficultyScaling::ClassValues& DifficultyScaling::Written(ClassStats& stats) {
    for (ClassValues& v : classes_)
        if (v.stats.Get() == &stats) return v;
    classes_.push_back({fps::Ref<ClassStats>(&stats), stats.shotErrorRate, stats.bulletDamage,
                        stats.shotRateFactor});
    return classes_.back();
}

DifficultyScaling::GeneralValues& DifficultyScaling::Written(GeneralStats& stats) {
    for (GeneralValues& v : generals_)
        if (v.stats.Get() == &stats) return v;
    generals_.push_back({fps::Ref<GeneralStats>(&stats), stats.angleResponseTime});
    return generals_.back();
}

DifficultyScaling::AttackValues& DifficultyScaling::Written(AttackAction& action) {
    for (AttackValues& v : attacks_)
        if (v.action.Get() == &action) return v;
    attacks_.push_back({fps::Ref<AttackAction>(&action), action.startShootDelay});
    return attacks_.back();
}

// With a written bulletDamage of 10, a scale of 1.5 gives 15; applying a scale of 2 afterwards
// restores 10 and then gives 20, not 30.
void DifficultyScaling::Apply(const DifficultyScale& scale) {
    for (ClassValues& v : classes_) {
        if (ClassStats* s = v.stats.Get()) {
            s->shotErrorRate = v.shotErrorRate;
            s->bulletDamage = v.bulletDamage;
            s->shotRateFactor = v.shotRateFactor;
        }
    }
    for (GeneralValues& v : generals_)
        if (GeneralStats* s = v.stats.Get()) s->angleResponseTime = v.angleResponseTime;
    for (AttackValues& v : attacks_)
        if (AttackAction* a = v.action.Get()) a->startShootDelay = v.startShootDelay;
    for (const fps::Ref<ClassStats>& ref : scale.classStats) {
        ClassStats* s = ref.Get();
        // References that give no asset are skipped, and the rest of the list is still scaled. An
        // asset listed twice gets the same result both times, since the product starts from the
        // record.
        if (!s) continue;
        const ClassValues& written = Written(*s);
        s->shotErrorRate = written.shotErrorRate * scale.shotErrorRateScale;
        s->bulletDamage = written.bulletDamage * scale.bulletDamageScale;
        s->shotRateFactor = written.shotRateFactor * scale.shotRateFactorScale;
    }
    for (const fps::Ref<GeneralStats>& ref : scale.generalStats) {
        GeneralStats* s = ref.Get();
        if (!s) continue;
        // The record is made while the right side is evaluated, before the assignment changes the
        // asset.
        s->angleResponseTime = Written(*s).angleResponseTime * scale.angleResponseTimeScale;
    }
    for (const fps::Ref<AttackAction>& ref : scale.attackActions) {
        AttackAction* a = ref.Get();
        if (!a) continue;
        a->startShootDelay = Written(*a).startShootDelay * scale.startShootDelayScale;
    }
}
