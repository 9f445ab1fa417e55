#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/localization/I18nArg.h"

// The locale table of the current language: one JSON object per language in
// the resource file "<contentRoot>/resources/<localePath><code>.json"
// ("Locales/ru" by default). Each member maps a key to a text, or to an
// object with plural forms: "zero", "one" and "other", and where the
// language needs them "two", "few" and "many". Texts may hold the
// placeholders {0}, {1}, ... (see FormatText).
//
// The table is loaded lazily by the first lookup, or by any Configure, and
// replaced whenever the locale changes to a supported code. A table file that
// is missing or malformed is reported once, as an error naming the file and
// the place in it; the switch then changes nothing: the previous table, code
// and path stay, so lookups keep serving the language GetLocale() reports.
class I18n {
public:
    // The supported codes, in switching order.
    static const std::vector<std::string>& DefaultLocales();

    static I18n& instance();

    static void SetLocale(const std::string& newLocale);
    static void SetPath(const std::string& localePath);
    // Each argument given replaces the path prefix, the current code, the
    // missing-text logging and the supported codes; then InitConfig(). When
    // the table does not load, the path and code go back to their values.
    static void Configure(std::optional<std::string> localePath,
                          std::optional<std::string> newLocale,
                          std::optional<bool> logMissing = std::nullopt,
                          std::optional<std::vector<std::string>> locales = std::nullopt);
    // Loads the current code's table when the code is supported; otherwise
    // logs it (when logging is on) and keeps the previous table.
    static void InitConfig();
    // The next supported code, wrapping after the last; an unsupported
    // current code leads to the first. Codes whose table does not load are
    // passed over.
    static void SwitchLocale();
    static const std::string& GetLocale();
    static const std::vector<std::string>& Locales();
    static const std::string& LocalePath();
    // The first state of a run: "en", "Locales/", logging on, the 13 codes,
    // no table loaded. For tests and for switching content folders.
    static void Reset();

    // The translation of `key`, formatted with `args` when there are any. A
    // missing key returns the key itself and is logged.
    std::string __(const std::string& key, const I18nArgs& args = {});
    // Like __, but a missing key gives an empty text and is not logged.
    std::string GetIfExist(const std::string& key, const I18nArgs& args = {});
    bool IsExist(const std::string& key);
    // The plural form for the count in the first argument. An entry with
    // only "zero", "one" and "other" takes "zero" for 0, "one" for 1 and -1,
    // "other" for the rest, with no fallback between forms. An entry that
    // also gives "two", "few" or "many" takes its "zero" text for 0 when it
    // has one, else the form the language's plural rule picks, else
    // "other", else the three-form choice.
    std::string FindSingularOrPlural(const std::string& key, const I18nArgs& args);
    // 0 for no count, a non-number or 0; 1 for 1 and -1 (and true); another
    // value otherwise (2 for fractions).
    int GetCountAmount(const I18nArgs& args);
    static bool IsNumeric(const I18nArg& value);

private:
    I18n() = default;
    std::string Translate(const std::string& key, const I18nArgs& args, bool logMissing);
};
