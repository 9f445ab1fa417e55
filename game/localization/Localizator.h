#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/StoredKeys.h"
#include "game/localization/I18nArg.h"

namespace fps {
class SceneObject;
class Transform;
}  // namespace fps
class I18n;

// A language the player can choose.
struct LocaleType {
    std::string localeName;   // the code handed to the locale table
    std::string steamName;    // lower-case English name
    std::string displayName;  // the language's own name
    LocaleType(std::string locale, std::string steam, std::string display)
        : localeName(std::move(locale)),
          steamName(std::move(steam)),
          displayName(std::move(display)) {}
};

// The UI's way to localised text. One per scene registers itself as the
// reachable instance, picks the language (the player's stored choice, else
// its default), and offers lookups, a remembered language switch and writing
// a localised text into a text widget under the scene's UI canvas.
class Localizator : public fps::Component {
    FPS_TYPE(Localizator, fps::Component)

public:
    static constexpr const char* LOCALE_SAVE_KEY = PrefsKeys::ForcedLocale;
    static constexpr const char* MENU_SCENE = "Mission";
    static constexpr const char* GAME_SCENE = "Level";

    Localizator();

    // The registered instance; empty once its object is gone.
    static Localizator* Instance();
    // The languages the player can choose; a stored choice is an index here.
    static const std::vector<LocaleType>& LocaleList();

    void StaticUILocalization();
    // Writes every localised text of the loaded scenes, shown or hidden, in
    // the current language, and marks the current language's buttons. Runs
    // when this instance starts and after each language switch.
    void LocalizeSceneTexts();
    std::string Localize(const std::string& key, const I18nArgs& args = {});
    bool IsExist(const std::string& key);
    // Switches to a language of LocaleList() and remembers the choice; other
    // codes are refused with a warning, and a language whose table does not
    // load changes neither the language nor the stored choice.
    void SetLanguage(std::string localeCode);
    // The descendant of the UI canvas at a slash-separated path of names.
    fps::Transform* GetObjectForLocalization(const std::string& componentPath);
    // The arguments are the parameters up to the first one not given.
    void LocalizeUIText(const std::string& componentPath, const std::string& key,
                        std::optional<std::string> param = std::nullopt,
                        std::optional<std::string> param2 = std::nullopt,
                        std::optional<std::string> param3 = std::nullopt,
                        std::optional<std::string> param4 = std::nullopt);

    const std::string& Locale() const { return _locale; }

protected:
    void OnCreate() override;

private:
    fps::Ref<fps::SceneObject> _uiCanvas;
    std::string _forceLocale = "en";
    bool _useForceInEditor = false;
    I18n* _i18n;
    std::string _locale = "en";

    static inline fps::Ref<Localizator> s_instance;
};
