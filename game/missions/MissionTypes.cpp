/*
 * Registers the mission classes with the engine's reflection, from the assets and conditions
 * through the scene components to the HUD parts.
 */
#include "game/missions/MissionTypes.h"

#include "engine/core/Reflection.h"
#include "game/missions/DestroyMissionCondition.h"
#include "game/missions/DistanceMissionCondition.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionActivator.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionManager.h"
#include "game/missions/TakeMissionCondition.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/MissionWindow.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "game/missions/ui/TargetPointer.h"

// The list is written by hand, so a class that is to be registered here needs its own line and its
// header included above. NonAllocAsset, the assets' base, is absent: its pure virtual destructor
// makes it abstract.
void RegisterMissionTypes() {
    fps::Register<Mission>();
    fps::Register<DestroyMissionCondition>();
    fps::Register<DistanceMissionCondition>();
    fps::Register<TakeMissionCondition>();
    fps::Register<MissionKey>();
    fps::Register<MissionActivator>();
    fps::Register<MissionManager>();
    fps::Register<MissionWindow>();
    fps::Register<MissionViewItem>();
    fps::Register<SubmissionViewItem>();
    fps::Register<TargetPointer>();
}
