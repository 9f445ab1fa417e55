/*
 * Holds the one tally shared by all callers of Tally().
 */
#include "game/missions/MissionWork.h"

MissionWork& MissionWork::Tally() {
    static MissionWork work;
    return work;
}
