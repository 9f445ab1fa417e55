#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "fpskit/core/kx_Enums.h"
#include "fpskit/core/kx_GameDataSettings.h"
#include "fpskit/core/kx_GunInfo.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"

// The kit's game-wide settings: the weapon catalogue, the default runtime
// settings, mouse-look settings and gameplay switches. One asset, among the
// built-in resources at "GameData", read-only while playing: run-time changes
// of the settings go to the RuntimeSettings copy.
class kx_GameData : public fps::Asset {
    FPS_TYPE(kx_GameData, fps::Asset)

public:
    static constexpr const char* kResourcePath = "GameData";

    ~kx_GameData() override;

    // Weapon IDs are indexes into this list.
    std::vector<kx_GunInfo> AllWeapons;
    kx_RuntimeSettingsProfile defaultSettings;
    kx_MouseLookSettings mouseLookSettings;
    kx_TagsAndLayersSettings tagsAndLayersSettings;
    kx_WeaponSlotRuler weaponSlotRuler;
    bool AutoWeaponFire = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    // Seconds.
    int SpawnProtectedTime = 5;
    bool doSpawnHandMeshEffect = true;

    // Kept as data of the asset; no code of this game reads them.
    bool offlineMode = true;
    bool verifySingleSession = false;
    bool UseLobbyChat = false;
    bool UseVoiceChat = false;
    bool BulletTracer = false;
    bool DropGunOnDeath = false;
    bool SelfGrenadeDamage = true;
    bool CanFireWhileRunning = true;
    bool HealthRegeneration = false;
    bool ShowTeamMateHealthBar = false;
    bool CanChangeTeam = false;
    bool ShowBlood = true;
    bool DetectAFK = false;
    bool MasterCanKickPlayers = false;
    bool ArriveKitsCauseDamage = false;
    bool CalculateNetworkFootSteps = false;
    bool ShowNetworkStats = false;
    bool RememberPlayerName = false;
    bool ShowWeaponLoadout = true;
    bool useCountDownOnStart = false;
    bool showCrosshair = true;
    bool showDamageIndicator = true;
    bool playerCameraWiggle = true;
    bool showDeathIcons = false;
    bool allowFallDamage = true;
    bool realisticBullets = true;
    bool bulletDecals = true;
    bool showProjectilesTrails = true;
    int killFeedWeaponShowMode = 0;
    int lobbyJoinMethod = 0;
    int killCameraType = 0;
    bool switchToPickupWeapon = true;
    int onLeaveSpectatorMode = 0;
    std::string GameVersion = "1.0";
    std::string guestNameFormat = "Guest {0}";
    std::string botsNameFormat = "BOT {0}";
    int CountDownTime = 5;
    float PlayerRespawnTime = 5;
    int MaxFriendsAdded = 25;
    int BulletHitDetectionStep = 1;
    int afterMatchCountdown = 10;
    float AFKTimeLimit = 60;
    int MaxChangeTeamTimes = 3;
    int maxSuicideAttempts = 3;
    std::string MainMenuScene = "MainMenu";
    std::string OnDisconnectScene = "MainMenu";
    fps::Color highLightColor{1, 1, 1, 1};
    std::string Team1Name = "Team1";
    fps::Color Team1Color{1, 0, 0, 1};
    std::string Team2Name = "Team2";
    fps::Color Team2Color{0, 0, 1, 1};
    kx_ScoreReward ScoreReward;
    std::vector<kx_VirtualCoin> VirtualCoins;
    std::vector<kx_VirtualCoin> gameCoins;
    std::vector<kx_SceneInfo> AllScenes;
    std::vector<kx_GameModeInfo> gameModes;
    // The template of the kit's loading screen.
    fps::Ref<fps::SceneObject> sceneLoader;
    Team GameTeam = Team::None;

    // The loaded asset. The first access loads it synchronously from the
    // built-in resources (logging that once per run); none while
    // AsyncLoadData runs, or when the resource is missing or broken.
    static kx_GameData* Instance();
    // A routine that loads the asset without the synchronous-load line;
    // start it from a component. Nothing in the game starts it yet.
    static fps::Routine AsyncLoadData();
    // Drops the runtime-settings copy and clears isDataCached.
    static void ResetInstance();
    // The instance's tags-and-layers settings (cached); null without an instance.
    static const kx_TagsAndLayersSettings* TagsAndLayerSettings();

    // The entry at `ID`; entry 0 when `ID` is negative or past the end. An
    // empty catalogue answers a shared empty entry, with an error logged once.
    const kx_GunInfo& GetWeapon(int ID) const;
    // Index of the first entry named `gunName`, or -1.
    int GetWeaponID(std::string_view gunName) const;
    // The working copy of defaultSettings, made on first access.
    kx_RuntimeSettingsProfile& RuntimeSettings();

    static inline bool isDataCached = false;
    static inline bool isCaching = false;

private:
    static kx_GameData* LoadFromResources();
    // Run once the data is cached: drops what the kit derived from an earlier asset.
    static void OnDataCached();

    std::unique_ptr<kx_RuntimeSettingsProfile> m_settingProfile;
    mutable bool m_reportedEmptyCatalogue = false;

    static inline const kx_TagsAndLayersSettings* m_tagsAndLayerSettings = nullptr;
    static inline fps::Ref<kx_GameData> m_tagsAndLayerSettingsOwner;
};
