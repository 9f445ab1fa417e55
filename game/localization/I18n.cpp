#include "game/localization/I18n.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/localization/LanguagePluralRule.h"

namespace {

// The plural categories a table may give, as CLDR names them.
constexpr std::array<const char*, 6> kForms = {"zero", "one", "two", "few", "many", "other"};
enum Form : std::size_t { Zero, One, Two, Few, Many, Other };

std::optional<std::size_t> FormIndex(std::string_view name) {
    for (std::size_t i = 0; i < kForms.size(); ++i)
        if (name == kForms[i]) return i;
    return std::nullopt;
}

struct Entry {
    bool plural = false;
    // Whether the entry gives a form beyond "zero", "one" and "other"; only
    // such entries are chosen by the language's plural rule.
    bool languageForms = false;
    std::string text;
    std::array<std::optional<std::string>, kForms.size()> forms;

    const std::optional<std::string>& FormNamed(std::string_view name) const {
        static const std::optional<std::string> none;
        std::optional<std::size_t> i = FormIndex(name);
        return i ? forms[*i] : none;
    }
};
using Table = std::unordered_map<std::string, Entry>;

enum class LoadOutcome { Loaded, Unsupported, Failed };

// The shared state of the table, in the order of its documentation.
struct State {
    std::unique_ptr<Table> translationData;
    // The plural rule of the table's language, made when the table needs it.
    std::unique_ptr<LanguagePluralRule> pluralRule;
    std::vector<std::string> locales = I18n::DefaultLocales();
    std::string _currentLocale = "en";
    std::string _localePath = "Locales/";
    bool _isLoggingMissing = true;
};

State& S() {
    static State s;
    return s;
}

std::string ContentRoot() {
    if (fps::World* w = fps::World::CurrentOrNull()) return w->ContentRoot();
    const char* env = std::getenv("FPS_CONTENT_DIR");
    return env && *env ? env : "content";
}

std::string PointerTo(const std::string& key) {
    std::string p = "/";
    for (char c : key) {
        if (c == '~')
            p += "~0";
        else if (c == '/')
            p += "~1";
        else
            p += c;
    }
    return p;
}

// Checks the shape of a table and builds it; the first fault is reported.
bool BuildTable(const nlohmann::json& j, const std::string& file, Table& out,
                fps::LoadError& error) {
    if (!j.is_object()) {
        error = {file, "/", "a locale table is one JSON object of keys to texts"};
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        Entry e;
        if (v.is_string()) {
            e.text = v.get<std::string>();
        } else if (v.is_object()) {
            e.plural = true;
            for (auto f = v.begin(); f != v.end(); ++f) {
                std::string where = PointerTo(key) + PointerTo(f.key());
                if (!f.value().is_string()) {
                    error = {file, where, "a plural form must be a text"};
                    return false;
                }
                std::optional<std::size_t> form = FormIndex(f.key());
                if (!form) {
                    error = {file, where,
                             "unknown plural form '" + f.key() +
                                 "' (the forms are \"zero\", \"one\", \"two\", \"few\", "
                                 "\"many\" and \"other\")"};
                    return false;
                }
                e.forms[*form] = f.value().get<std::string>();
                if (*form == Two || *form == Few || *form == Many) e.languageForms = true;
            }
        } else {
            error = {file, PointerTo(key),
                     "expected a text or an object of plural forms for key '" + key + "'"};
            return false;
        }
        out.emplace(key, std::move(e));
    }
    return true;
}

LoadOutcome LoadCurrent() {
    State& s = S();
    std::string file = ContentRoot() + "/resources/" + s._localePath + s._currentLocale + ".json";
    nlohmann::json j;
    fps::LoadError error;
    auto table = std::make_unique<Table>();
    if (fps::ReadJsonFile(file, j, error) && BuildTable(j, file, *table, error)) {
        bool languageForms = false;
        for (const auto& [key, entry] : *table)
            languageForms = languageForms || entry.languageForms;
        s.pluralRule =
            languageForms ? std::make_unique<LanguagePluralRule>(s._currentLocale) : nullptr;
        s.translationData = std::move(table);
        return LoadOutcome::Loaded;
    }
    fps::Log::Error("Locale table [" + s._currentLocale + "] not loaded: " + error.Message());
    return LoadOutcome::Failed;
}

LoadOutcome LoadIfSupported() {
    State& s = S();
    for (const std::string& code : s.locales)
        if (code == s._currentLocale) return LoadCurrent();
    if (s._isLoggingMissing)
        fps::Log::Info("Missing: locale [" + s._currentLocale + "] not found in supported list");
    return LoadOutcome::Unsupported;
}

Table& Data() {
    if (!S().translationData) I18n::InitConfig();
    // A first table that is unsupported or does not load leaves an empty one,
    // so lookups show their keys and the fault is reported only once.
    if (!S().translationData) S().translationData = std::make_unique<Table>();
    return *S().translationData;
}

// The plural rule's category for the count in the first argument, read as
// GetCountAmount reads it (no count or a non-number is 0).
std::string LanguageForm(const LanguagePluralRule& rule, const I18nArgs& args) {
    if (args.empty() || !I18n::IsNumeric(args[0])) return rule.Select(std::int64_t{0});
    const I18nArg& a = args[0];
    if (a.GetKind() == I18nArg::Kind::Bool) return rule.Select(std::int64_t{a.AsBool() ? 1 : 0});
    if (a.IsSigned()) return rule.Select(a.AsInt());
    return rule.Select(a.AsReal());
}

}  // namespace

