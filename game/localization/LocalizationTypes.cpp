/*
 * Adds Localizator to the engine's reflected types in one call.
 */
#include "game/localization/LocalizationTypes.h"

#include "engine/core/Reflection.h"
#include "game/localization/Localizator.h"

void RegisterLocalizationTypes() {
    fps::Register<Localizator>();
}
