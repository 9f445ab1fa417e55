/*
 * Holds one enemy's AI clocks, counters and flags, which start at zero or false.
 */
#pragma once

#include "engine/core/Reflection.h"

// Per-enemy timers and flags kept by the controller.
struct EnemyVariables {
    FPS_RECORD(EnemyVariables)
    bool feelAlert = false;
    bool hearAlert = false;
    bool advanceCoverDecision = false;
    int waitRounds = 0;
    float waitInCoverTimer = 0;
    float coverTime = 0;
    float patrolTimer = 0;
    float shotTimer = 0;
    float startShootTimer = 0;
    float currentShots = 0;
    // StateController's OnCreate sets this from maximumBurst, 7 by default.
    float shotsInRound = 0;
    float blindEngageTimer = 0;
};
