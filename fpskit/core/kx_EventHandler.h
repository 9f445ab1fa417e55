#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Enums.h"
#include "fpskit/core/kx_HitData.h"

namespace fps {
class SceneObject;
}

struct VantaPlayer;
class ShakerPresent;
class kx_Coin;
struct kx_KillInfo;
struct kx_PlayerChangeData;
struct kx_LocalNotification;

// Weapon pick-up record carried by onPickUpGun.
struct GunPickUpData {
    int ID = 0;
    fps::Ref<fps::SceneObject> ItemObject;
    float Value1 = 0;
    int Clips = 0;
    int Bullets = 0;
};

// A callback list whose subscribers answer; a raise returns the answer of the
// last subscriber called, or false when none was called. Same snapshot rules
// as fps::CallbackList, on which it is built.
template <class... Args>
class kx_ResultCallbackList {
public:
    using Fn = std::function<bool(Args...)>;

    fps::CallbackToken Subscribe(Fn fn) {
        return list_.Subscribe(
            [fn = std::move(fn)](Args... args, bool* result) { *result = fn(args...); });
    }
    void Unsubscribe(fps::CallbackToken token) { list_.Unsubscribe(token); }
    void Clear() { list_.Clear(); }
    std::size_t Count() const { return list_.Count(); }
    bool Empty() const { return list_.Empty(); }

    bool Raise(Args... args) {
        bool result = false;
        list_.Raise(args..., &result);
        return result;
    }

private:
    fps::CallbackList<Args..., bool*> list_;
};

using ItemsPickUpEvent = fps::CallbackList<int>;
using EventAirDrop = fps::CallbackList<fps::Vector3, int>;
using AmmoPickUpEvent = kx_ResultCallbackList<int, int, int>;
using LocalKillEvent = fps::CallbackList<const kx_KillInfo&>;
using LocalPlayerShakeEvent = fps::CallbackList<ShakerPresent*, const std::string&, float>;
using EffectChange = fps::CallbackList<bool, bool, bool, bool, bool>;
using PickUpWeapon = fps::CallbackList<const GunPickUpData&>;
using EventChangeWeapon = fps::CallbackList<int>;

// The lists of the kit's event hub for one world (see kx_EventHandler).
struct kx_EventLists {
    ItemsPickUpEvent onPickUpHealth;
    EventAirDrop onAirKit;
    // Subscribers answer whether they took the ammunition.
    AmmoPickUpEvent onAmmoPickUp;
    LocalKillEvent onLocalKill;
    fps::CallbackList<> onRoundEnd;
    fps::CallbackList<float> onPlayerLand;
    fps::CallbackList<> onLocalPlayerDeath;
    fps::CallbackList<const VantaPlayer&> onRemotePlayerDeath;
    fps::CallbackList<> onLocalPlayerSpawn;
    LocalPlayerShakeEvent onLocalPlayerShake;
    // Chromatic aberration, anti-aliasing, bloom, ambient occlusion, motion blur.
    EffectChange onEffectChange;
    PickUpWeapon onPickUpGun;
    EventChangeWeapon onChangeWeapon;
    fps::CallbackList<const kx_PlayerChangeData&> onRemoteActorChange;
    fps::CallbackList<> onMatchStart;
    fps::CallbackList<bool> onLocalAimChanged;
    fps::CallbackList<> onGameSettingsChange;
    fps::CallbackList<bool> onGamePause;
    fps::CallbackList<const std::string&> onBotDeath;
    // Nothing raises it; kept for the kit's bot flow.
    fps::CallbackList<> onBotsInitializated;
    fps::CallbackList<> onPlayerClassChanged;
    fps::CallbackList<int> onLocalPlayerFire;
    fps::CallbackList<const kx_HitData&> onLocalPlayerHitEnemy;
    fps::CallbackList<MatchState> onMatchStateChanged;
    // A bit mask of UI layers.
    fps::CallbackList<int> onUIMaskChanged;
    // Raised by constructing a kx_LocalNotification.
    fps::CallbackList<const kx_LocalNotification&> onLocalNotification;
    // From, to.
    fps::CallbackList<PlayerState, PlayerState> onLocalPlayerStateChanged;
    fps::CallbackList<int> onLocalPlayerAmmoUpdate;
    fps::CallbackList<int> onlocalPlayerReceiveDamage;
    fps::CallbackList<kx_Coin*> onCoinUpdate;
    fps::CallbackList<> onRoomPropertiesReset;

