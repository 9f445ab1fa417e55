/*
 * Makes the ads manager and the ads controller known to the engine's reflection.
 */
#include "game/ads/AdsTypes.h"

#include "game/ads/AdsController.h"
#include "game/ads/AdsManager.h"

void RegisterAdsTypes() {
    fps::Register<AdsManager>();
    fps::Register<AdsController>();
}
