#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

// Gives the text widget on its object the current language's text of `key`.
// The scene's Localizator writes every one of them (shown or hidden) when it
// starts and when the language changes; each also writes itself whenever its
// object is shown, so a panel opened later reads in the current language.
class LocalizedText : public fps::Component {
    FPS_TYPE(LocalizedText, fps::Component)

public:
    std::string key;
    // Filled into the text's placeholders {0}, {1}, ... in order.
    std::vector<std::string> args;

    void Apply();

protected:
    void OnEnabled() override;
};
