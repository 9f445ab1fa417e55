#pragma once

#include <string>

#include "engine/core/Component.h"

// On a toggle widget: restores the toggle's state from the stored
// preferences when created, and stores it through Set (wired to the toggle's
// change event in content).
class kx_PrefsLoader : public fps::Component {
    FPS_TYPE(kx_PrefsLoader, fps::Component)

public:
    // Made unique per application (PropertiesKeys::GetUniqueKey); empty: nothing restored.
    std::string PrefsKey;
    // 0: a toggle.
    int m_Type = 0;
    bool DefaultBool = true;

    void Set(bool value);
    std::string Key() const;

protected:
    void OnCreate() override;
};
