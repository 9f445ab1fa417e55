/*
 * Enters the enemy AI's classes in the engine's type registry with one fps::Register call per
 * class, from the state machine's parts and stats through decisions and actions to health and
 * level components. The function has no branches and keeps no state. The fields, validators and
 * operations of a class are described in its own Reflect function, as with AttackAction, so a
 * change to a field belongs there and not in this list.
 */
#include "enemyai/EnemyAiTypes.h"

#include "enemyai/actions/AttackActions.h"
#include "enemyai/actions/CoverActions.h"
#include "enemyai/actions/MoveActions.h"
#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/anim/EnemyFootstep.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/decisions/CounterDecisions.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/health/EnemyBody.h"
#include "enemyai/health/EnemyHealth.h"
#include "enemyai/health/HealthBillboardManager.h"
#include "enemyai/level/AlertManagement.h"
#include "enemyai/level/EnemiesSpawner.h"
#include "enemyai/machine/State.h"
#include "engine/core/Reflection.h"

// Action is registered ahead of the concrete actions, which derive from it; a new action added
// further down keeps that order. A class left out of this list can still be built and used from
// C++, but content could not name it.
void RegisterEnemyAiTypes() {
    fps::Register<Transition>();
    fps::Register<State>();
    fps::Register<Action>();
    fps::Register<Decision>();
    fps::Register<GeneralStats>();
    fps::Register<ClassStats>();
    fps::Register<EnemyVariables>();
    fps::Register<StateController>();
    fps::Register<EnemyAnimation>();
    fps::Register<EnemyFootstep>();
    fps::Register<CoverLookup>();
    fps::Register<LookDecision>();
    fps::Register<FocusDecision>();
    fps::Register<HearDecision>();
    fps::Register<ClearShotDecision>();
    fps::Register<AdvanceCoverDecision>();
    fps::Register<EndBurstDecision>();
    fps::Register<EngageDecision>();
    fps::Register<FeelAlertDecision>();
    fps::Register<ReachedPointDecision>();
    fps::Register<TakeCoverDecision>();
    fps::Register<TargetDeadDecision>();
    fps::Register<WaitedDecision>();
    fps::Register<PatrolAction>();
    fps::Register<SearchAction>();
    fps::Register<GoToShotSpotAction>();
    fps::Register<SpotFocusAction>();
    fps::Register<ExitFocusAction>();
    fps::Register<ReturnToCoverAction>();
    fps::Register<FindCoverAction>();
    fps::Register<TakeCoverAction>();
    fps::Register<FocusMoveAction>();
    fps::Register<AttackAction>();
    fps::Register<ReloadAction>();
    fps::Register<DebugAimAction>();
    fps::Register<BodyPart>();
    fps::Register<EnemyBody>();
    fps::Register<EnemyHealth>();
    fps::Register<HealthBillboardManager>();
    fps::Register<AlertManagement>();
    fps::Register<SpawnPoint>();
    fps::Register<EnemiesSpawner>();
}
