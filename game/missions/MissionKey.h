#pragma once

#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

// A scene marker that mission conditions count: a target to destroy, a
// waypoint to reach, an item to take. Several markers may share one key.
class MissionKey : public fps::Component {
    FPS_TYPE(MissionKey, fps::Component)

public:
    // Raised with the marker when it is destroyed, by any cause: the marker
    // alone, its whole object, or the level being unloaded.
    fps::CallbackList<MissionKey&> Destroying;

    const std::string& Key() const { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }
    // Destroys the marker's whole scene object; for callback lists set in content.
    void Destroy();

protected:
    void OnDestroyed() override;

private:
    std::string _key;
};
