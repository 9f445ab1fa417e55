#pragma once

#include <string>

#include "engine/core/EnumValues.h"
#include "fpskit/core/kx_Behaviour.h"

// A level item (ammunition, medical kit) that names itself uniquely and
// registers with the item manager, which can hide it and bring it back.
class kx_NetworkItem : public kx_Behaviour {
    FPS_TYPE(kx_NetworkItem, kx_Behaviour)
public:
    enum class ItemAuthority : std::int32_t { All = 0, CreatorOnly = 1, MasterClientOnly = 2 };

    ItemAuthority itemAuthority = ItemAuthority::All;
    bool isSceneItem = false;
    bool isInitializated = false;
    int OwnerActorID = -1;
    std::string m_itemName;

    // The object's name without " (Clone)", then " [" + 7 random characters
    // + "]"; made on the first read.
    const std::string& ItemName();
    void SetActiveSync(bool active);

protected:
    void OnStart() override;
};

FPS_ENUM_RANGE(kx_NetworkItem::ItemAuthority, All, MasterClientOnly)
