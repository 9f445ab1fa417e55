#pragma once

#include "enemyai/machine/Decision.h"

class FocusDecision;
class LookDecision;

// Every few entries into cover, maybe advance to a better one.
class AdvanceCoverDecision : public Decision {
    FPS_TYPE(AdvanceCoverDecision, Decision)
public:
    int waitRounds = 1;
    fps::Ref<FocusDecision> targetNear;
    bool Decide(StateController& controller) override;
    void OnEnableDecision(StateController& controller) override;
};

class EndBurstDecision : public Decision {
    FPS_TYPE(EndBurstDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

// Seen or near, or not for longer than the blind engagement time.
class EngageDecision : public Decision {
    FPS_TYPE(EngageDecision, Decision)
public:
    fps::Ref<LookDecision> isViewing;
    fps::Ref<FocusDecision> targetNear;
    bool Decide(StateController& controller) override;
};

class FeelAlertDecision : public Decision {
    FPS_TYPE(FeelAlertDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

class ReachedPointDecision : public Decision {
    FPS_TYPE(ReachedPointDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

class TakeCoverDecision : public Decision {
    FPS_TYPE(TakeCoverDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

class TargetDeadDecision : public Decision {
    FPS_TYPE(TargetDeadDecision, Decision)
public:
    bool Decide(StateController& controller) override;
};

// A random wait, drawn per enemy on entering the state.
class WaitedDecision : public Decision {
    FPS_TYPE(WaitedDecision, Decision)
public:
    float maxTimeToWait = 0;
    bool Decide(StateController& controller) override;
    void OnEnableDecision(StateController& controller) override;
};
