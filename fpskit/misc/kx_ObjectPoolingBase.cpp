/*
 * Finds the scene's pool through its abstract base, so callers need not know the concrete pool
 * class.
 */
#include "fpskit/misc/kx_ObjectPoolingBase.h"

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void kx_ObjectPoolingBase::Reflect(fps::TypeBuilder<kx_ObjectPoolingBase>&) {}

kx_ObjectPoolingBase* kx_ObjectPoolingBase::Instance() {
    return fps::SceneInstance<kx_ObjectPoolingBase>::Get();
}
