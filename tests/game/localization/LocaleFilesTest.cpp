/*
 * Checks the shipped locale tables in two ways: as raw JSON, and as finished texts looked up
 * through I18n. The raw checks take English as the reference and compare keys, shapes,
 * placeholders and wording with the other languages. Plain texts and plural entries are first
 * brought to one map of forms, so the same loops handle both. The lookup checks choose a locale
 * and then compare the text for given counts. The chosen locale is shared state, so the fixture
 * resets I18n before and after each test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "game/localization/I18n.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::LogLevel;
using json = nlohmann::json;

// Texts that read the same as in English on purpose: language and key.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"de", "hud.pause"},          {"de", "menu.level_number"}, {"de", "settings.vibration"},
    {"de", "hud.fire_auto"},      {"es", "hud.fire_auto"},     {"es", "hud.fire_semi"},
    {"fr", "hud.missions"},       {"fr", "results.dollars"},   {"fr", "settings.volume"},
    {"fr", "results.menu"},       {"fr", "hud.fire_auto"},     {"fr", "hud.fire_semi"},
    {"it", "settings.volume"},    {"it", "results.menu"},      {"it", "hud.fire_auto"},
    {"it", "hud.fire_semi"},      {"pl", "results.menu"},      {"pl", "hud.fire_auto"},
    {"pt-BR", "settings.volume"}, {"pt-BR", "results.menu"},   {"pt-BR", "hud.fire_auto"},
    {"pt-BR", "hud.fire_semi"},
};

// Keys whose caps read the same on every keyboard the languages use.
bool IsLatinKeyCap(const std::string& key) {
    static const std::set<std::string> caps = {"keys.tab", "keys.return", "keys.backspace",
                                               "keys.delete"};
    return caps.count(key) > 0;
}

// Every language's button shows its name in that language, in every table.
bool IsLanguageName(const std::string& key) {
    // A search limited to position 0, so this is true just for keys that begin with the prefix.
    return key.rfind("language.", 0) == 0;
}

// The plural forms a language may add to English's "zero", "one" and "other".
const std::set<std::string> kLanguageForms = {"two", "few", "many"};

std::string LocaleFile(const fps::test::TestWorld& tw, const std::string& code) {
    return tw.contentRoot() + "/resources/Locales/" + code + ".json";
}

json ReadTable(const std::string& path) {
    json j;
    fps::LoadError e;
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    // After a failure the caller still receives whatever j holds.
    EXPECT_TRUE(fps::ReadJsonFile(path, j, e)) << e.Message();
    return j;
}

// The forms of an entry: one text, or the plural forms by name.
std::map<std::string, std::string> Forms(const json& v) {
    // A plain text becomes a map with one entry under a fixed name, so it lines up with the same
    // entry in another language.
    if (v.is_string()) return {{"", v.get<std::string>()}};
    std::map<std::string, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it)
        out[it.key()] = it.value().get<std::string>();
    return out;
}

// The placeholders of a text ("{0}", "{1:F2}"), and whether anything outside
// them has letters to translate.
std::multiset<std::string> Placeholders(const std::string& text, bool* hasWords = nullptr) {
    // A multiset ignores order but counts repeats: "{0} of {1}" matches "{1}: {0}", while a text
    // with "{0}" twice does not match one that has it once.
    std::multiset<std::string> out;
    bool words = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An opening brace with no closing one after it is treated as ordinary text.
        std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            out.insert(text.substr(i, close - i + 1));
            // Jumps to the closing brace so letters inside a placeholder, such as the F in
            // "{1:F2}", do not count as words. The loop's increment then steps past the brace.
            i = close;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so Cyrillic and accented
        // letters count as words. The unsigned value matters: isalpha is undefined for negative
        // ones other than EOF.
        if (std::isalpha(c) || c >= 0x80) words = true;
    }
    if (hasWords) *hasWords = words;
    return out;
}

bool HasWords(const std::string& text) {
    bool words = false;
    // Just the flag is wanted here. "{0}/{1}" gives false, "{0} kills" gives true.
    Placeholders(text, &words);
    return words;
}

class LocaleFilesTest : public ::testing::Test {
protected:
    void SetUp() override { I18n::Reset(); }
    void TearDown() override { I18n::Reset(); }
    fps::test::TestWorld tw;  // the shipped content
};

TEST_F(LocaleFilesTest, EverySupportedLocaleLoadsWithoutErrors) {
    for (const std::string& code : I18n::DefaultLocales()) {
        SCOPED_TRACE(code);
        // Cleared for each language, so a logged line is reported against the locale that caused
        // it.
        tw.log().Clear();
        I18n::SetLocale(code);
        // The message is built on failure alone, when there is at least one line for front() to
        // return.
        EXPECT_TRUE(tw.log().Lines().empty()) << tw.log().Texts().front();
        EXPECT_TRUE(I18n::instance().IsExist("menu.play"));
    }
}

TEST_F(LocaleFilesTest, EveryLanguageHoldsEveryEnglishKeyInTheSameShape) {
    json en = ReadTable(LocaleFile(tw, "en"));
    ASSERT_TRUE(en.is_object());
    // An empty reference table would let the loops below pass without comparing anything.
    ASSERT_FALSE(en.empty());
    for (const std::string& code : I18n::DefaultLocales()) {
        if (code == "en") continue;
        SCOPED_TRACE(code);
        json table = ReadTable(LocaleFile(tw, code));
        ASSERT_TRUE(table.is_object());
        for (auto it = en.begin(); it != en.end(); ++it) {
            SCOPED_TRACE(it.key());
            // Must come before the indexing below, which would insert a null entry for a missing
            // key and hide the gap.
            ASSERT_TRUE(table.contains(it.key()));
            auto english = Forms(it.value());
            auto translated = Forms(table[it.key()]);
            // A text must stay a text and a plural entry a plural entry.
            ASSERT_EQ(table[it.key()].is_string(), it.value().is_string());
            for (const auto& [form, text] : english) {
                SCOPED_TRACE(form);
                // Stops before the indexing below, which would otherwise add the missing form to
                // the map.
                ASSERT_TRUE(translated.count(form));
                // The same placeholders, so every argument still shows.
                EXPECT_EQ(Placeholders(translated[form]), Placeholders(text));
            }
            // Forms of the language's own are plural forms with the placeholders of "other".
            for (const auto& [form, text] : translated) {
                // Forms shared with English were compared above. A plain text has just the shared
                // one, so the checks below are reached for plural entries alone.
                if (english.count(form)) continue;
                SCOPED_TRACE(form);
                EXPECT_TRUE(kLanguageForms.count(form));
                EXPECT_EQ(Placeholders(text), Placeholders(english["other"]));
            }
        }
        // The opposite direction: a key that exists in a translation but not in English is
        // reported too.
        for (auto it = table.begin(); it != table.end(); ++it)
            EXPECT_TRUE(en.contains(it.key())) << "key not in English: " << it.key();
    }
}

TEST_F(LocaleFilesTest, NoTextIsLeftInEnglish) {
    json en = ReadTable(LocaleFile(tw, "en"));
    for (const std::string& code : I18n::DefaultLocales()) {
        if (code == "en") continue;
        json table = ReadTable(LocaleFile(tw, code));
        for (auto it = en.begin(); it != en.end(); ++it) {
            if (!table.contains(it.key())) continue;  // reported by the test above
            auto translated = Forms(table[it.key()]);
            for (const auto& [form, text] : Forms(it.value())) {
                // Skips texts with nothing to translate and the listed exceptions. An exception
                // holds for one language and key: "hud.missions" may match English in "fr" but not
                // in "de".
                if (!HasWords(text) || kSameAsEnglish.count({code, it.key()}) ||
                    IsLanguageName(it.key()) || IsLatinKeyCap(it.key()))
                    continue;
                // An exact comparison. A form missing from the translation passes here and is
                // reported by the shape test instead.
                EXPECT_NE(translated[form], text)
                    << code << ": '" << it.key() << "' " << form << " is still in English";
            }
        }
    }
}

TEST_F(LocaleFilesTest, PluralCountsReadNaturally) {
    I18n::SetLocale("en");
    // Zero has wording of its own instead of the "0 kills" that the general form would give.
    EXPECT_EQ(I18n::instance().__("hud.kills", {0}), "No kills");
    EXPECT_EQ(I18n::instance().__("hud.kills", {1}), "1 kill");
    EXPECT_EQ(I18n::instance().__("hud.kills", {12}), "12 kills");
    I18n::SetLocale("ru");
    EXPECT_EQ(I18n::instance().__("results.dollars_earned", {40}), "Заработано 40 долларов");
    EXPECT_EQ(I18n::instance().__("mission.level1.reach.Name"), "Доберитесь до точек маршрута");
}

TEST_F(LocaleFilesTest, SlavicCountsTakeTheirOwnForms) {
    // Every count the game shows has its few and many forms in these languages.
    for (const char* code : {"ru", "uk", "pl"}) {
        json table = ReadTable(LocaleFile(tw, code));
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Plain texts have no plural forms to check.
            if (!it.value().is_object()) continue;
            EXPECT_TRUE(it.value().contains("few")) << code << " " << it.key();
            EXPECT_TRUE(it.value().contains("many")) << code << " " << it.key();
        }
    }
    struct Case {
        const char* code;
        const char* key;
        // Takes whole numbers and fractions, so 0.5 can sit in the same table as 21.
        I18nArg count;
        const char* expected;
    };
    // Chosen around the points where the forms change. In Russian and Ukrainian 21 reads like 1,
    // 22 like 2 and 25 like 5. Polish differs at 21, which reads like 5. The fraction 0.5 takes
    // the same noun ending as 2 in all three, and 0 in Russian uses the separate zero text.
    const Case cases[] = {
        {"ru", "hud.kills", 1, "1 убийство"},
        {"ru", "hud.kills", 2, "2 убийства"},
        {"ru", "hud.kills", 5, "5 убийств"},
        {"ru", "hud.kills", 21, "21 убийство"},
        {"ru", "hud.kills", 22, "22 убийства"},
        {"ru", "hud.kills", 25, "25 убийств"},
        {"ru", "hud.kills", 0.5, "0.5 убийства"},
        {"ru", "hud.kills", 0, "Нет убийств"},
        {"ru", "hud.enemies_left", 21, "Остался 21 враг"},
        {"ru", "hud.enemies_left", 3, "Осталось 3 врага"},
        {"ru", "results.dollars_earned", 25, "Заработано 25 долларов"},
        {"ru", "results.experience_earned", 22, "Получено 22 очка опыта"},
        {"uk", "hud.kills", 1, "1 вбивство"},
        {"uk", "hud.kills", 2, "2 вбивства"},
        {"uk", "hud.kills", 5, "5 вбивств"},
        {"uk", "hud.kills", 21, "21 вбивство"},
        {"uk", "hud.kills", 22, "22 вбивства"},
        {"uk", "hud.kills", 25, "25 вбивств"},
        {"uk", "hud.kills", 0.5, "0.5 вбивства"},
        {"uk", "hud.enemies_left", 22, "Лишилося 22 вороги"},
        {"uk", "results.dollars_earned", 21, "Зароблено 21 долар"},
        {"uk", "results.experience_earned", 5, "Отримано 5 очок досвіду"},
        {"pl", "hud.kills", 1, "1 zabójstwo"},
        {"pl", "hud.kills", 2, "2 zabójstwa"},
        {"pl", "hud.kills", 5, "5 zabójstw"},
        {"pl", "hud.kills", 21, "21 zabójstw"},
        {"pl", "hud.kills", 22, "22 zabójstwa"},
        {"pl", "hud.kills", 25, "25 zabójstw"},
        {"pl", "hud.kills", 0.5, "0.5 zabójstwa"},
        {"pl", "hud.enemies_left", 1, "Został 1 wróg"},
        {"pl", "results.dollars_earned", 22, "Zarobiono 22 dolary"},
        {"pl", "results.experience_earned", 21, "Zdobyto 21 punktów doświadczenia"},
    };
    for (const Case& c : cases) {
        // Set for each case, since the lookup depends on the current locale and the table moves
        // through three of them.
        I18n::SetLocale(c.code);
        EXPECT_EQ(I18n::instance().__(c.key, {c.count}), c.expected)
            << c.code << " " << c.key << " " << c.count.ToText();
    }
    // The log is not cleared in this test, so this covers the loading and lookups of all the cases
    // above.
    EXPECT_TRUE(tw.log().Lines().empty());
}

}  // namespace
