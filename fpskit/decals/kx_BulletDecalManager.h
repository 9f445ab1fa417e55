#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "fpskit/decals/kx_BulletDecalManagerBase.h"

namespace fps {
class SceneObject;
}
class kx_BulletDecalBase;
class kx_BulletDecalList;

// Places bullet marks from a fixed ring of copies of one mark template: the
// newest mark takes the place of the oldest once the ring is full. Placing a
// mark allocates nothing once the ring exists.
class kx_BulletDecalManager : public kx_BulletDecalManagerBase {
    FPS_TYPE(kx_BulletDecalManager, kx_BulletDecalManagerBase)
public:
    int maxDecalInstances = 100;
    fps::Ref<fps::SceneObject> decalTemplate;
    fps::Ref<kx_BulletDecalList> decalList;
    std::vector<fps::Ref<kx_BulletDecalBase>> decalPool;
    int currentPool = -1;
    fps::Vector3 decalBaseScale{1, 1, 1};
    bool showDecals = true;

    void InstanceDecal(const fps::RaycastHit& raycastHit) override;
    // The ring, made when missing and marks are shown.
    void Init();
    bool HasRing() const { return m_ringMade; }

protected:
    void OnStart() override;

private:
    kx_BulletDecalBase* MakeMark();
    bool m_ringMade = false;
};
