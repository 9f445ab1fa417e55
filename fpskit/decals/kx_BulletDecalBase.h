#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {
class MeshRenderer;
class Transform;
}  // namespace fps
struct kx_DecalMaterial;

// One bullet mark; the placing calls return the mark so they chain.
class kx_BulletDecalBase : public fps::Component {
    FPS_TYPE(kx_BulletDecalBase, fps::Component)
public:
    virtual kx_BulletDecalBase& Init(fps::Transform* parent) = 0;
    virtual kx_BulletDecalBase& SetDecalMaterial(const kx_DecalMaterial* mat) = 0;
    virtual kx_BulletDecalBase& SetToHit(const fps::RaycastHit& hit, bool asPendingParent) = 0;
    virtual kx_BulletDecalBase& SetScaleVariation(fps::Vector3 scaleBase, fps::Vector2 Range) = 0;
    virtual void BackToOrigin() = 0;
};

// The mark: a quad whose forward axis points into the surface it sits on,
// parented to what it was placed on so it follows it.
class kx_BulletDecal : public kx_BulletDecalBase {
    FPS_TYPE(kx_BulletDecal, kx_BulletDecalBase)
public:
    fps::Ref<fps::MeshRenderer> meshRender;
    fps::Ref<fps::Transform> defaultParent;
    fps::Ref<fps::Transform> pendingParent;

    kx_BulletDecalBase& Init(fps::Transform* parent) override;
    kx_BulletDecalBase& SetDecalMaterial(const kx_DecalMaterial* mat) override;
    kx_BulletDecalBase& SetToHit(const fps::RaycastHit& hit, bool asPendingParent) override;
    kx_BulletDecalBase& SetScaleVariation(fps::Vector3 scaleBase, fps::Vector2 Range) override;
    void BackToOrigin() override;
};
