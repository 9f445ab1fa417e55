#pragma once

#include <map>
#include <string>
#include <vector>

#include "fpskit/core/kx_Behaviour.h"

class kx_NetworkItem;

// The level's keeper of items that come back after being taken.
class kx_ItemManagerBase : public kx_Behaviour {
    FPS_TYPE(kx_ItemManagerBase, kx_Behaviour)
public:
    // The cached manager, or the first one in the loaded scene; may be none.
    static kx_ItemManagerBase* Instance();
    virtual void RespawnAfter(kx_NetworkItem* item, float respawnAfter) = 0;
    virtual void PoolItem(const std::string& itemName, kx_NetworkItem* item) = 0;
};

// Hides taken items and shows them again on the first slow tick once their
// delay has passed.
class kx_ItemManager : public kx_ItemManagerBase {
    FPS_TYPE(kx_ItemManager, kx_ItemManagerBase)
public:
    struct RespawnItems {
        double AddedTime = 0;
        float RespawnAfter = 0;
        fps::Ref<kx_NetworkItem> Item;
    };

    float respawnItemsAfter = 12;
    std::map<std::string, fps::Ref<kx_NetworkItem>, std::less<>> networkItemsPool;
    std::vector<RespawnItems> respawnItems;

    void RespawnAfter(kx_NetworkItem* item, float respawnAfter) override;
    void PoolItem(const std::string& itemName, kx_NetworkItem* item) override;
    void OnSlowTick() override;
};
