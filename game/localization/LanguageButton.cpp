/*
 * Shows which language is in use by colouring a button according to whether its code equals the
 * current one. A code that LocaleList() lacks fails validation, as SetLanguage would refuse it.
 */
#include "game/localization/LanguageButton.h"

#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/localization/Localizator.h"

void LanguageButton::Reflect(fps::TypeBuilder<LanguageButton>& b) {
    b.Field("localeCode", &LanguageButton::localeCode)
        .Field("normalColor", &LanguageButton::normalColor)
        .Field("currentColor", &LanguageButton::currentColor)
        .Validate([](LanguageButton& l, fps::LoadContext& ctx) {
            for (const LocaleType& t : Localizator::LocaleList())
                if (t.localeName == l.localeCode) return true;
            return ctx.FailAt("localeCode",
                              "\"" + l.localeCode + "\" is not a language the player can choose");
        });
}

void LanguageButton::Refresh(const std::string& currentLocale) {
    if (fps::Image* image = GetComponent<fps::Image>())
        image->SetColor(currentLocale == localeCode ? currentColor : normalColor);
}

// Without a registered Localizator the colour stays as it is; that Localizator's OnCreate
// refreshes the buttons once it starts.
void LanguageButton::OnEnabled() {
    if (Localizator* loc = Localizator::Instance()) Refresh(loc->Locale());
}
