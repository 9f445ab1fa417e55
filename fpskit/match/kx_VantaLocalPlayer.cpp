#include "fpskit/core/kx_Vanta.h"

#include "fpskit/match/kx_GameManager.h"
#include "fpskit/player/kx_PlayerReferences.h"

// The facade's one look above core/: it asks the match manager, so it is
// built here, beside it.
kx_PlayerReferences* kx_Vanta::LocalPlayerReferences() {
    kx_GameManager* manager = kx_GameManager::Instance();
    return manager ? manager->LocalPlayerReferences.Get() : nullptr;
}