const std::vector<std::string>& I18n::DefaultLocales() {
    static const std::vector<std::string> codes = {"en", "ru", "es", "de",    "fr", "pl", "pt-BR",
                                                   "uk", "it", "ja", "zh-CN", "tr", "ko"};
    return codes;
}

I18n& I18n::instance() {
    static I18n single;
    return single;
}

void I18n::SetLocale(const std::string& newLocale) {
    Configure(std::nullopt, newLocale, std::nullopt, std::nullopt);
}

void I18n::SetPath(const std::string& localePath) {
    Configure(localePath, std::nullopt, std::nullopt, std::nullopt);
}

void I18n::Configure(std::optional<std::string> localePath, std::optional<std::string> newLocale,
                     std::optional<bool> logMissing,
                     std::optional<std::vector<std::string>> locales) {
    State& s = S();
    std::string previousPath = s._localePath, previousLocale = s._currentLocale;
    if (localePath) s._localePath = *localePath;
    if (newLocale) s._currentLocale = *newLocale;
    if (logMissing) s._isLoggingMissing = *logMissing;
    if (locales) s.locales = *locales;
    // A table that does not load changes nothing: the code and path go back to
    // those of the texts still shown, so the run never reports one language
    // while showing another.
    if (LoadIfSupported() == LoadOutcome::Failed) {
        s._localePath = std::move(previousPath);
        s._currentLocale = std::move(previousLocale);
    }
}

void I18n::InitConfig() {
    LoadIfSupported();
}

void I18n::SwitchLocale() {
    State& s = S();
    if (s.locales.empty()) return;
    std::size_t next = 0;
    for (std::size_t i = 0; i < s.locales.size(); ++i)
        if (s.locales[i] == s._currentLocale) {
            next = (i + 1) % s.locales.size();
            break;
        }
    // A language whose table does not load is passed over, so one damaged
    // file cannot stop the switch from reaching the others.
    for (std::size_t tried = 0; tried < s.locales.size(); ++tried) {
        std::string code = s.locales[(next + tried) % s.locales.size()];
        SetLocale(code);
        if (s._currentLocale == code) return;
    }
}

const std::string& I18n::GetLocale() {
    return S()._currentLocale;
}
const std::vector<std::string>& I18n::Locales() {
    return S().locales;
}
const std::string& I18n::LocalePath() {
    return S()._localePath;
}

void I18n::Reset() {
    S() = State{};
}

std::string I18n::Translate(const std::string& key, const I18nArgs& args, bool logMissing) {
    Table& table = Data();
    auto it = table.find(key);
    if (it == table.end()) {
        if (!logMissing) return {};
        if (S()._isLoggingMissing) fps::Log::Info("Missing translation for:" + key);
        return key;
    }
    std::string text = it->second.plural ? FindSingularOrPlural(key, args) : it->second.text;
    return args.empty() ? text : FormatText(text, args);
}

std::string I18n::__(const std::string& key, const I18nArgs& args) {
    return Translate(key, args, true);
}

std::string I18n::GetIfExist(const std::string& key, const I18nArgs& args) {
    return Translate(key, args, false);
}

bool I18n::IsExist(const std::string& key) {
    return Data().count(key) > 0;
}

std::string I18n::FindSingularOrPlural(const std::string& key, const I18nArgs& args) {
    int n = GetCountAmount(args);
    Form form = n == 0 ? Zero : (n == 1 ? One : Other);
    Table& table = Data();
    auto it = table.find(key);
    if (it != table.end() && it->second.plural) {
        const Entry& e = it->second;
        // An entry with the language's own forms follows the language's rule,
        // except that a "zero" text, when given, still names the empty count.
        if (e.languageForms && S().pluralRule && !(form == Zero && e.forms[Zero])) {
            const std::optional<std::string>& text =
                e.FormNamed(LanguageForm(*S().pluralRule, args));
            if (text) return *text;
            if (e.forms[Other]) return *e.forms[Other];
        }
        if (e.forms[form]) return *e.forms[form];
    }
    if (S()._isLoggingMissing)
        fps::Log::Info(std::string("Missing singPlurKey:") + kForms[form] + " for:" + key);
    return key;
}

int I18n::GetCountAmount(const I18nArgs& args) {
    if (args.empty() || !IsNumeric(args[0])) return 0;
    const I18nArg& a = args[0];
    if (a.GetKind() == I18nArg::Kind::Bool) return a.AsBool() ? 1 : 0;
    if (a.IsSigned()) {
        std::int64_t v = a.AsInt();
        if (v == 1 || v == -1) return 1;
        if (v == 0) return 0;
        // The magnitude, kept within int (any value but 0 and 1 picks "other").
        if (v < -std::numeric_limits<int>::max() || v > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        return static_cast<int>(v < 0 ? -v : v);
    }
    double x = a.AsReal();
    if (std::fabs(x) == 1.0) return 1;
    if (x == 0.0) return 0;
    double m = std::fabs(x);
    if (m == std::floor(m) && m < std::numeric_limits<int>::max()) return static_cast<int>(m);
    return 2;
}

bool I18n::IsNumeric(const I18nArg& value) {
    switch (value.GetKind()) {
        case I18nArg::Kind::Int16:
        case I18nArg::Kind::Int32:
        case I18nArg::Kind::Int64:
        case I18nArg::Kind::Float:
        case I18nArg::Kind::Double:
        case I18nArg::Kind::Bool:
            return true;
        default:
            return false;
    }
}
