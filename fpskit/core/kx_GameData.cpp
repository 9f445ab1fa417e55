/*
 * Binds the settings asset's members to field names and manages how the asset is found, loaded and
 * cached for the running world. Instance loads on demand, while AsyncLoadData does it a frame
 * later and holds Instance back through isCaching. Both store the result in the same per-world
 * cache, whereas isDataCached and isCaching are static and shared by the whole process. The weapon
 * lookups and the runtime-settings copy work on one asset's own data.
 */
#include "fpskit/core/kx_GameData.h"

#include "engine/core/Log.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/core/kx_DataResource.h"

namespace {
// The world's loaded asset, set by Instance and AsyncLoadData.
using Cache = fps::SceneInstance<kx_GameData>;
}  // namespace

// The runtime-settings copy, the empty-catalogue flag and the static caching state are not bound
// here, because they are working state and not asset data.
void kx_GameData::Reflect(fps::TypeBuilder<kx_GameData>& b) {
    b.Field("AllWeapons", &kx_GameData::AllWeapons);
    b.Field("defaultSettings", &kx_GameData::defaultSettings);
    b.Field("mouseLookSettings", &kx_GameData::mouseLookSettings);
    b.Field("tagsAndLayersSettings", &kx_GameData::tagsAndLayersSettings);
    b.Field("weaponSlotRuler", &kx_GameData::weaponSlotRuler);
    b.Field("AutoWeaponFire", &kx_GameData::AutoWeaponFire);
    b.Field("AmmoType", &kx_GameData::AmmoType);
    b.Field("SpawnProtectedTime", &kx_GameData::SpawnProtectedTime);
    b.Field("doSpawnHandMeshEffect", &kx_GameData::doSpawnHandMeshEffect);

    b.Field("offlineMode", &kx_GameData::offlineMode);
    b.Field("verifySingleSession", &kx_GameData::verifySingleSession);
    b.Field("UseLobbyChat", &kx_GameData::UseLobbyChat);
    b.Field("UseVoiceChat", &kx_GameData::UseVoiceChat);
    b.Field("BulletTracer", &kx_GameData::BulletTracer);
    b.Field("DropGunOnDeath", &kx_GameData::DropGunOnDeath);
    b.Field("SelfGrenadeDamage", &kx_GameData::SelfGrenadeDamage);
    b.Field("CanFireWhileRunning", &kx_GameData::CanFireWhileRunning);
    b.Field("HealthRegeneration", &kx_GameData::HealthRegeneration);
    b.Field("ShowTeamMateHealthBar", &kx_GameData::ShowTeamMateHealthBar);
    b.Field("CanChangeTeam", &kx_GameData::CanChangeTeam);
    b.Field("ShowBlood", &kx_GameData::ShowBlood);
    b.Field("DetectAFK", &kx_GameData::DetectAFK);
    b.Field("MasterCanKickPlayers", &kx_GameData::MasterCanKickPlayers);
    b.Field("ArriveKitsCauseDamage", &kx_GameData::ArriveKitsCauseDamage);
    b.Field("CalculateNetworkFootSteps", &kx_GameData::CalculateNetworkFootSteps);
    b.Field("ShowNetworkStats", &kx_GameData::ShowNetworkStats);
    b.Field("RememberPlayerName", &kx_GameData::RememberPlayerName);
    b.Field("ShowWeaponLoadout", &kx_GameData::ShowWeaponLoadout);
    b.Field("useCountDownOnStart", &kx_GameData::useCountDownOnStart);
    b.Field("showCrosshair", &kx_GameData::showCrosshair);
    b.Field("showDamageIndicator", &kx_GameData::showDamageIndicator);
    b.Field("playerCameraWiggle", &kx_GameData::playerCameraWiggle);
    b.Field("showDeathIcons", &kx_GameData::showDeathIcons);
    b.Field("allowFallDamage", &kx_GameData::allowFallDamage);
    b.Field("realisticBullets", &kx_GameData::realisticBullets);
    b.Field("bulletDecals", &kx_GameData::bulletDecals);
    b.Field("showProjectilesTrails", &kx_GameData::showProjectilesTrails);
    b.Field("killFeedWeaponShowMode", &kx_GameData::killFeedWeaponShowMode);
    b.Field("lobbyJoinMethod", &kx_GameData::lobbyJoinMethod);
    b.Field("killCameraType", &kx_GameData::killCameraType);
    b.Field("switchToPickupWeapon", &kx_GameData::switchToPickupWeapon);
    b.Field("onLeaveSpectatorMode", &kx_GameData::onLeaveSpectatorMode);
    b.Field("GameVersion", &kx_GameData::GameVersion);
    b.Field("guestNameFormat", &kx_GameData::guestNameFormat);
    b.Field("botsNameFormat", &kx_GameData::botsNameFormat);
    b.Field("CountDownTime", &kx_GameData::CountDownTime);
    b.Field("PlayerRespawnTime", &kx_GameData::PlayerRespawnTime);
    b.Field("MaxFriendsAdded", &kx_GameData::MaxFriendsAdded);
    b.Field("BulletHitDetectionStep", &kx_GameData::BulletHitDetectionStep);
    b.Field("afterMatchCountdown", &kx_GameData::afterMatchCountdown);
    b.Field("AFKTimeLimit", &kx_GameData::AFKTimeLimit);
    b.Field("MaxChangeTeamTimes", &kx_GameData::MaxChangeTeamTimes);
    b.Field("maxSuicideAttempts", &kx_GameData::maxSuicideAttempts);
    b.Field("MainMenuScene", &kx_GameData::MainMenuScene);
    b.Field("OnDisconnectScene", &kx_GameData::OnDisconnectScene);
    b.Field("highLightColor", &kx_GameData::highLightColor);
    b.Field("Team1Name", &kx_GameData::Team1Name);
    b.Field("Team1Color", &kx_GameData::Team1Color);
    b.Field("Team2Name", &kx_GameData::Team2Name);
    b.Field("Team2Color", &kx_GameData::Team2Color);
    b.Field("ScoreReward", &kx_GameData::ScoreReward);
    b.Field("VirtualCoins", &kx_GameData::VirtualCoins);
    b.Field("gameCoins", &kx_GameData::gameCoins);
    b.Field("AllScenes", &kx_GameData::AllScenes);
    b.Field("gameModes", &kx_GameData::gameModes);
    b.Field("sceneLoader", &kx_GameData::sceneLoader);
    b.Field("GameTeam", &kx_GameData::GameTeam);
}

