#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

// The level's bullet-mark service; a level without one gets no marks.
class kx_BulletDecalManagerBase : public fps::Component {
    FPS_TYPE(kx_BulletDecalManagerBase, fps::Component)
public:
    // The cached manager, or the first one in the loaded scene; may be none.
    static kx_BulletDecalManagerBase* Instance();
    // A mark for a bullet's surface hit, when the level has a manager.
    static void InstantiateDecal(const fps::RaycastHit& raycastHit);
    virtual void InstanceDecal(const fps::RaycastHit& raycastHit) = 0;
};
