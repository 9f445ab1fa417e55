/*
 * Runs the subsystems' registration functions one after another, so that a single call makes all
 * their types known to reflection.
 */
#include "game/GameTypes.h"

#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/ads/AdsTypes.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/bullets/BulletTypes.h"
#include "game/campaign/CampaignTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/explosion/ExplosionTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/interactions/InteractionTypes.h"
#include "game/level/LevelTypes.h"
#include "game/localization/LocalizationTypes.h"
#include "game/missions/MissionTypes.h"

void RegisterGameTypes() {
    RegisterCombatTypes();
    RegisterBulletTypes();
    RegisterExplosionTypes();
    RegisterInteractionTypes();
    // This call and the next register engine types, which have no folder under game/ but are set
    // up together with the game's own.
    fps::RegisterUiTypes();
    fps::RegisterRenderTypes();
    RegisterMissionTypes();
    RegisterLocalizationTypes();
    RegisterLevelTypes();
    RegisterAdsTypes();
    RegisterAnalyticsTypes();
    RegisterFlowTypes();
    RegisterCampaignTypes();
}
