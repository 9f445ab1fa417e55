#pragma once

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/World.h"

class AttackAction;
class ClassStats;
class GeneralStats;

// A difficulty as content: the soldiers' statistics assets (and their attack
// action) it applies to and what their fighting values are multiplied by.
// All factors 1 leave them as written.
class DifficultyScale : public fps::Asset {
    FPS_TYPE(DifficultyScale, fps::Asset)
public:
    std::vector<fps::Ref<ClassStats>> classStats;
    std::vector<fps::Ref<GeneralStats>> generalStats;
    std::vector<fps::Ref<AttackAction>> attackActions;
    // Accuracy: the spread of each shot (more is wider).
    float shotErrorRateScale = 1;
    float bulletDamageScale = 1;
    // The pace of a burst's shots.
    float shotRateFactorScale = 1;
    // Reaction: how long a soldier takes to swing onto its target, and how
    // long it holds its aim there before the first shot.
    float angleResponseTimeScale = 1;
    float startShootDelayScale = 1;
};

// Applies one difficulty at a time to a world's statistics assets. The
// values as written are kept from the first application, so a change of
// difficulty scales from them and Normal gives them back exactly. The
// statistics are shared assets: every soldier, placed or yet to come, fights
// at the difficulty last applied.
class DifficultyScaling : public fps::WorldSystem {
public:
    // It takes no part in the frame; last, out of every other system's way.
    static constexpr fps::SystemOrder kOrder =
        static_cast<fps::SystemOrder>(static_cast<int>(fps::SystemOrder::Render) + 100);
    explicit DifficultyScaling(fps::World&) {}

    // Puts back every asset scaled so far, then scales those `scale` names.
    void Apply(const DifficultyScale& scale);

private:
    struct ClassValues {
        fps::Ref<ClassStats> stats;
        float shotErrorRate = 0;
        float bulletDamage = 0;
        float shotRateFactor = 0;
    };
    struct GeneralValues {
        fps::Ref<GeneralStats> stats;
        float angleResponseTime = 0;
    };
    struct AttackValues {
        fps::Ref<AttackAction> action;
        float startShootDelay = 0;
    };
    ClassValues& Written(ClassStats& stats);
    GeneralValues& Written(GeneralStats& stats);
    AttackValues& Written(AttackAction& action);

    std::vector<ClassValues> classes_;
    std::vector<GeneralValues> generals_;
    std::vector<AttackValues> attacks_;
};
