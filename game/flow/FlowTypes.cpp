/*
 * Registers the components of the menus, loading, pause and result screens with the engine's
 * reflection; a new flow component needs its own line here.
 */
#include "game/flow/FlowTypes.h"

#include "game/flow/LevelOutcome.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionResult.h"
#include "game/flow/PauseManager.h"
#include "game/flow/ResultCounter.h"
#include "game/flow/UISettings.h"

void RegisterFlowTypes() {
    fps::Register<MainMenu>();
    fps::Register<LoadingScene>();
    fps::Register<PauseManager>();
    fps::Register<ResultCounter>();
    fps::Register<MissionResult>();
    fps::Register<UISettings>();
    fps::Register<LevelOutcome>();
}
