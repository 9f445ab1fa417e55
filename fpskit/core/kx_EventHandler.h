#pragma once

#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class SceneObject;
}

struct VantaPlayer;
class ShakerPresent;
class kx_Coin;
struct kx_KillInfo;
struct kx_PlayerChangeData;
struct kx_HitData;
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

// The kit's static event hub: kit components tell each other about the local
// player without holding references to each other. Components subscribe when
// enabled and unsubscribe when disabled. A raise calls the subscribers in
// subscription order, exactly those present when it began: one added during a
// raise waits for the next raise, one removed during a raise is still called
// by it. Main thread only.
class kx_EventHandler {
public:
    static inline ItemsPickUpEvent onPickUpHealth;
    static inline EventAirDrop onAirKit;
    // Subscribers answer whether they took the ammunition.
    static inline AmmoPickUpEvent onAmmoPickUp;
    static inline LocalKillEvent onLocalKill;
    static inline fps::CallbackList<> onRoundEnd;
    static inline fps::CallbackList<float> onPlayerLand;
    static inline fps::CallbackList<> onLocalPlayerDeath;
    static inline fps::CallbackList<const VantaPlayer&> onRemotePlayerDeath;
    static inline fps::CallbackList<> onLocalPlayerSpawn;
    static inline LocalPlayerShakeEvent onLocalPlayerShake;
    // Chromatic aberration, anti-aliasing, bloom, ambient occlusion, motion blur.
    static inline EffectChange onEffectChange;
    static inline PickUpWeapon onPickUpGun;
    static inline EventChangeWeapon onChangeWeapon;
    static inline fps::CallbackList<const kx_PlayerChangeData&> onRemoteActorChange;
    static inline fps::CallbackList<> onMatchStart;
    static inline fps::CallbackList<bool> onLocalAimChanged;
    static inline fps::CallbackList<> onGameSettingsChange;
    static inline fps::CallbackList<bool> onGamePause;
    static inline fps::CallbackList<const std::string&> onBotDeath;
    // Nothing raises it; kept for the kit's bot flow.
    static inline fps::CallbackList<> onBotsInitializated;
    static inline fps::CallbackList<> onPlayerClassChanged;
    static inline fps::CallbackList<int> onLocalPlayerFire;
    static inline fps::CallbackList<const kx_HitData&> onLocalPlayerHitEnemy;
    static inline fps::CallbackList<MatchState> onMatchStateChanged;
    // A bit mask of UI layers.
    static inline fps::CallbackList<int> onUIMaskChanged;
    // Raised by constructing a kx_LocalNotification.
    static inline fps::CallbackList<const kx_LocalNotification&> onLocalNotification;
    // From, to.
    static inline fps::CallbackList<PlayerState, PlayerState> onLocalPlayerStateChanged;
    static inline fps::CallbackList<int> onLocalPlayerAmmoUpdate;
    static inline fps::CallbackList<int> onlocalPlayerReceiveDamage;
    static inline fps::CallbackList<kx_Coin*> onCoinUpdate;
    static inline fps::CallbackList<> onRoomPropertiesReset;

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

    // Drops every subscriber of every list: a fresh run, or a test's clean slate.
    static void ClearAll();
};

// A local notification: making one raises onLocalNotification with its text.
struct kx_LocalNotification {
    std::string Message;
    explicit kx_LocalNotification(std::string message);
};
