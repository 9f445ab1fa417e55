#pragma once

#include <string>

// What the rewarded video being asked for pays, as a locale-table key for
// the ad screen's hint: the doubled claim offers its reward, the restart
// offers none. Each caller sets it just before it asks for the video.
class RewardedVideoHint {
public:
    static void Offer(std::string key);
    static void NoReward();
    // Empty when the video pays nothing.
    static const std::string& Key();
};
