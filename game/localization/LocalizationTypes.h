#pragma once

// Registers the localisation component, so scenes can name it.
void RegisterLocalizationTypes();
