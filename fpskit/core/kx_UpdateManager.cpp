#include "fpskit/core/kx_UpdateManager.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/core/kx_Behaviour.h"

void kx_UpdateManager::Reflect(fps::TypeBuilder<kx_UpdateManager>& b) {
    b.Field("SlowUpdateTime", &kx_UpdateManager::SlowUpdateTime);
}

kx_UpdateManager* kx_UpdateManager::instance() {
    if (!_instance) {
        fps::World* w = fps::World::CurrentOrNull();
        _instance.Reset(w ? w->FindObjectOfType<kx_UpdateManager>() : nullptr);
    }
    return _instance.Get();
}

void kx_UpdateManager::AddItem(kx_Behaviour* behaviour) {
    if (kx_UpdateManager* m = instance()) m->AddItemToArray(behaviour);
}

void kx_UpdateManager::RemoveSpecificItem(kx_Behaviour* behaviour) {
    if (kx_UpdateManager* m = instance()) m->RemoveSpecificItemFromArray(behaviour);
}

void kx_UpdateManager::RemoveSpecificItemAndDestroyIt(kx_Behaviour* behaviour) {
    instance()->RemoveSpecificItemFromArray(behaviour);
    behaviour->GetWorld().DestroyImmediate(behaviour->Owner());
}

void kx_UpdateManager::AddItemToArray(kx_Behaviour* behaviour) {
    const std::uint32_t mask = behaviour->TickMask();
    if (mask & kx_Behaviour::kFrameTick)
        ExtendAndAddItemToArray(regularArray, regularUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kPhysicsTick)
        ExtendAndAddItemToArray(fixedArray, fixedUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kSlowTick)
        ExtendAndAddItemToArray(slowArray, slowUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kLateTick)
        ExtendAndAddItemToArray(lateArray, lateUpdateArrayCount, behaviour);
}

void kx_UpdateManager::RemoveSpecificItemFromArray(kx_Behaviour* behaviour) {
    if (CheckIfArrayContainsItem(regularArray, behaviour))
        ShrinkAndRemoveItemToArray(regularArray, regularUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(fixedArray, behaviour))
        ShrinkAndRemoveItemToArray(fixedArray, fixedUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(slowArray, behaviour))
        ShrinkAndRemoveItemToArray(slowArray, slowUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(lateArray, behaviour))
        ShrinkAndRemoveItemToArray(lateArray, lateUpdateArrayCount, behaviour);
}

bool kx_UpdateManager::CheckIfArrayContainsItem(const std::vector<kx_Behaviour*>& array,
                                                const kx_Behaviour* behaviour) {
    for (const kx_Behaviour* e : array)
        if (e == behaviour) return true;
    return false;
}

void kx_UpdateManager::ExtendAndAddItemToArray(std::vector<kx_Behaviour*>& array, int& count,
                                               kx_Behaviour* behaviour) {
    array.push_back(behaviour);
    count = static_cast<int>(array.size());
}

void kx_UpdateManager::ShrinkAndRemoveItemToArray(std::vector<kx_Behaviour*>& array, int& count,
                                                  const kx_Behaviour* behaviour) {
    for (auto it = array.begin(); it != array.end(); ++it)
        if (*it == behaviour) {
            array.erase(it);
            break;
        }
    count = static_cast<int>(array.size());
}

void kx_UpdateManager::OnStart() {
    Initializate = true;
}

void kx_UpdateManager::SlowPass() {
    if (slowUpdateArrayCount == 0) return;
    const float now = static_cast<float>(GetWorld().Clock().Time());
    if (now - lastSlowCall < SlowUpdateTime) return;
    lastSlowCall = now;
    for (int i = 0; i < slowUpdateArrayCount; ++i) {
        kx_Behaviour* b = slowArray[static_cast<std::size_t>(i)];
        if (!b->IsLiveAndEnabled()) continue;
        b->OnSlowTick();
    }
}

void kx_UpdateManager::OnFrame() {
    if (!Initializate) return;
    SlowPass();
    FramePass();
}

void kx_UpdateManager::FramePass() {
    for (int i = 0; i < regularUpdateArrayCount; ++i) {
        kx_Behaviour* b = regularArray[static_cast<std::size_t>(i)];
        if (!b->IsLiveAndEnabled()) continue;
        b->OnFrameTick();
    }
}

void kx_UpdateManager::OnPhysicsStep() {
    if (Initializate) PhysicsPass();
}

void kx_UpdateManager::PhysicsPass() {
    for (int i = 0; i < fixedUpdateArrayCount; ++i) {
        kx_Behaviour* b = fixedArray[static_cast<std::size_t>(i)];
        if (!b->IsLiveAndEnabled()) continue;
        b->OnPhysicsTick();
    }
}

void kx_UpdateManager::OnAfterFrame() {
    if (Initializate) LatePass();
}

void kx_UpdateManager::LatePass() {
    for (int i = 0; i < lateUpdateArrayCount; ++i) {
        kx_Behaviour* b = lateArray[static_cast<std::size_t>(i)];
        if (!b->IsLiveAndEnabled()) continue;
        b->OnLateTick();
    }
}

void kx_UpdateManager::Forget(kx_Behaviour* behaviour) {
    if (_instance) _instance->RemoveSpecificItemFromArray(behaviour);
}

void kx_UpdateManager::OnDestroyed() {
    regularArray.clear();
    fixedArray.clear();
    lateArray.clear();
    slowArray.clear();
    regularUpdateArrayCount = fixedUpdateArrayCount = lateUpdateArrayCount = slowUpdateArrayCount =
        0;
}
