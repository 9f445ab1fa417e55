#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

// The game-mode hooks of the match manager. No game mode exists in this
// game; the manager forwards to one when a level sets it.
class kx_GameModeBase : public fps::Component {
    FPS_TYPE(kx_GameModeBase, fps::Component)

public:
    // Subscription of the game mode to the hub's match-start event; the
    // manager removes it when it is disabled.
    fps::CallbackToken matchStartToken = 0;

    virtual void OnMatchStart() = 0;
    virtual void OnFinishTime(bool gameOver) = 0;
    virtual void OnOtherPlayerKill() = 0;
    virtual void OnLocalPlayerKill() = 0;
    virtual bool isLocalPlayerWinner() = 0;
};
