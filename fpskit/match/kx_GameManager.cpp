/*
 * Keeps the local player's match state and a registry of the other actors. OnCreate resets statics
 * that outlive a single manager, publishes the player references and records the first spawn;
 * OnStart then raises the spawn and match-start events. Spawning makes no object: it stores the
 * team and runs AfterSpawnSetup, which locks the cursor and starts the play clock once. Lookups
 * give handles, which Resolve turns into pointers at the moment of use.
 */
#include "fpskit/match/kx_GameManager.h"

#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/match/kx_GameModeBase.h"
#include "fpskit/misc/kx_NamePlateBase.h"
#include "fpskit/misc/kx_UtilityHelper.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_GameManager::Reflect(fps::TypeBuilder<kx_GameManager>& b) {
    b.Field("GameMatchState", &kx_GameManager::GameMatchState);
    b.Field("onAllPlayersRequiredIn", &kx_GameManager::onAllPlayersRequiredIn);
    b.Field("OthersActorsInScene", &kx_GameManager::OthersActorsInScene);
    b.Field("LocalActor", &kx_GameManager::LocalActor);
    b.Field("IsLocalWaitingForSpawn", &kx_GameManager::IsLocalWaitingForSpawn);
    b.Field("Headshots", &kx_GameManager::Headshots);
    b.Field("GameModeLogic", &kx_GameManager::GameModeLogic);
    b.Field("GameFinish", &kx_GameManager::GameFinish);
    b.Field("IsLocalPlaying", &kx_GameManager::IsLocalPlaying);
    b.Field("LocalPlayer", &kx_GameManager::LocalPlayer);
    b.Field("LocalPlayerReferences", &kx_GameManager::LocalPlayerReferences);
    b.Field("LastInstancedPlayerTemplateName", &kx_GameManager::LastInstancedPlayerTemplateName);
    b.Field("WaitingPlayersAmount", &kx_GameManager::WaitingPlayersAmount);
    b.Field("registered", &kx_GameManager::registered);
    b.Operation("AfterSpawnSetup", &kx_GameManager::AfterSpawnSetup);
    b.Operation("OnGameTimeFinish", &kx_GameManager::OnGameTimeFinish);
    b.Operation("OnLocalPlayerKill", &kx_GameManager::OnLocalPlayerKill);
}

kx_GameManager* kx_GameManager::Instance() {
    return fps::SceneInstance<kx_GameManager>::Get();
}

void kx_GameManager::OnCreate() {
    kx_UtilityHelper::BlockCursorForUser = false;
    kx_NamePlateBase::BlockDraw = false;
    // Must be cleared before SpawnPlayer below: AfterSpawnSetup restarts the play clock only while
    // Joined is false, and the static may still be true from an earlier level.
    Joined = false;
    SuicideCount = 0;
    // Stands as the start time when SpawnPlayer below refuses, as it does while a spawn is
    // awaited.
    StartPlayTime = static_cast<float>(fps::Time::Now());
    LocalActor.isRealPlayer = true;
    // The game keeps no player name.
    LocalActor.Name = "NickName";
    kx_PlayerReferences::SetLocalPlayer(LocalPlayerReferences.Get());
    kx_Input::Initialize();
    SpawnPlayer(Team::None);
}

void kx_GameManager::OnStart() {
    // The spawn is announced before the match start, so match-start listeners can count on it
    // having been raised.
    kx_EventHandler::DispatchPlayerLocalSpawnEvent();
    kx_EventHandler::CallOnMatchStart();
    if (!GameModeLogic) fps::Log::Warning("No Game Mode has been assigned yet!");
}

void kx_GameManager::OnDisabled() {
    if (kx_GameModeBase* mode = GameModeLogic.Get())
        kx_EventHandler::onMatchStart.Unsubscribe(mode->matchStartToken);
}

// Refuses both while a spawn is awaited and once the match has finished; a refusal leaves the team
// and the clock untouched.
bool kx_GameManager::SpawnPlayer(Team playerTeam) {
    if (IsLocalWaitingForSpawn) return false;
    // The player stands in the level and no player is made here, so the
    // current player object is kept: destroying it would leave the level
    // without a player.
    if (!GameFinish) {
        kx_Vanta::LocalPlayer::Team = playerTeam;
        AfterSpawnSetup();
        m_enterInGame = true;
        return true;
    }
    return false;
}