    // The running world's lists; null without a running world, or while it
    // has made none.
    static kx_EventLists* OfCurrentWorld();
    // The running world's lists, made on first use; null without a world.
    static kx_EventLists* MakeForCurrentWorld();
};

// One list of the hub as the static API names it: every call acts on that
// list of the running world (fps::World::Current()). Without a running world
// there are no subscribers: a raise calls nobody, and a subscription is
// refused with an error in the log (its token 0 unsubscribes nothing).
template <auto List>
class kx_WorldEvent {
public:
    using ListType = std::remove_reference_t<decltype(std::declval<kx_EventLists&>().*List)>;

    fps::CallbackToken Subscribe(typename ListType::Fn fn) const {
        kx_EventLists* lists = kx_EventLists::MakeForCurrentWorld();
        return lists ? (lists->*List).Subscribe(std::move(fn)) : 0;
    }
    void Unsubscribe(fps::CallbackToken token) const {
        if (kx_EventLists* lists = kx_EventLists::OfCurrentWorld())
            (lists->*List).Unsubscribe(token);
    }
    void Clear() const {
        if (kx_EventLists* lists = kx_EventLists::OfCurrentWorld()) (lists->*List).Clear();
    }
    std::size_t Count() const {
        kx_EventLists* lists = kx_EventLists::OfCurrentWorld();
        return lists ? (lists->*List).Count() : 0;
    }
    bool Empty() const { return Count() == 0; }

    // Answers what the list's raise answers; nothing (false) without lists.
    template <class... A>
    auto Raise(A&&... args) const {
        using Result = decltype((std::declval<ListType&>()).Raise(std::forward<A>(args)...));
        kx_EventLists* lists = kx_EventLists::OfCurrentWorld();
        if (!lists) return Result();
        return (lists->*List).Raise(std::forward<A>(args)...);
    }
};

