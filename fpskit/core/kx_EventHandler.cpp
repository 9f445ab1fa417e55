/*
 * Empties the event hub's static callback lists and raises a notification whenever one is
 * constructed.
 */
#include "fpskit/core/kx_EventHandler.h"

// Each list is cleared by name, so a list added to the hub needs its own line here or its
// subscribers survive the reset.
void kx_EventHandler::ClearAll() {
    onPickUpHealth.Clear();
    onAirKit.Clear();
    onAmmoPickUp.Clear();
    onLocalKill.Clear();
    onRoundEnd.Clear();
    onPlayerLand.Clear();
    onLocalPlayerDeath.Clear();
    onRemotePlayerDeath.Clear();
    onLocalPlayerSpawn.Clear();
    onLocalPlayerShake.Clear();
    onEffectChange.Clear();
    onPickUpGun.Clear();
    onChangeWeapon.Clear();
    onRemoteActorChange.Clear();
    onMatchStart.Clear();
    onLocalAimChanged.Clear();
    onGameSettingsChange.Clear();
    onGamePause.Clear();
    onBotDeath.Clear();
    onBotsInitializated.Clear();
    onPlayerClassChanged.Clear();
    onLocalPlayerFire.Clear();
    onLocalPlayerHitEnemy.Clear();
    onMatchStateChanged.Clear();
    onUIMaskChanged.Clear();
    onLocalNotification.Clear();
    onLocalPlayerStateChanged.Clear();
    onLocalPlayerAmmoUpdate.Clear();
    onlocalPlayerReceiveDamage.Clear();
    onCoinUpdate.Clear();
    onRoomPropertiesReset.Clear();
}

// The text is moved in before the raise, so subscribers see it complete. They run before the
// constructor returns, and a subscriber that needs the text later should copy it, as the
// notification may be a temporary.
kx_LocalNotification::kx_LocalNotification(std::string message) : Message(std::move(message)) {
    kx_EventHandler::onLocalNotification.Raise(*this);
}