// Destroying a kx_GameData that is not the cached one leaves the flag alone. Once the cached one
// goes, the next synchronous load logs its message again.
kx_GameData::~kx_GameData() {
    // The asset goes with its world; the next world caches its own.
    if (Cache::Holds(this)) isDataCached = false;
}

kx_GameData* kx_GameData::LoadFromResources() {
    return kx_LoadDataResource<kx_GameData>(kResourcePath);
}

// The cached settings pointer aims inside an asset, so pointer and owner are dropped together; the
// next TagsAndLayerSettings call then resolves both from the current instance.
void kx_GameData::OnDataCached() {
    m_tagsAndLayerSettings = nullptr;
    m_tagsAndLayerSettingsOwner.Reset();
}

kx_GameData* kx_GameData::Instance() {
    // An asset already cached is returned even during caching; without one, isCaching makes this
    // answer null instead of starting a second load.
    if (kx_GameData* data = Cache::Cached(); data || isCaching) return data;
    // Without a running world there are no resources to load from.
    if (!fps::World::CurrentOrNull()) return nullptr;
    // The flag goes up before the load, so if nothing ends up cached, later calls try again
    // without repeating the message.
    if (!isDataCached) {
        fps::Log::Info(
            "GameData was cached synchronous, that could cause bottleneck on load, try caching "
            "it asynchronous with AsyncLoadData()");
        isDataCached = true;
        OnDataCached();
    }
    Cache::Set(LoadFromResources());
    return Cache::Cached();
}

fps::Routine kx_GameData::AsyncLoadData() {
    if (!Cache::Cached()) {
        // Raised before the wait, so an Instance call made during that frame gets null and does
        // not load synchronously.
        isCaching = true;
        // Clears the flag even when the routine is stopped half-way; else
        // Instance would answer none for the rest of the run.
        struct CachingGuard {
            ~CachingGuard() { isCaching = false; }
        } guard;
        // The resource store reads synchronously: the request completes on
        // the next frame.
        co_await fps::WaitFrame{};
        Cache::Set(LoadFromResources());
        // Lowered before OnDataCached runs; the guard lowers it once more at the end of the block,
        // which changes nothing.
        isCaching = false;
        OnDataCached();
    }
    // Also reached when the asset was already cached, in which case the routine finishes without
    // waiting a frame.
    isDataCached = true;
}

// The asset itself stays cached; only its working settings are dropped, so the next
// RuntimeSettings call copies defaultSettings afresh. References obtained from RuntimeSettings
// earlier dangle after this.
void kx_GameData::ResetInstance() {
    if (kx_GameData* data = Cache::Cached()) data->m_settingProfile.reset();
    isDataCached = false;
}

const kx_TagsAndLayersSettings* kx_GameData::TagsAndLayerSettings() {
    // The raw pointer is reused only while the owner reference still tests true. A null result is
    // not remembered, so each call asks Instance again until there is one.
    if (!m_tagsAndLayerSettings || !m_tagsAndLayerSettingsOwner) {
        kx_GameData* data = Instance();
        m_tagsAndLayerSettingsOwner.Reset(data);
        m_tagsAndLayerSettings = data ? &data->tagsAndLayersSettings : nullptr;
    }
    return m_tagsAndLayerSettings;
}

// Returns a reference into AllWeapons, so it must not be kept across a change to that list's size.
const kx_GunInfo& kx_GameData::GetWeapon(int ID) const {
    if (AllWeapons.empty()) {
        static const kx_GunInfo none;
        // The flag belongs to the asset, so each asset reports its own empty catalogue once; it is
        // mutable because this lookup is const.
        if (!m_reportedEmptyCatalogue) {
            m_reportedEmptyCatalogue = true;
            fps::Log::Error("GameData: the weapon catalogue (AllWeapons) is empty; weapon " +
                            std::to_string(ID) + " has no entry");
        }
        return none;
    }
    // Entry 0 exists here because the empty case has returned above. With three weapons, IDs -1
    // and 3 both give entry 0, so callers cannot tell a bad ID from the result.
    if (ID < 0 || ID >= static_cast<int>(AllWeapons.size())) return AllWeapons[0];
    return AllWeapons[static_cast<std::size_t>(ID)];
}

// Compares names exactly, including case, and the lowest index wins among duplicates. Check for -1
// before calling GetWeapon, which would turn it into entry 0.
int kx_GameData::GetWeaponID(std::string_view gunName) const {
    for (std::size_t i = 0; i < AllWeapons.size(); ++i)
        if (AllWeapons[i].Name == gunName) return static_cast<int>(i);
    return -1;
}

// Changes made through the result stay in the copy and leave defaultSettings as loaded; later
// edits to defaultSettings do not reach an existing copy.
kx_RuntimeSettingsProfile& kx_GameData::RuntimeSettings() {
    if (!m_settingProfile)
        m_settingProfile = std::make_unique<kx_RuntimeSettingsProfile>(defaultSettings);
    return *m_settingProfile;
}
