/*
 * Keeps a component's registration with the update manager in step with its life: creating or
 * enabling adds it, disabling or destroying removes it. The isRegister flag makes a repeated call
 * in either direction do nothing.
 */
#include "fpskit/core/kx_Behaviour.h"

#include "engine/core/SceneObject.h"
#include "fpskit/core/kx_UpdateManager.h"

void kx_Behaviour::Reflect(fps::TypeBuilder<kx_Behaviour>&) {}

kx_Behaviour::~kx_Behaviour() {
    // Unconditional, since a subclass may override OnDisabled or OnDestroyed without calling the
    // base.
    kx_UpdateManager::Forget(this);
}

fps::Transform* kx_Behaviour::CachedTransform() {
    if (!m_cachedTransform) m_cachedTransform.Reset(&GetTransform());
    return m_cachedTransform.Get();
}

std::uint32_t kx_Behaviour::TickMask() const {
    // Without type information the mask is 0, meaning no ticks.
    return Type() ? Type()->overrideMask : 0;
}

void kx_Behaviour::OnCreate() {
    if (!isRegister) {
        kx_UpdateManager::AddItem(this);
        isRegister = true;
    }
}

void kx_Behaviour::OnEnabled() {
    if (!isRegister) {
        kx_UpdateManager::AddItem(this);
        isRegister = true;
    }
}

void kx_Behaviour::OnDisabled() {
    if (isRegister) {
        kx_UpdateManager::RemoveSpecificItem(this);
        isRegister = false;
    }
}

void kx_Behaviour::OnDestroyed() {
    if (isRegister) {
        kx_UpdateManager::RemoveSpecificItem(this);
        isRegister = false;
    }
}