// Unlike SpawnPlayer, this checks neither the waiting flag nor GameFinish, and it leaves the
// stored team as it is.
void kx_GameManager::SpawnPlayerModel(Team playerTeam) {
    (void)playerTeam;
    AfterSpawnSetup();
    m_enterInGame = true;
}

void kx_GameManager::SetLocalPlayerToTeam(Team team) {
    kx_Vanta::LocalPlayer::Team = team;
    // Also keeps a later AfterSpawnSetup from restarting the play clock.
    Joined = true;
}

void kx_GameManager::AfterSpawnSetup() {
    kx_UtilityHelper::LockCursor(true);
    // Only the first spawn sets the clock; respawns keep it, so PlayedTime covers the whole stay
    // in the match.
    if (!Joined) StartPlayTime = static_cast<float>(fps::Time::Now());
    Joined = true;
}

void kx_GameManager::OnGameTimeFinish(bool gameOver) {
    // Set before the mode is told, so a SpawnPlayer call made from OnFinishTime is already
    // refused.
    GameFinish = true;
    if (kx_GameModeBase* mode = GameModeLogic.Get()) mode->OnFinishTime(gameOver);
}

void kx_GameManager::OnLocalPlayerKill() {
    if (kx_GameModeBase* mode = GameModeLogic.Get()) mode->OnLocalPlayerKill();
}

// Without a game mode nobody has won, so the answer is false.
bool kx_GameManager::isLocalPlayerWinner() {
    kx_GameModeBase* mode = GameModeLogic.Get();
    return mode ? mode->isLocalPlayerWinner() : false;
}

// The name is the identity here, not the view id. With A and B registered, another B overwrites
// slot 1 when forced and is dropped silently otherwise; the order of slots never changes, which
// keeps handles valid.
void kx_GameManager::RegisterVantaPlayer(const VantaPlayer& newPlayer, bool force) {
    for (VantaPlayer& actor : OthersActorsInScene) {
        if (actor.Name != newPlayer.Name) continue;
        if (force) actor = newPlayer;
        return;
    }
    OthersActorsInScene.push_back(newPlayer);
}

VantaActorHandle kx_GameManager::GetVantaActor(std::int32_t viewID) const {
    // The local actor comes first and view ids default to 0, so while its id is unset a lookup of
    // 0 gives the local actor, even if a registered actor also has 0.
    if (LocalActor.ActorViewID() == viewID) return {VantaActorHandle::kLocal};
    for (std::size_t i = 0; i < OthersActorsInScene.size(); ++i)
        if (OthersActorsInScene[i].ActorViewID() == viewID) return {static_cast<std::int32_t>(i)};
    return {};
}

// Searches the registry only: the local actor's name gives an empty handle unless a registered
// actor shares it.
VantaActorHandle kx_GameManager::GetVantaPlayer(std::string_view nickName) const {
    for (std::size_t i = 0; i < OthersActorsInScene.size(); ++i)
        if (OthersActorsInScene[i].Name == nickName) return {static_cast<std::int32_t>(i)};
    return {};
}

const VantaPlayer* kx_GameManager::Resolve(VantaActorHandle handle) const {
    if (handle.IsLocal()) return &LocalActor;
    // The empty handle's slot is -2, so the negative test catches it, and it has to come before
    // the cast, which would turn a negative slot into a huge index.
    if (handle.slot < 0 || static_cast<std::size_t>(handle.slot) >= OthersActorsInScene.size())
        return nullptr;
    return &OthersActorsInScene[static_cast<std::size_t>(handle.slot)];
}

VantaPlayer* kx_GameManager::Resolve(VantaActorHandle handle) {
    // as_const picks the const overload; without it this method would call itself forever. Casting
    // the const away is sound because this object is not const here.
    return const_cast<VantaPlayer*>(std::as_const(*this).Resolve(handle));
}

std::vector<VantaPlayer> kx_GameManager::GetVantaPlayerInTeam(Team team,
                                                              bool registeredActorsOnly) const {
    // The result holds copies, so changing them does not change the registry.
    std::vector<VantaPlayer> out;
    if (!registeredActorsOnly) return out;
    for (const VantaPlayer& actor : OthersActorsInScene)
        if (actor.Team == team) out.push_back(actor);
    return out;
}

float kx_GameManager::PlayedTime() const {
    return static_cast<float>(fps::Time::Now()) - StartPlayTime;
}
