#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace fps {
class SceneObject;
class Text;
}  // namespace fps
class LoadingScene;

// The main menu: the dollar balance, the settings panel, the mode chooser
// and each mode's level list. Every operation is bound to a button in
// content.
class MainMenu : public fps::Component {
    FPS_TYPE(MainMenu, fps::Component)

public:
    fps::Ref<LoadingScene> loadingScene;
    fps::Ref<fps::SceneObject> menuSettings;
    fps::Ref<fps::SceneObject> menuChoesMode;
    std::vector<fps::Ref<fps::SceneObject>> modes;
    // Scene of each level slot; "Comming Soon" marks a slot without a level.
    std::vector<std::string> nameStoryModeScene;
    fps::Ref<fps::SceneObject> levelComingSoon;
    fps::Ref<fps::Text> textAmountDollars;

    void ClickToSetiings();
    void ClickToPlay();
    void LoadMode(int modeIndex);
    void LoadLevel(int index);
    void BackToMainMenu();
    void BackToChoseMode();
    void BackToStoryMode();

protected:
    void OnStart() override;
};
