/*
 * Supplies an empty Reflect, as the mode base publishes nothing.
 */
#include "fpskit/match/kx_GameModeBase.h"

void kx_GameModeBase::Reflect(fps::TypeBuilder<kx_GameModeBase>&) {}
