/*
 * Looks up the level's pool on first use and keeps the reference, searching again at each call
 * while none is cached.
 */
#include "fpskit/misc/kx_ObjectPoolingBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void kx_ObjectPoolingBase::Reflect(fps::TypeBuilder<kx_ObjectPoolingBase>&) {}

kx_ObjectPoolingBase* kx_ObjectPoolingBase::Instance() {
    if (!s_instance) {
        fps::World* world = fps::World::CurrentOrNull();
        s_instance.Reset(world ? world->FindObjectOfType<kx_ObjectPoolingBase>() : nullptr);
    }
    return s_instance.Get();
}
