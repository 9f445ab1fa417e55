/*
 * Pins down how a text is found by key in a JSON table per locale, and what is shown and logged
 * when a key, a plural form, a table or a locale is wanting. A lookup finds a text or a set of
 * plural forms, lets the first argument pick the form, then fills the placeholders. Locale, path,
 * supported list and table belong to one shared I18n, so the fixture resets it around each test.
 * Most checks compare the returned text together with the log, since a fallback can look right and
 * still have reported an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/localization/I18n.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::LogLevel;
using fps::test::TestWorld;

// A world over a temporary content folder with two small locale tables.
class I18nTest : public ::testing::Test {
protected:
    // The tables are written before the first lookup because they load lazily from the content
    // folder at that point; the reset first drops what an earlier test may have loaded.
    void SetUp() override {
        I18n::Reset();
        tw = TestWorld::WithTempContent();
        tw->WriteContent("resources/Locales/en.json", R"({
            "greeting": "Hello, {0}! You have {1} new {2}.",
            "plain": "Nothing to replace",
            "braces": "{{literal}} and {0}",
            "score": "Score {0:F1} / {1:D3}",
            "enemies": {"zero": "No enemies", "one": "{0} enemy", "other": "{0} enemies"},
            "partial": {"one": "{0} thing", "other": "{0} things"}
        })");
        tw->WriteContent("resources/Locales/ru.json", R"({"plain": "Нечего заменять"})");
    }
    void TearDown() override { I18n::Reset(); }
    I18n& i18n() { return I18n::instance(); }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(I18nTest, PluralFormFollowsTheFirstArgument) {
    struct Case {
        const char* what;
        I18nArg count;
        const char* expected;
    };
    // The sign is dropped for the choice but kept in the text: -1 picks "one" and prints "-1
    // enemy". A fraction is neither zero nor one, so 0.5 goes to "other".
    const Case cases[] = {
        {"zero", 0, "No enemies"},
        {"one", 1, "1 enemy"},
        {"minus one counts as one", -1, "-1 enemy"},
        {"two", 2, "2 enemies"},
        {"a fraction is other", 0.5, "0.5 enemies"},
        {"one and a half is other", 1.5f, "1.5 enemies"},
        {"minus one as a float is one", -1.0f, "-1 enemy"},
        {"a 64-bit count", std::int64_t{7}, "7 enemies"},
        {"a 16-bit count", std::int16_t{1}, "1 enemy"},
        {"true counts as one", true, "True enemy"},
        {"false counts as zero", false, "No enemies"},
        // Unsigned integers, bytes and texts are not counts: the zero form.
        {"an unsigned count is not numeric", 5u, "No enemies"},
        {"a byte is not numeric", std::uint8_t{1}, "No enemies"},
        {"a text is not numeric", "3", "No enemies"},
        {"nothing", nullptr, "No enemies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(i18n().__("enemies", {c.count}), c.expected);
    }
    EXPECT_EQ(i18n().__("enemies"), "No enemies");  // no arguments: zero, unformatted
    EXPECT_TRUE(tw->log().Lines().empty());
}

TEST_F(I18nTest, CountAmountAndNumericKinds) {
    EXPECT_EQ(i18n().GetCountAmount({}), 0);
    EXPECT_EQ(i18n().GetCountAmount({-7}), 7);
    // A fraction is reported as 2, which leads to "other"; cutting it down to 0 would announce "No
    // enemies" for half of one.
    EXPECT_EQ(i18n().GetCountAmount({0.5}), 2);
    EXPECT_EQ(i18n().GetCountAmount({-1.0}), 1);
    EXPECT_EQ(i18n().GetCountAmount({"1", 1}), 0);  // only the first argument counts
    // Two to the power of 40 does not fit 32 bits and is held at the largest int. Plain truncation
    // would leave 0, as its low 32 bits are zero, and so pick the wrong form.
    EXPECT_EQ(i18n().GetCountAmount({std::int64_t{1} << 40}), INT32_MAX);

    EXPECT_TRUE(I18n::IsNumeric(std::int16_t{1}));
    EXPECT_TRUE(I18n::IsNumeric(3));
    EXPECT_TRUE(I18n::IsNumeric(std::int64_t{3}));
    EXPECT_TRUE(I18n::IsNumeric(2.5f));
    EXPECT_TRUE(I18n::IsNumeric(2.5));
    EXPECT_TRUE(I18n::IsNumeric(false));
    // Among whole numbers only signed ones of 16 bits or more, and bool, count. A container's size
    // is unsigned, so pass it as a signed number to get the right form.
    EXPECT_FALSE(I18n::IsNumeric(std::int8_t{1}));
    EXPECT_FALSE(I18n::IsNumeric(std::uint8_t{1}));
    EXPECT_FALSE(I18n::IsNumeric(std::uint16_t{1}));
    EXPECT_FALSE(I18n::IsNumeric(1u));
    EXPECT_FALSE(I18n::IsNumeric(std::uint64_t{1}));
    EXPECT_FALSE(I18n::IsNumeric("1"));
    EXPECT_FALSE(I18n::IsNumeric('1'));
    EXPECT_FALSE(I18n::IsNumeric(I18nArg{}));
}

TEST_F(I18nTest, MissingPluralFormHasNoFallback) {
    // Zero asks for a "zero" text, which this entry lacks; "other" is not tried in its place, and
    // the key itself is shown.
    EXPECT_EQ(i18n().__("partial", {0}), "partial");
    EXPECT_TRUE(tw->log().Contains("Missing singPlurKey:zero for:partial"));
    EXPECT_EQ(i18n().__("partial", {2}), "2 things");
}

TEST_F(I18nTest, PlaceholdersTakeArgumentsInOrder) {
    struct Case {
        const char* what;
        const char* key;
        I18nArgs args;
        const char* expected;
    };
    // Giving at least one argument is what turns formatting on, so doubled braces collapse only
    // then. F1 rounds 2.26 to 2.3; D3 pads 7 to 007 and does not count the minus sign, giving
    // -007. A placeholder whose pattern does not suit its argument stays as written.
    const Case cases[] = {
        {"mixed kinds", "greeting", {"Ana", 3, "messages"}, "Hello, Ana! You have 3 new messages."},
        {"no arguments: placeholders untouched",
         "greeting",
         {},
         "Hello, {0}! You have {1} new {2}."},
        {"too few arguments: the rest stay visible",
         "greeting",
         {"Ana"},
         "Hello, Ana! You have {1} new {2}."},
        {"floats in their shortest form",
         "greeting",
         {87.5f, 100.0f, true},
         "Hello, 87.5! You have 100 new True."},
        {"escaped braces", "braces", {1}, "{literal} and 1"},
        {"escaped braces without arguments stay as written", "braces", {}, "{{literal}} and {0}"},
        {"fixed decimals and padded integers", "score", {2.26, 7}, "Score 2.3 / 007"},
        {"padding a negative number", "score", {1, -7}, "Score 1.0 / -007"},
        {"a pattern that does not fit stays", "score", {"x", 1.5}, "Score {0:F1} / {1:D3}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(i18n().__(c.key, c.args), c.expected);
    }
    // Only the first {0} can be filled. A name, an empty pair, an index past the one argument and
    // an unclosed brace are copied through.
    EXPECT_EQ(FormatText("{0} {x} {} {99999999} {0", {1}), "1 {x} {} {99999999} {0");
}

TEST_F(I18nTest, MissingKeysShowTheKeyAndAreLogged) {
    EXPECT_EQ(i18n().__("no.such.key", {1}), "no.such.key");
    EXPECT_TRUE(tw->log().Contains("Missing translation for:no.such.key"));
    tw->log().Clear();
    EXPECT_EQ(i18n().GetIfExist("no.such.key"), "");
    EXPECT_EQ(i18n().GetIfExist("greeting", {"Bo", 1, "x"}), "Hello, Bo! You have 1 new x.");
    EXPECT_FALSE(i18n().IsExist("no.such.key"));
    EXPECT_TRUE(i18n().IsExist("plain"));
    EXPECT_TRUE(tw->log().Lines().empty());

    // With logging off, nothing is logged, but the key still shows.
    I18n::Configure(std::nullopt, std::nullopt, false);
    EXPECT_EQ(i18n().__("no.such.key"), "no.such.key");
    EXPECT_TRUE(tw->log().Lines().empty());
}

TEST_F(I18nTest, SwitchLocaleWrapsAroundTheSupportedList) {
    // SwitchLocale passes over codes whose table does not load, so each remaining default code
    // needs a file; SetUp has written "en" and "ru" already.
    for (const std::string& code : I18n::DefaultLocales())
        if (code != "en" && code != "ru")
            tw->WriteContent("resources/Locales/" + code + ".json",
                             R"({"plain": ")" + code + "\"}");
    tw->log().Clear();
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {{"en", "ru"}, {"ru", "es"}, {"tr", "ko"}, {"ko", "en"}};
    for (const Case& c : cases) {
        // An empty option leaves its setting alone: here the path stays, the locale becomes the
        // starting code and logging goes off.
        I18n::Configure(std::nullopt, c.from, false);
        I18n::SwitchLocale();
        EXPECT_EQ(I18n::GetLocale(), c.to) << "from " << c.from;
    }
    // Every code is visited once before coming back.
    I18n::SetLocale("en");
    std::vector<std::string> seen;
    // Thirteen is the length of the default list; the loop must follow it when a locale is added
    // or removed.
    for (int i = 0; i < 13; ++i) {
        seen.push_back(I18n::GetLocale());
        I18n::SwitchLocale();
    }
    EXPECT_EQ(seen, I18n::DefaultLocales());
    EXPECT_EQ(I18n::GetLocale(), "en");
    // An unsupported current code leads to the first entry.
    I18n::SetLocale("xx");
    I18n::SwitchLocale();
    EXPECT_EQ(I18n::GetLocale(), "en");
}

TEST_F(I18nTest, UnsupportedLocaleIsLoggedAndThePreviousTableStays) {
    I18n::SetLocale("ru");
    EXPECT_EQ(i18n().__("plain"), "Нечего заменять");
    tw->log().Clear();
    I18n::SetLocale("xx");
    // An unsupported code is still taken as the current one while the old table serves on. A
    // supported code whose table fails to load is treated the other way: the old code is kept.
    EXPECT_EQ(I18n::GetLocale(), "xx");
    EXPECT_TRUE(tw->log().Contains("Missing: locale [xx] not found in supported list"));
    EXPECT_EQ(i18n().__("plain"), "Нечего заменять");
    // A narrower supported list given by Configure counts too.
    I18n::Configure(std::nullopt, "en", std::nullopt, std::vector<std::string>{"ru"});
    EXPECT_TRUE(tw->log().Contains("Missing: locale [en] not found in supported list"));
    EXPECT_EQ(i18n().__("plain"), "Нечего заменять");
}

TEST_F(I18nTest, TableLoadsLazilyFromThePathPrefix) {
    tw->WriteContent("resources/Other/en.json", R"({"plain": "From the other folder"})");
    EXPECT_EQ(i18n().__("plain"), "Nothing to replace");  // first lookup loads "Locales/en"
    // The path is a prefix put straight before the code, so its closing slash is needed: "Other/"
    // and "en" give Other/en.json.
    I18n::SetPath("Other/");
    EXPECT_EQ(I18n::LocalePath(), "Other/");
    EXPECT_EQ(i18n().__("plain"), "From the other folder");
}

TEST_F(I18nTest, BadTablesGiveOneErrorNamingFileAndPlace) {
    struct Case {
        const char* what;
        const char* text;
        const char* where;
    };
    // A syntax error is placed by line number, here the third. A well-formed file with wrong
    // content is placed by a JSON Pointer, in which a slash inside a key is written ~1, so "a/b"
    // becomes a~1b.
    const Case cases[] = {
        {"not JSON", "{\n  \"a\": \"b\",\n  oops\n}", "de.json:3:"},
        {"not an object", "[\"a\"]", "de.json: at /"},
        {"a number for a text", R"({"ok": "x", "count": 3})", "de.json: at /count"},
        {"a plural form that is not a text", R"({"n": {"one": "a", "other": 2}})",
         "de.json: at /n/other"},
        {"an unknown plural form", R"({"n": {"one": "a", "several": "b"}})",
         "de.json: at /n/several"},
        {"a key with a slash", R"({"a/b": null})", "de.json: at /a~1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        I18n::SetLocale("en");
        tw->WriteContent("resources/Locales/de.json", c.text);
        tw->log().Clear();
        I18n::SetLocale("de");
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("[de]"), std::string::npos) << errors[0];
        // The previous language keeps serving and is the one reported, and
        // lookups do not repeat the error.
        EXPECT_EQ(I18n::GetLocale(), "en");
        EXPECT_EQ(i18n().__("plain"), "Nothing to replace");
        EXPECT_EQ(tw->log().Texts(LogLevel::Error).size(), 1u);
    }
}

// Unlike "xx" above, "ja" is in the supported list, so its missing file is a load error and the
// switch is undone.
TEST_F(I18nTest, MissingTableFileIsAnErrorAndTheSwitchChangesNothing) {
    // Before any table is loaded: the code stays "en", whose table then loads.
    I18n::SetLocale("ja");
    auto errors = tw->log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Locales/ja.json"), std::string::npos) << errors[0];
    EXPECT_EQ(I18n::GetLocale(), "en");
    EXPECT_EQ(i18n().__("plain"), "Nothing to replace");
    EXPECT_EQ(tw->log().Texts(LogLevel::Error).size(), 1u);
}

TEST_F(I18nTest, FailedSwitchKeepsCodePathAndTableTogether) {
    I18n::SetLocale("ru");
    tw->WriteContent("resources/Locales/de.json", "{ broken");
    tw->WriteContent("resources/Other/ru.json", R"({"plain": "Из другой папки"})");
    struct Case {
        const char* what;
        std::optional<std::string> path, locale;
    };
    // Nothing of a failed request is kept. In the last case Other/de.json does not exist, so
    // neither the folder nor the code changes, though Other/ru.json is there and would load.
    const Case cases[] = {
        {"a damaged table", std::nullopt, "de"},
        {"a table missing from the list's folder", std::nullopt, "ja"},
        {"a folder without the current table", "Nowhere/", std::nullopt},
        {"a new folder and code together", "Other/", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw->log().Clear();
        I18n::Configure(c.path, c.locale);
        EXPECT_EQ(tw->log().Texts(LogLevel::Error).size(), 1u);
        EXPECT_EQ(I18n::GetLocale(), "ru");
        EXPECT_EQ(I18n::LocalePath(), "Locales/");
        EXPECT_EQ(i18n().__("plain"), "Нечего заменять");
    }
    // A folder that has the table still switches.
    I18n::SetPath("Other/");
    EXPECT_EQ(I18n::LocalePath(), "Other/");
    EXPECT_EQ(i18n().__("plain"), "Из другой папки");
}

TEST_F(I18nTest, SwitchLocalePassesOverTablesThatDoNotLoad) {
    tw->WriteContent("resources/Locales/es.json", "[");  // damaged; "de" after it is missing
    tw->WriteContent("resources/Locales/fr.json", R"({"plain": "Rien à remplacer"})");
    I18n::SetLocale("ru");
    // After "ru" the list goes on with "es", which is damaged, "de", which has no file, and "fr",
    // the first that loads.
    I18n::SwitchLocale();
    EXPECT_EQ(I18n::GetLocale(), "fr");
    EXPECT_EQ(i18n().__("plain"), "Rien à remplacer");
    // With no other table loading, the switch wraps around to the current one.
    I18n::Configure(std::nullopt, "en", std::nullopt, std::vector<std::string>{"en", "es", "de"});
    // Both "es" and "de" fail, so the search comes back to its starting code and stops there with
    // the same table.
    I18n::SwitchLocale();
    EXPECT_EQ(I18n::GetLocale(), "en");
    EXPECT_EQ(i18n().__("plain"), "Nothing to replace");
}

// Entries whose forms name their plural category, for telling the choice apart.
const char* kLanguageForms = R"({
    "n": {"zero": "zero {0}", "one": "one {0}", "few": "few {0}", "many": "many {0}",
          "other": "other {0}"},
    "noZero": {"one": "one {0}", "few": "few {0}", "many": "many {0}", "other": "other {0}"},
    "noMany": {"zero": "zero {0}", "one": "one {0}", "few": "few {0}", "other": "other {0}"},
    "fewOnly": {"one": "one {0}", "few": "few {0}"},
    "three": {"zero": "zero {0}", "one": "one {0}", "other": "other {0}"}
})";

TEST_F(I18nTest, LanguageFormsFollowTheLanguagesPluralRule) {
    // The CLDR rules: Russian and Ukrainian take "one" for 1, 21, 31...
    // (not 11), "few" for 2-4, 22-24... (not 12-14), "many" for the other
    // whole numbers; Polish takes "one" for 1 alone. Fractions are "other".
    struct Case {
        I18nArg count;
        const char* ru;
        const char* pl;
    };
    // The rule looks at the last digits of the count without its sign. 104 ends in 4 but not in 12
    // to 14, so it is "few"; 21 is "one" in Russian and "many" in Polish, which tells the two
    // rules apart. 22.0 is whole and counts like 22.
    const Case cases[] = {
        {1, "one 1", "one 1"},
        {2, "few 2", "few 2"},
        {5, "many 5", "many 5"},
        {11, "many 11", "many 11"},
        {12, "many 12", "many 12"},
        {21, "one 21", "many 21"},
        {22, "few 22", "few 22"},
        {25, "many 25", "many 25"},
        {0.5, "other 0.5", "other 0.5"},
        {1.5f, "other 1.5", "other 1.5"},
        {std::int64_t{104}, "few 104", "few 104"},
        {-21, "one -21", "many -21"},
        {22.0, "few 22", "few 22"},
        {true, "one True", "one True"},
        {0, "zero 0", "zero 0"},  // the "zero" text names the empty count
    };
    for (const char* code : {"ru", "uk", "pl"}) {
        // Written before the switch, since SetLocale reads the file; for "ru" it replaces the
        // table from SetUp.
        tw->WriteContent(std::string("resources/Locales/") + code + ".json", kLanguageForms);
        I18n::SetLocale(code);
        for (const Case& c : cases) {
            const char* expected = std::string(code) == "pl" ? c.pl : c.ru;
            EXPECT_EQ(i18n().__("n", {c.count}), expected) << code << " " << c.count.ToText();
        }
    }
    EXPECT_TRUE(tw->log().Lines().empty());
}

TEST_F(I18nTest, LanguageFormsFallBackToOtherThenToTheThreeFormChoice) {
    struct Case {
        const char* code;
        const char* key;
        I18nArgs args;
        const char* expected;
    };
    // An entry with a "few" text goes first by the language's rule, then to "other", then to the
    // choice between zero, one and other. Russian 5 asks for "many", which noMany lacks, and gets
    // "other"; Japanese 1 asks for "other", which fewOnly lacks, and ends at "one". The entry
    // "three" skips the rule, so 21 is "other" there and not "one".
    const Case cases[] = {
        {"ru", "noZero", {0}, "many 0"},   // no "zero" text: the rule's form
        {"ru", "noZero", {}, "many {0}"},  // no count counts as 0
        {"ru", "noMany", {5}, "other 5"},  // the rule's form is absent
        {"ru", "fewOnly", {3}, "few 3"},
        {"ja", "fewOnly", {1}, "one 1"},    // Japanese has only "other"
        {"ru", "three", {21}, "other 21"},  // three forms: the rule is not used
        {"ru", "three", {0.5}, "other 0.5"},
        {"ru", "three", {-1}, "one -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        tw->WriteContent(std::string("resources/Locales/") + c.code + ".json", kLanguageForms);
        I18n::SetLocale(c.code);
        EXPECT_EQ(i18n().__(c.key, c.args), c.expected);
    }
    EXPECT_TRUE(tw->log().Lines().empty());
    // Neither the rule's form, nor "other", nor the three-form choice.
    I18n::SetLocale("ru");
    // Five asks for "many", then "other", then the simple choice, which is "other" again; the log
    // names this last form.
    EXPECT_EQ(i18n().__("fewOnly", {5}), "fewOnly");
    EXPECT_TRUE(tw->log().Contains("Missing singPlurKey:other for:fewOnly"));
}

TEST_F(I18nTest, TheRuleBelongsToTheTableShown) {
    tw->WriteContent("resources/Locales/pl.json", kLanguageForms);
    I18n::SetLocale("pl");
    I18n::SetLocale("xx");  // unsupported: the Polish table stays, and its rule
    // Russian would give "one 21", so "many 21" proves that the Polish rule still goes with the
    // Polish table.
    EXPECT_EQ(i18n().__("n", {21}), "many 21");
    tw->WriteContent("resources/Locales/ru.json", "{");
    I18n::SetLocale("ru");  // does not load
    EXPECT_EQ(i18n().__("n", {21}), "many 21");
}

}  // namespace
