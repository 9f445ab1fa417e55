#include "game/localization/I18n.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

struct Entry {
    bool plural = false;
    std::string text;
    std::optional<std::string> zero, one, other;
};
using Table = std::unordered_map<std::string, Entry>;

// The shared state of the table, in the order of its documentation.
struct State {
    std::unique_ptr<Table> translationData;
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
                std::string text = f.value().get<std::string>();
                if (f.key() == "zero")
                    e.zero = text;
                else if (f.key() == "one")
                    e.one = text;
                else if (f.key() == "other")
                    e.other = text;
                else {
                    error = {file, where,
                             "unknown plural form '" + f.key() +
                                 "' (the forms are \"zero\", \"one\" and \"other\")"};
                    return false;
                }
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

void LoadCurrent() {
    State& s = S();
    std::string file = ContentRoot() + "/resources/" + s._localePath + s._currentLocale + ".json";
    nlohmann::json j;
    fps::LoadError error;
    auto table = std::make_unique<Table>();
    if (fps::ReadJsonFile(file, j, error) && BuildTable(j, file, *table, error)) {
        s.translationData = std::move(table);
        return;
    }
    fps::Log::Error("Locale table [" + s._currentLocale + "] not loaded: " + error.Message());
    if (!s.translationData) s.translationData = std::make_unique<Table>();
}

Table& Data() {
    if (!S().translationData) I18n::InitConfig();
    // An unsupported first locale loads nothing; lookups then see an empty table.
    if (!S().translationData) S().translationData = std::make_unique<Table>();
    return *S().translationData;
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
    if (localePath) s._localePath = *localePath;
    if (newLocale) s._currentLocale = *newLocale;
    if (logMissing) s._isLoggingMissing = *logMissing;
    if (locales) s.locales = *locales;
    InitConfig();
}

void I18n::InitConfig() {
    State& s = S();
    for (const std::string& code : s.locales)
        if (code == s._currentLocale) return LoadCurrent();
    if (s._isLoggingMissing)
        fps::Log::Info("Missing: locale [" + s._currentLocale + "] not found in supported list");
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
    SetLocale(s.locales[next]);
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
    const char* form = n == 0 ? "zero" : (n == 1 ? "one" : "other");
    Table& table = Data();
    auto it = table.find(key);
    if (it != table.end() && it->second.plural) {
        const Entry& e = it->second;
        const std::optional<std::string>& text = n == 0 ? e.zero : (n == 1 ? e.one : e.other);
        if (text) return *text;
    }
    if (S()._isLoggingMissing)
        fps::Log::Info(std::string("Missing singPlurKey:") + form + " for:" + key);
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
