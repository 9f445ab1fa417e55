/*
 * Registers the survive timer and the bounty reward with reflection.
 */
#include "game/campaign/CampaignTypes.h"

#include "game/campaign/BountyReward.h"
#include "game/campaign/SurviveTimer.h"

void RegisterCampaignTypes() {
    fps::Register<SurviveTimer>();
    fps::Register<BountyReward>();
}
