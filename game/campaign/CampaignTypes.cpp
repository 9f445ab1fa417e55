#include "game/campaign/CampaignTypes.h"

#include "game/campaign/SurviveTimer.h"

void RegisterCampaignTypes() {
    fps::Register<SurviveTimer>();
}
