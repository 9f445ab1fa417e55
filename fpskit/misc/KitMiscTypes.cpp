/*
 * Registers the pooling types with the engine's reflection: the base, the pool, its editor record
 * and the deactivator.
 */
#include "fpskit/misc/KitMiscTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/misc/kx_PoolObjectDeactivator.h"

void RegisterKitMiscTypes() {
    fps::Register<kx_ObjectPoolingBase>();
    fps::Register<kx_ObjectPooling>();
    fps::Register<kx_ObjectPooling::PreRegister>();
    fps::Register<kx_PoolObjectDeactivator>();
}
