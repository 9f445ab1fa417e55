#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A settings button that picks one language: it wears `currentColor` while
// its language is the current one and `normalColor` otherwise, so the player
// sees which language is in use. The scene's Localizator refreshes it.
class LanguageButton : public fps::Component {
    FPS_TYPE(LanguageButton, fps::Component)

public:
    std::string localeCode;
    fps::Color normalColor{0.18f, 0.32f, 0.52f, 0.95f};
    fps::Color currentColor{0.86f, 0.55f, 0.16f, 1};

    void Refresh(const std::string& currentLocale);

protected:
    void OnEnabled() override;
};
