#pragma once

#include "engine/core/Component.h"

class AdsManager;

// Shows an ad at a moment chosen in content (a level event, a button); no
// game logic waits for it and nothing is granted.
class AdsController : public fps::Component {
    FPS_TYPE(AdsController, fps::Component)

public:
    // After `delay` seconds of game time (held while the game is paused).
    void ShowInterstitial(float delay);
    void ShowInterstitial();
    void ShowRewardVideo();

protected:
    void OnStart() override;

private:
    fps::Ref<AdsManager> _adsManager;
};
