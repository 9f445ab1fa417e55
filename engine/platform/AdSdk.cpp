/*
 * Holds the one AdSdk the game uses, creating a simulated one when none is set, and turns ad-type
 * masks into text.
 */
#include "engine/platform/AdSdk.h"

#include "engine/platform/SimulatedAdSdk.h"

namespace fps {

namespace {
std::unique_ptr<AdSdk>& CurrentSdk() {
    static std::unique_ptr<AdSdk> sdk;
    return sdk;
}
}  // namespace

AdSdk& AdSdk::Current() {
    auto& sdk = CurrentSdk();
    if (!sdk) sdk = std::make_unique<SimulatedAdSdk>();
    return *sdk;
}

// References from Current() die with the replaced SDK. After a null, the next Current() creates a
// simulated one again.
void AdSdk::SetCurrent(std::unique_ptr<AdSdk> sdk) {
    CurrentSdk() = std::move(sdk);
}

std::string AdTypeNames(int typeMask) {
    std::string out;
    auto add = [&](int bit, const char* name) {
        if (!(typeMask & bit)) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    // Mask 5 gives "interstitial, rewarded video".
    add(kAdInterstitial, "interstitial");
    add(kAdBanner, "banner");
    add(kAdRewardedVideo, "rewarded video");
    add(kAdMrec, "medium rectangle");
    return out;
}

}  // namespace fps
