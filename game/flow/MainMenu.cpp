/*
 * Shows and hides the main menu's panels and starts the chosen level. LoadMode stores the index of
 * the panel it opens, and BackToStoryMode reads it back to reopen that panel after the coming-soon
 * notice. LoadLevel does not load a level itself: it stores the scene's name and opens the loading
 * scene, which reads the name from the preferences. Panels are switched one by one, so each
 * operation hides only what it names.
 */
#include "game/flow/MainMenu.h"

#include <algorithm>

#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/StoredTotals.h"

namespace {
// A panel left unset in content is skipped.
void Show(const fps::Ref<fps::SceneObject>& o, bool on) {
    if (fps::SceneObject* s = o.Get()) s->SetActive(on);
}
}  // namespace

// The check compares every level slot with the build list when content loads, so a misspelt scene
// name is reported with its slot number instead of surfacing when a player picks the level.
void MainMenu::Reflect(fps::TypeBuilder<MainMenu>& b) {
    b.Field("loadingScene", &MainMenu::loadingScene)
        .Field("menuSettings", &MainMenu::menuSettings)
        .Field("menuChoesMode", &MainMenu::menuChoesMode)
        .Field("modes", &MainMenu::modes)
        .Field("nameStoryModeScene", &MainMenu::nameStoryModeScene)
        .Field("levelComingSoon", &MainMenu::levelComingSoon)
        .Field("textAmountDollars", &MainMenu::textAmountDollars)
        .Operation("ClickToSetiings", &MainMenu::ClickToSetiings)
        .Operation("ClickToPlay", &MainMenu::ClickToPlay)
        .Operation("LoadMode", &MainMenu::LoadMode)
        .Operation("LoadLevel", &MainMenu::LoadLevel)
        .Operation("BackToMainMenu", &MainMenu::BackToMainMenu)
        .Operation("BackToChoseMode", &MainMenu::BackToChoseMode)
        .Operation("BackToStoryMode", &MainMenu::BackToStoryMode)
        .Validate([](MainMenu& m, fps::LoadContext& ctx) {
            fps::World* w = fps::World::CurrentOrNull();
            // Without a world or a build list there is nothing to compare with, so the names pass
            // unchecked.
            if (!w || w->BuildList().empty()) return true;
            const auto& list = w->BuildList();
            for (std::size_t i = 0; i < m.nameStoryModeScene.size(); ++i) {
                const std::string& name = m.nameStoryModeScene[i];
                if (name == SceneNames::ComingSoon) continue;
                if (std::find(list.begin(), list.end(), name) == list.end())
                    return ctx.FailAt("nameStoryModeScene",
                                      "slot " + std::to_string(i) + " names the scene \"" + name +
                                          "\", which is not in the build list");
            }
            return true;
        });
}

void MainMenu::OnStart() {
    if (fps::Text* t = textAmountDollars.Get())
        t->SetText(std::to_string(StoredTotals::Read(PrefsKeys::AmountDollars)));
}

void MainMenu::ClickToSetiings() {
    Show(menuSettings, true);
}

void MainMenu::ClickToPlay() {
    Show(menuChoesMode, true);
}

void MainMenu::LoadMode(int modeIndex) {
    // Stored before the range test, so the preference can hold an index that has no panel;
    // BackToStoryMode does its own test for that reason.
    fps::Preferences::Current().SetInt(PrefsKeys::IndexMode, modeIndex);
    if (modeIndex < 0 || modeIndex >= static_cast<int>(modes.size())) {
        fps::Log::Warning("MainMenu: no mode panel " + std::to_string(modeIndex));
        return;
    }
    Show(modes[modeIndex], true);
}

void MainMenu::LoadLevel(int index) {
    if (index < 0 || index >= static_cast<int>(nameStoryModeScene.size())) {
        fps::Log::Warning("MainMenu: no level slot " + std::to_string(index));
        return;
    }
    const std::string name = nameStoryModeScene[index];
    // Slots count from 0 but the event names from 1: slot 0 is logged as level_1. Coming-soon
    // slots are logged too.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
        analytics->LogEvent("button_clicked_story_mode_level_" + std::to_string(index + 1));
    if (name != SceneNames::ComingSoon) {
        // The name must be stored before the switch, as LoadingScene::OnStart reads it when the
        // loading scene starts.
        fps::Preferences::Current().SetString(PrefsKeys::NameLoadingScene, name);
        GetWorld().LoadScene(SceneNames::Loading);
    } else {
        // The notice takes the level list's place; BackToStoryMode brings it back.
        for (const auto& m : modes)
            Show(m, false);
        Show(levelComingSoon, true);
    }
}

void MainMenu::BackToMainMenu() {
    Show(menuChoesMode, false);
    Show(menuSettings, false);
}

// Hides every mode panel, so it need not know which one is open. The mode chooser is left as it
// is.
void MainMenu::BackToChoseMode() {
    for (const auto& m : modes)
        Show(m, false);
}

void MainMenu::BackToStoryMode() {
    Show(levelComingSoon, false);
    int i = fps::Preferences::Current().GetInt(PrefsKeys::IndexMode, PrefsKeys::IndexModeDefault);
    if (i >= 0 && i < static_cast<int>(modes.size())) Show(modes[i], true);
}
