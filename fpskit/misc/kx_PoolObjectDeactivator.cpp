#include "fpskit/misc/kx_PoolObjectDeactivator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"

void kx_PoolObjectDeactivator::Reflect(fps::TypeBuilder<kx_PoolObjectDeactivator>& b) {
    b.Field("Pooled", &kx_PoolObjectDeactivator::Pooled);
    b.Field("lifeTime", &kx_PoolObjectDeactivator::lifeTime);
    b.Operation("Disable", &kx_PoolObjectDeactivator::Disable);
}

void kx_PoolObjectDeactivator::OnEnabled() {
    CallLater("Disable", lifeTime);
}

void kx_PoolObjectDeactivator::OnDisabled() {
    // A dying component's calls go with it: cancelling them here as well would
    // search the pending calls once more for every pooled object torn down.
    if (IsLive()) CancelAllCalls();
}

void kx_PoolObjectDeactivator::Disable() {
    if (!Pooled) {
        GetWorld().Destroy(Owner());
        return;
    }
    if (kx_ObjectPoolingBase* pool = kx_ObjectPoolingBase::Instance())
        GetTransform().SetParent(&pool->GetTransform());
    Owner().SetActive(false);
}
