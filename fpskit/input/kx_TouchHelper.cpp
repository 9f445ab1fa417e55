/*
 * Turns presses on the on-screen controls into events and picks the finger that steers the look.
 * Button handlers update their flag, if they have one, before raising the static lists, so
 * listeners already see the new state. Hub subscriptions taken in OnCreate show or hide the canvas
 * with spawn, round end and pause, and OnDestroyed drops them. GetUsableTouch works apart from
 * this: it filters the live touches by ActiveIgnoreTouches and remembers its choice in the static
 * m_Touch between calls.
 */
#include "fpskit/input/kx_TouchHelper.h"

#include <algorithm>

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/input/kx_MobileButtonLayers.h"

// The strings are separate from the C++ names: renaming a method does not change the name it is
// registered under.
void kx_TouchHelper::Reflect(fps::TypeBuilder<kx_TouchHelper>& b) {
    b.Field("PushToTalkButton", &kx_TouchHelper::PushToTalkButton);
    b.Operation("OnFireClicked", &kx_TouchHelper::OnFireClicked);
    b.Operation("OnReloadClicked", &kx_TouchHelper::OnReloadClicked);
    b.Operation("OnCrouchClicked", &kx_TouchHelper::OnCrouchClicked);
    b.Operation("OnJumpClicked", &kx_TouchHelper::OnJumpClicked);
    b.Operation("OnKitClicked", &kx_TouchHelper::OnKitClicked);
    b.Operation("OnPauseClick", &kx_TouchHelper::OnPauseClick);
    b.Operation("OnChat", &kx_TouchHelper::OnChat);
    b.Operation("EnableMicro", &kx_TouchHelper::EnableMicro);
    b.Operation("SetAim", &kx_TouchHelper::SetAim);
    b.Operation("OnPushToTalkChange", &kx_TouchHelper::OnPushToTalkChange);
    b.Operation("OnFirePressed", &kx_TouchHelper::OnFirePressed);
    b.Operation("OnFireReleased", &kx_TouchHelper::OnFireReleased);
}

kx_TouchHelper* kx_TouchHelper::Instance() {
    return fps::SceneInstance<kx_TouchHelper>::Get();
}

void kx_TouchHelper::OnCreate() {
    kx_Behaviour::OnCreate();
    ActiveIgnoreTouches.clear();
    // Room for ten ids up front, so adding that many does not reallocate.
    ActiveIgnoreTouches.reserve(10);
    // The parent's canvas wins; the helper's own object is asked only when the parent is missing
    // or has none.
    if (fps::Transform* parent = GetTransform().Parent())
        m_Canvas.Reset(parent->Owner().GetComponent<fps::Canvas>());
    if (!m_Canvas) m_Canvas.Reset(Owner().GetComponent<fps::Canvas>());
    // The callbacks capture this, so they must be removed before the helper goes away; the tokens
    // are kept for that.
    spawnToken_ = kx_EventHandler::onLocalPlayerSpawn.Subscribe([this] {
        if (m_Canvas) m_Canvas->SetEnabled(true);
        isAim = false;
        if (kx_MobileButtonLayers* layers = kx_MobileButtonLayers::Instance())
            layers->SetActiveButtonGroup(0);
    });
    roundEndToken_ = kx_EventHandler::onRoundEnd.Subscribe([this] {
        if (m_Canvas) m_Canvas->SetEnabled(false);
    });
    // Raised for both pausing and resuming. The vehicle input is zeroed either way, so a direction
    // held before the pause does not carry on after it.
    pauseToken_ = kx_EventHandler::onGamePause.Subscribe([this](bool paused) {
        if (m_Canvas) m_Canvas->SetEnabled(!paused);
        VehicleInput = {};
    });
    deathToken_ = kx_EventHandler::onLocalPlayerDeath.Subscribe([this] { VehicleInput = {}; });
}

void kx_TouchHelper::Unsubscribe() {
    kx_EventHandler::onLocalPlayerSpawn.Unsubscribe(spawnToken_);
    kx_EventHandler::onRoundEnd.Unsubscribe(roundEndToken_);
    kx_EventHandler::onGamePause.Unsubscribe(pauseToken_);
    kx_EventHandler::onLocalPlayerDeath.Unsubscribe(deathToken_);
    // Back to the value the tokens start with, so no stale token is kept.
    spawnToken_ = roundEndToken_ = pauseToken_ = deathToken_ = 0;
}

