#pragma once

#include <memory>

#include "enemyai/machine/Action.h"

namespace fps {
class AudioClip;
}

class HearDecision;

// Aims and shoots bursts of bullets that fly.
class AttackAction : public Action {
    FPS_TYPE(AttackAction, Action)
public:
    float startShootDelay = 0.2f;
    float aimAngleGap = 30;
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
    bool CanShoot(StateController& controller);
    void Shoot(StateController& controller);
    void CastShot(StateController& controller);
    void DoShot(StateController& controller, fps::Vector3 direction, fps::Vector3 imprecision);
};

// Starts a reload when the magazine is empty; the reload clip's end refills it.
class ReloadAction : public Action {
    FPS_TYPE(ReloadAction, Action)
public:
    void Act(StateController& controller) override;
};

// Aims at whatever it hears (for setting up a soldier's aim).
class DebugAimAction : public Action {
    FPS_TYPE(DebugAimAction, Action)
public:
    fps::Ref<HearDecision> hearDecision;
    void Act(StateController& controller) override;
    void OnEnableAction(StateController& controller) override;
    void OnLoaded() override;

private:
    std::unique_ptr<HearDecision> ownHearing_;
};

// A one-shot at the enemy's muzzle, where its gun sounds from; it needs no
// source on the soldier and stays where it started.
void PlayAtMuzzle(StateController& controller, const fps::AudioClip* clip, float volume);