// The kit's static event hub: kit components tell each other about the local
// player without holding references to each other. Components subscribe when
// enabled and unsubscribe when disabled. A raise calls the subscribers in
// subscription order, exactly those present when it began: one added during a
// raise waits for the next raise, one removed during a raise is still called
// by it. The lists belong to the running world: they live as long as it does,
// across its scene loads, and a new world starts with every list empty. Main
// thread only.
class kx_EventHandler {
public:
    static constexpr kx_WorldEvent<&kx_EventLists::onPickUpHealth> onPickUpHealth{};
    static constexpr kx_WorldEvent<&kx_EventLists::onAirKit> onAirKit{};
    // Subscribers answer whether they took the ammunition.
    static constexpr kx_WorldEvent<&kx_EventLists::onAmmoPickUp> onAmmoPickUp{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalKill> onLocalKill{};
    static constexpr kx_WorldEvent<&kx_EventLists::onRoundEnd> onRoundEnd{};
    static constexpr kx_WorldEvent<&kx_EventLists::onPlayerLand> onPlayerLand{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerDeath> onLocalPlayerDeath{};
    static constexpr kx_WorldEvent<&kx_EventLists::onRemotePlayerDeath> onRemotePlayerDeath{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerSpawn> onLocalPlayerSpawn{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerShake> onLocalPlayerShake{};
    // Chromatic aberration, anti-aliasing, bloom, ambient occlusion, motion blur.
    static constexpr kx_WorldEvent<&kx_EventLists::onEffectChange> onEffectChange{};
    static constexpr kx_WorldEvent<&kx_EventLists::onPickUpGun> onPickUpGun{};
    static constexpr kx_WorldEvent<&kx_EventLists::onChangeWeapon> onChangeWeapon{};
    static constexpr kx_WorldEvent<&kx_EventLists::onRemoteActorChange> onRemoteActorChange{};
    static constexpr kx_WorldEvent<&kx_EventLists::onMatchStart> onMatchStart{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalAimChanged> onLocalAimChanged{};
    static constexpr kx_WorldEvent<&kx_EventLists::onGameSettingsChange> onGameSettingsChange{};
    static constexpr kx_WorldEvent<&kx_EventLists::onGamePause> onGamePause{};
    static constexpr kx_WorldEvent<&kx_EventLists::onBotDeath> onBotDeath{};
    // Nothing raises it; kept for the kit's bot flow.
    static constexpr kx_WorldEvent<&kx_EventLists::onBotsInitializated> onBotsInitializated{};
    static constexpr kx_WorldEvent<&kx_EventLists::onPlayerClassChanged> onPlayerClassChanged{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerFire> onLocalPlayerFire{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerHitEnemy> onLocalPlayerHitEnemy{};
    static constexpr kx_WorldEvent<&kx_EventLists::onMatchStateChanged> onMatchStateChanged{};
    // A bit mask of UI layers.
    static constexpr kx_WorldEvent<&kx_EventLists::onUIMaskChanged> onUIMaskChanged{};
    // Raised by constructing a kx_LocalNotification.
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalNotification> onLocalNotification{};
    // From, to.
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerStateChanged>
        onLocalPlayerStateChanged{};
    static constexpr kx_WorldEvent<&kx_EventLists::onLocalPlayerAmmoUpdate>
        onLocalPlayerAmmoUpdate{};
    static constexpr kx_WorldEvent<&kx_EventLists::onlocalPlayerReceiveDamage>
        onlocalPlayerReceiveDamage{};
    static constexpr kx_WorldEvent<&kx_EventLists::onCoinUpdate> onCoinUpdate{};
    static constexpr kx_WorldEvent<&kx_EventLists::onRoomPropertiesReset> onRoomPropertiesReset{};

    static void DispatchPickUpHealth(int amount) { onPickUpHealth.Raise(amount); }
    static void DispatchDropEvent(fps::Vector3 position, int type) {
        onAirKit.Raise(position, type);
    }
    // The last subscriber's answer; false when nobody listens.
    static bool OnAmmo(int bullets, int projectiles, int gunID) {
        return onAmmoPickUp.Raise(bullets, projectiles, gunID);
    }
    static void DispatchLocalKillEvent(const kx_KillInfo& kill) { onLocalKill.Raise(kill); }
    static void DispatchRoundEndEvent() { onRoundEnd.Raise(); }
    static void DispatchPlayerLandEvent(float impact) { onPlayerLand.Raise(impact); }
    static void DispatchPlayerLocalDeathEvent() { onLocalPlayerDeath.Raise(); }
    static void DispatchRemotePlayerDeath(const VantaPlayer& player) {
        onRemotePlayerDeath.Raise(player);
    }
    static void DispatchPlayerLocalSpawnEvent() { onLocalPlayerSpawn.Raise(); }
    static void DoPlayerCameraShake(ShakerPresent* preset, const std::string& key,
                                    float influence) {
        onLocalPlayerShake.Raise(preset, key, influence);
    }
    static void SetEffectChange(bool chromaticAberration, bool antiAliasing, bool bloom,
                                bool ambientOcclusion, bool motionBlur) {
        onEffectChange.Raise(chromaticAberration, antiAliasing, bloom, ambientOcclusion,
                             motionBlur);
    }
    static void PickUpGunEvent(const GunPickUpData& data) { onPickUpGun.Raise(data); }
    static void ChangeWeaponEvent(int gunID) { onChangeWeapon.Raise(gunID); }
    static void DispatchRemoteActorChange(const kx_PlayerChangeData& change) {
        onRemoteActorChange.Raise(change);
    }
    static void CallOnMatchStart() { onMatchStart.Raise(); }
    static void DispatchLocalAimEvent(bool isAiming) { onLocalAimChanged.Raise(isAiming); }
    static void DispatchGameSettingsChange() { onGameSettingsChange.Raise(); }
    static void DispatchGamePauseEvent(bool paused) { onGamePause.Raise(paused); }
    static void EventBotDeath(const std::string& botName) { onBotDeath.Raise(botName); }
    static void DispatchPlayerClassChange() { onPlayerClassChanged.Raise(); }
    static void DispatchLocalPlayerFire(int gunID) { onLocalPlayerFire.Raise(gunID); }
    static void DispatchLocalPlayerHitEnemy(const kx_HitData& hit) {
        onLocalPlayerHitEnemy.Raise(hit);
    }
    static void DispatchMatchStateChange(MatchState state) { onMatchStateChanged.Raise(state); }
    static void DispatchUIMaskChange(int mask) { onUIMaskChanged.Raise(mask); }
    static void DispatchLocalPlayerStateChange(PlayerState from, PlayerState to) {
        onLocalPlayerStateChanged.Raise(from, to);
    }
    static void DispatchLocalPlayerAmmoUpdate(int count) { onLocalPlayerAmmoUpdate.Raise(count); }
    static void DispatchLocalPlayerReceiveDamage(int damage) {
        onlocalPlayerReceiveDamage.Raise(damage);
    }
    static void DispatchCoinUpdate(kx_Coin* coin) { onCoinUpdate.Raise(coin); }
    static void DispatchRoomPropertiesReset() { onRoomPropertiesReset.Raise(); }
};

// A local notification: making one raises onLocalNotification with its text.
struct kx_LocalNotification {
    std::string Message;
    explicit kx_LocalNotification(std::string message);
};