void kx_TouchHelper::OnDestroyed() {
    Unsubscribe();
    kx_Behaviour::OnDestroyed();
}

// The action's own list is raised first, then the shared one. A reload press, for example, reaches
// OnReload and then onMobileButton with Reload.
void kx_TouchHelper::Raise(fps::CallbackList<>& list, FPSMobileButton button) {
    if (!list.Empty()) list.Raise();
    if (!onMobileButton.Empty()) onMobileButton.Raise(button);
}

void kx_TouchHelper::OnFireClicked() {
    Raise(OnFireClick, FPSMobileButton::Fire);
}
void kx_TouchHelper::OnReloadClicked() {
    Raise(OnReload, FPSMobileButton::Reload);
}
void kx_TouchHelper::OnCrouchClicked() {
    Raise(OnCrouch, FPSMobileButton::Crouch);
}
void kx_TouchHelper::OnJumpClicked() {
    Raise(OnJump, FPSMobileButton::Jump);
}
void kx_TouchHelper::OnKitClicked() {
    Raise(OnKit, FPSMobileButton::Kit);
}
void kx_TouchHelper::OnPauseClick() {
    Raise(OnPause, FPSMobileButton::Pause);
}
void kx_TouchHelper::OnChat() {
    if (!onMobileButton.Empty()) onMobileButton.Raise(FPSMobileButton::Chat);
}
// Voice is raised for switching on and off alike; only OnTransmit carries which of the two it was.
void kx_TouchHelper::EnableMicro(bool yes) {
    if (!OnTransmit.Empty()) OnTransmit.Raise(yes);
    if (!onMobileButton.Empty()) onMobileButton.Raise(FPSMobileButton::Voice);
}
// A toggle: each call flips the aim. The Aim event carries no state, so a listener has to read
// isAim.
void kx_TouchHelper::SetAim() {
    isAim = !isAim;
    if (!onMobileButton.Empty()) onMobileButton.Raise(FPSMobileButton::Aim);
}
void kx_TouchHelper::OnPushToTalkChange(bool active) {
    if (PushToTalkButton) PushToTalkButton->SetActive(active);
}
void kx_TouchHelper::OnFirePressed() {
    FireDown = true;
    if (!onMobileButton.Empty()) onMobileButton.Raise(FPSMobileButton::FireHold);
}
void kx_TouchHelper::OnFireReleased() {
    FireDown = false;
    if (!onMobileButton.Empty()) onMobileButton.Raise(FPSMobileButton::FireReleased);
}

int kx_TouchHelper::GetUsableTouch() {
    fps::Input* input = fps::Input::Current();
    if (!input || input->TouchCount() == 0) {
        // With no touch at all, no ignored finger can still be down, so the whole list is dropped.
        ActiveIgnoreTouches.clear();
        m_Touch = -1;
        return -1;
    }
    const auto& touches = input->Touches();
    std::erase_if(ActiveIgnoreTouches, [&](int id) { return !input->FindTouch(id); });
    auto ignored = [&](int id) {
        return std::find(ActiveIgnoreTouches.begin(), ActiveIgnoreTouches.end(), id) !=
               ActiveIgnoreTouches.end();
    };
    // Finger ids are taken to be 0 or more, as -1 stands for no finger.
    int first = -1;
    bool currentLeft = false;
    for (const fps::Touch& t : touches) {
        if (ignored(t.fingerId)) continue;
        if (first < 0) first = t.fingerId;
        if (t.fingerId == m_Touch) currentLeft = true;
    }
    if (first < 0) {
        m_Touch = -1;
        return -1;
    }
    // The current finger is kept while it stays down and free, so a second finger does not take
    // over the look. With touches 3 and 5 and m_Touch 5, the answer stays 5; once 5 lifts or is
    // ignored, it becomes 3.
    if (!currentLeft) m_Touch = first;
    return m_Touch;
}
