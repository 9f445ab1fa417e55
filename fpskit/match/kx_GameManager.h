#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "fpskit/core/kx_Enums.h"
#include "fpskit/match/VantaPlayer.h"

namespace fps {
class SceneObject;
}

class kx_GameModeBase;

// Names one actor of the match manager: the local actor or a slot of its
// registry. Unlike a pointer, it survives registrations.
struct VantaActorHandle {
    static constexpr std::int32_t kNone = -2;
    static constexpr std::int32_t kLocal = -1;
    std::int32_t slot = kNone;

    explicit operator bool() const { return slot != kNone; }
    bool IsLocal() const { return slot == kLocal; }
    friend bool operator==(VantaActorHandle, VantaActorHandle) = default;
};
class kx_PlayerReferences;

// The kit's match manager, one per level. In this single-player game it keeps
// the local bookkeeping: the local actor, a registry of other actors, when
// play started; before the level's first frame it announces the local spawn
// and the match start on the kit event hub.
class kx_GameManager : public fps::Component {
    FPS_TYPE(kx_GameManager, fps::Component)

public:
    // The scene's manager, found on first use and cached; none without one.
    static kx_GameManager* Instance();

    MatchState GameMatchState = MatchState::Starting;
    // A hook of the multiplayer flow; nothing raises it.
    fps::EventList onAllPlayersRequiredIn;
    // Non-local actors. Entries are only ever appended or replaced in place,
    // so a handle's slot keeps naming the same actor.
    std::vector<VantaPlayer> OthersActorsInScene;
    VantaPlayer LocalActor;
    bool IsLocalWaitingForSpawn = false;
    std::int32_t Headshots = 0;
    // No game mode exists in this game; calls to it are skipped while empty.
    fps::Ref<kx_GameModeBase> GameModeLogic;
    bool GameFinish = false;
    bool IsLocalPlaying = false;
    // The local player's object, standing in the level.
    fps::Ref<fps::SceneObject> LocalPlayer;
    fps::Ref<kx_PlayerReferences> LocalPlayerReferences;
    std::string LastInstancedPlayerTemplateName;
    std::int32_t WaitingPlayersAmount = 1;
    // Game time, seconds.
    float StartPlayTime = 0;
    bool registered = false;

    static inline std::int32_t LocalPlayerViewID = -1;
    static inline std::int32_t SuicideCount = 0;
    static inline bool Joined = false;

    bool FirstSpawnDone() const { return m_enterInGame; }

    // Records the spawn of the player standing in the level; false while a
    // spawn is awaited.
    bool SpawnPlayer(Team playerTeam);
    void SpawnPlayerModel(Team playerTeam);
    void SetLocalPlayerToTeam(Team team);
    void AfterSpawnSetup();
    void OnGameTimeFinish(bool gameOver);
    void OnLocalPlayerKill();
    bool isLocalPlayerWinner();

    // Adds an actor, or with `force` replaces the first one of the same name.
    void RegisterVantaPlayer(const VantaPlayer& newPlayer, bool force);
    // The local actor when `viewID` is its id, else the first registered
    // actor with it; an empty handle when none.
    VantaActorHandle GetVantaActor(std::int32_t viewID) const;
    VantaActorHandle GetVantaPlayer(std::string_view nickName) const;
    // The actor a handle names, or null for an empty handle or a slot the
    // registry no longer has. The pointer is for immediate use: a later
    // registration may move the registry.
    VantaPlayer* Resolve(VantaActorHandle handle);
    const VantaPlayer* Resolve(VantaActorHandle handle) const;
    // Registered actors of `team`, in registry order; empty unless
    // `registeredActorsOnly`.
    std::vector<VantaPlayer> GetVantaPlayerInTeam(Team team, bool registeredActorsOnly) const;
    // Seconds of game time since play started.
    float PlayedTime() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisabled() override;

private:
    bool m_enterInGame = false;
};
