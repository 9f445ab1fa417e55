#pragma once

// Registers the localisation components, so scenes can name them, and points
// the kit's texts at the locale table.
void RegisterLocalizationTypes();
