/*
 * Holds one key for the whole program: Offer replaces it, NoReward empties it, and it starts
 * empty.
 */
#include "game/flow/RewardedVideoHint.h"

namespace {
std::string& Current() {
    static std::string key;
    return key;
}
}  // namespace

void RewardedVideoHint::Offer(std::string key) {
    Current() = std::move(key);
}

void RewardedVideoHint::NoReward() {
    Current().clear();
}

const std::string& RewardedVideoHint::Key() {
    return Current();
}
