#include "engine/core/Reflection.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_UpdateManager.h"

void RegisterKitCoreTypes() {
    fps::Register<kx_Behaviour>();
    fps::Register<kx_UpdateManager>();
}
