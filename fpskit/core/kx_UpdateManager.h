#pragma once

#include <vector>

#include "engine/core/Component.h"

class kx_Behaviour;

// The per-scene dispatcher of the kit's ticks. Each list is walked by index
// while the index is below the list's current count, so changes made by a
// tick take effect within the same pass. The passes allocate nothing.
// Lists hold plain pointers: a kit component leaves every list when it is
// freed (its destructor), so an entry is never left dangling, and one that
// is destroyed but not yet freed reads as not live.
class kx_UpdateManager : public fps::Component {
    FPS_TYPE(kx_UpdateManager, fps::Component)

public:
    float SlowUpdateTime = 0.5f;

    std::vector<kx_Behaviour*> regularArray;
    std::vector<kx_Behaviour*> fixedArray;
    std::vector<kx_Behaviour*> lateArray;
    std::vector<kx_Behaviour*> slowArray;
    int regularUpdateArrayCount = 0;
    int fixedUpdateArrayCount = 0;
    int lateUpdateArrayCount = 0;
    int slowUpdateArrayCount = 0;
    bool Initializate = false;
    float lastSlowCall = 0;

    // With no manager in the loaded scenes these do nothing.
    static void AddItem(kx_Behaviour* behaviour);
    static void RemoveSpecificItem(kx_Behaviour* behaviour);
    // Requires a manager; destroys the component's scene object at once.
    static void RemoveSpecificItemAndDestroyIt(kx_Behaviour* behaviour);
    // The cached manager, looked up again once the cached one is gone.
    static kx_UpdateManager* instance();

    void AddItemToArray(kx_Behaviour* behaviour);
    void RemoveSpecificItemFromArray(kx_Behaviour* behaviour);
    static bool CheckIfArrayContainsItem(const std::vector<kx_Behaviour*>& array,
                                         const kx_Behaviour* behaviour);
    static void ExtendAndAddItemToArray(std::vector<kx_Behaviour*>& array, int& count,
                                        kx_Behaviour* behaviour);
    static void ShrinkAndRemoveItemToArray(std::vector<kx_Behaviour*>& array, int& count,
                                           const kx_Behaviour* behaviour);

    // Called as a kit component is freed: it must not stay on any list.
    static void Forget(kx_Behaviour* behaviour);

    // The passes, as the frame runs them once the manager has started.
    void FramePass();
    void PhysicsPass();
    void LatePass();

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    void OnDestroyed() override;

private:
    void SlowPass();
    static inline fps::Ref<kx_UpdateManager> _instance;
};
