/*
 * Registers the decal records, asset and components with the engine's reflection, records ahead of
 * the types that hold them and base components ahead of derived ones.
 */
#include "fpskit/decals/KitDecalTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/decals/kx_BulletDecalBase.h"
#include "fpskit/decals/kx_BulletDecalList.h"
#include "fpskit/decals/kx_BulletDecalManager.h"

void RegisterKitDecalTypes() {
    fps::Register<kx_DecalMaterial>();
    fps::Register<kx_BulletDecalList::SurfaceDecal>();
    fps::Register<kx_BulletDecalList>();
    fps::Register<kx_BulletDecalBase>();
    fps::Register<kx_BulletDecal>();
    fps::Register<kx_BulletDecalManagerBase>();
    fps::Register<kx_BulletDecalManager>();
}
