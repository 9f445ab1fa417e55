#pragma once

#include <cstdint>

// Tallies of the missions' inner steps, for the checks that their work stays
// in proportion to the stages and markers (a mission of twice the stages
// costs about twice as much, not four times). Main thread only, as the
// missions are.
struct MissionWork {
    // Conditions asked whether they hold; a physics step asks only the
    // current stage's.
    std::uint64_t conditionsEvaluated = 0;
    // Markers looked at while a starting mission's conditions are handed
    // their targets.
    std::uint64_t markersMatched = 0;
    // Stage rows the HUD went over: measured to fit the stage bar, or
    // searched for a completed stage's row.
    std::uint64_t rowsVisited = 0;

    static MissionWork& Tally();
    static void Reset() { Tally() = {}; }
};
