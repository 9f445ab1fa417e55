/*
 * Chooses the language at scene start, switches it on request and pushes the result to the
 * widgets. OnCreate registers the instance, picks a code and loads it through I18n; SetLanguage
 * loads a code from LocaleList() and also stores its index. Both end in LocalizeSceneTexts, which
 * rewrites the texts and marks the buttons from _locale, so _locale must match the loaded table by
 * then.
 */
#include "game/localization/Localizator.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "fpskit/settings/kx_TextTable.h"
#include "game/localization/I18n.h"
#include "game/localization/LanguageButton.h"
#include "game/localization/LocalizedText.h"

void Localizator::Reflect(fps::TypeBuilder<Localizator>& b) {
    b.MustExistInLevel()
        .Field("_uiCanvas", &Localizator::_uiCanvas, fps::FieldFlags::Required)
        .Field("_forceLocale", &Localizator::_forceLocale)
        .Field("_useForceInEditor", &Localizator::_useForceInEditor)
        .Field("_locale", &Localizator::_locale)
        .Operation("SetLanguage", &Localizator::SetLanguage)
        .Operation("StaticUILocalization", &Localizator::StaticUILocalization)
        .Operation("LocalizeSceneTexts", &Localizator::LocalizeSceneTexts);
}

Localizator::Localizator() : _i18n(&I18n::instance()) {}

Localizator* Localizator::Instance() {
    return s_instance.Get();
}

const std::vector<LocaleType>& Localizator::LocaleList() {
    // English and Russian keep indices 0 and 1, so choices stored by
    // earlier versions still name the same language.
    static const std::vector<LocaleType> list = {
        {"en", "english", "English"},      {"ru", "russian", "Русский"},
        {"es", "spanish", "Español"},      {"de", "german", "Deutsch"},
        {"fr", "french", "Français"},      {"it", "italian", "Italiano"},
        {"pl", "polish", "Polski"},        {"pt-BR", "brazilian", "Português (Brasil)"},
        {"tr", "turkish", "Türkçe"},       {"uk", "ukrainian", "Українська"},
        {"ja", "japanese", "日本語"},      {"ko", "koreana", "한국어"},
        {"zh-CN", "schinese", "简体中文"},
    };
    return list;
}

void Localizator::OnCreate() {
    // A second Localizator created while the first still lives stops here: it neither replaces the
    // instance nor loads a language.
    if (s_instance) return;
    s_instance.Reset(this);
    // The stored number is an index into LocaleList(): 3 selects "de", while 13 is past the end
    // and falls to the else branch. There _forceLocale applies in the editor only; otherwise
    // _locale keeps its field value.
    int i = fps::Preferences::Current().GetInt(LOCALE_SAVE_KEY, PrefsKeys::ForcedLocaleDefault);
    const auto& list = LocaleList();
    // Any index outside the list (a damaged store can hold -5) is ignored.
    if (i != -1 && !_useForceInEditor && i >= 0 && i < static_cast<int>(list.size()))
        _locale = list[static_cast<std::size_t>(i)].localeName;
    else if (!_forceLocale.empty() && fps::Application::IsEditor())
        _locale = _forceLocale;
    // SetLocale returns nothing, so success is checked by comparing GetLocale() with the requested
    // code.
    I18n::SetLocale(_locale);
    // A table that does not load leaves the previous language in use; report
    // that one, but keep the stored choice for the runs after a repair.
    if (I18n::GetLocale() != _locale) {
        fps::Log::Warning("Localization error: locale " + _locale + " not loaded, staying with " +
                          I18n::GetLocale());
        _locale = I18n::GetLocale();
    }
    StaticUILocalization();
    LocalizeSceneTexts();
}

void Localizator::StaticUILocalization() {
    if (!_uiCanvas) {
        fps::Log::Error("Localization error: uiCanvas not set in Localizator!");
        return;
    }
}

void Localizator::LocalizeSceneTexts() {
    fps::World& world = GetWorld();
    std::vector<LocalizedText*> texts;
    world.FindObjectsOfType(texts, true);
    for (LocalizedText* t : texts)
        t->Apply();
    std::vector<LanguageButton*> buttons;
    world.FindObjectsOfType(buttons, true);
    for (LanguageButton* b : buttons)
        b->Refresh(_locale);
}

std::string Localizator::Localize(const std::string& key, const I18nArgs& args) {
    return _i18n->__(key, args);
}

bool Localizator::IsExist(const std::string& key) {
    return _i18n->IsExist(key);
}

void Localizator::SetLanguage(std::string localeCode) {
    const auto& list = LocaleList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The comparison is exact, so "pt-br" does not match "pt-BR".
        if (list[i].localeName != localeCode) continue;
        I18n::SetLocale(list[i].localeName);
        // A table that does not load changes neither the language nor the choice.
        if (I18n::GetLocale() != list[i].localeName) {
            fps::Log::Warning("SetLanguage error: localeCode " + localeCode +
                              " not loaded, staying with " + I18n::GetLocale());
            return;
        }
        _locale = list[i].localeName;
        StaticUILocalization();
        // Saves the position, not the code: "uk" is stored as 9 and OnCreate reads it back through
        // the same list. New languages therefore belong at the end, or stored choices would change
        // meaning.
        fps::Preferences::Current().SetInt(LOCALE_SAVE_KEY, static_cast<int>(i));
        // The kit's texts come from the same table, so it is told only after the new table has
        // loaded.
        kx_TextTable::LanguageChanged();
        LocalizeSceneTexts();
        return;
    }
    fps::Log::Warning("SetLanguage error: localeCode " + localeCode + "is not found");
}

fps::Transform* Localizator::GetObjectForLocalization(const std::string& componentPath) {
    fps::SceneObject* canvas = _uiCanvas.Get();
    // An unset canvas and a path that leads nowhere give the same warning and a null result, which
    // callers must test.
    fps::Transform* found = canvas ? canvas->GetTransform().Find(componentPath) : nullptr;
    if (!found) fps::Log::Warning("Localization find error: no object " + componentPath);
    return found;
}

void Localizator::LocalizeUIText(const std::string& componentPath, const std::string& key,
                                 std::optional<std::string> param,
                                 std::optional<std::string> param2,
                                 std::optional<std::string> param3,
                                 std::optional<std::string> param4) {
    fps::Transform* target = GetObjectForLocalization(componentPath);
    if (!target) return;
    fps::Text* text = target->Owner().GetComponent<fps::Text>();
    if (!text) {
        fps::Log::Warning("LocalizeUIText error: no Text widget on " + componentPath);
        return;
    }
    I18nArgs args;
    // Stopping at the first absent parameter keeps the placeholder numbers in step: with param and
    // param3 given but not param2, only {0} is filled and param3 is dropped.
    for (const auto* p : {&param, &param2, &param3, &param4}) {
        if (!*p) break;
        args.emplace_back(**p);
    }
    // The key is not remembered, so a later language switch does not redo this text; the caller
    // has to write it again.
    text->SetText(_i18n->__(key, args));
}
