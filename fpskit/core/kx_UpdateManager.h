#pragma once

#include <vector>

#include "engine/core/Component.h"

class kx_Behaviour;

// The per-scene dispatcher of the kit's ticks. Each list is walked by index
// while the index is below the list's current count, so changes made by a
// tick take effect within the same pass. The passes allocate nothing.
class kx_UpdateManager : public fps::Component {
    FPS_TYPE(kx_UpdateManager, fps::Component)

public:
    float SlowUpdateTime = 0.5f;

    std::vector<fps::Ref<kx_Behaviour>> regularArray;
    std::vector<fps::Ref<kx_Behaviour>> fixedArray;
    std::vector<fps::Ref<kx_Behaviour>> lateArray;
    std::vector<fps::Ref<kx_Behaviour>> slowArray;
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
    static bool CheckIfArrayContainsItem(const std::vector<fps::Ref<kx_Behaviour>>& array,
                                         const kx_Behaviour* behaviour);
    static void ExtendAndAddItemToArray(std::vector<fps::Ref<kx_Behaviour>>& array, int& count,
                                        kx_Behaviour* behaviour);
    static void ShrinkAndRemoveItemToArray(std::vector<fps::Ref<kx_Behaviour>>& array, int& count,
                                           const kx_Behaviour* behaviour);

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
