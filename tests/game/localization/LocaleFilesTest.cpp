#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "game/localization/I18n.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::LogLevel;
using json = nlohmann::json;

// Texts that are the same in every language on purpose.
const std::set<std::string> kSameInEveryLanguage = {};

std::string LocaleFile(const fps::test::TestWorld& tw, const std::string& code) {
    return tw.contentRoot() + "/resources/Locales/" + code + ".json";
}

json ReadTable(const std::string& path) {
    json j;
    fps::LoadError e;
    EXPECT_TRUE(fps::ReadJsonFile(path, j, e)) << e.Message();
    return j;
}

// The forms of an entry: one text, or the three plural forms by name.
std::map<std::string, std::string> Forms(const json& v) {
    if (v.is_string()) return {{"", v.get<std::string>()}};
    std::map<std::string, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it)
        out[it.key()] = it.value().get<std::string>();
    return out;
}

// The placeholders of a text ("{0}", "{1:F2}"), and whether anything outside
// them has letters to translate.
std::multiset<std::string> Placeholders(const std::string& text, bool* hasWords = nullptr) {
    std::multiset<std::string> out;
    bool words = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            out.insert(text.substr(i, close - i + 1));
            i = close;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalpha(c) || c >= 0x80) words = true;
    }
    if (hasWords) *hasWords = words;
    return out;
}

bool HasWords(const std::string& text) {
    bool words = false;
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
        tw.log().Clear();
        I18n::SetLocale(code);
        EXPECT_TRUE(tw.log().Lines().empty()) << tw.log().Texts().front();
        EXPECT_TRUE(I18n::instance().IsExist("menu.play"));
    }
}

TEST_F(LocaleFilesTest, EveryLanguageHoldsEveryEnglishKeyInTheSameShape) {
    json en = ReadTable(LocaleFile(tw, "en"));
    ASSERT_TRUE(en.is_object());
    ASSERT_FALSE(en.empty());
    for (const std::string& code : I18n::DefaultLocales()) {
        if (code == "en") continue;
        SCOPED_TRACE(code);
        json table = ReadTable(LocaleFile(tw, code));
        ASSERT_TRUE(table.is_object());
        for (auto it = en.begin(); it != en.end(); ++it) {
            SCOPED_TRACE(it.key());
            ASSERT_TRUE(table.contains(it.key()));
            auto english = Forms(it.value());
            auto translated = Forms(table[it.key()]);
            ASSERT_EQ(translated.size(), english.size());
            for (const auto& [form, text] : english) {
                SCOPED_TRACE(form);
                ASSERT_TRUE(translated.count(form));
                // The same placeholders, so every argument still shows.
                EXPECT_EQ(Placeholders(translated[form]), Placeholders(text));
            }
        }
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
                if (!HasWords(text) || kSameInEveryLanguage.count(text)) continue;
                EXPECT_NE(translated[form], text)
                    << code << ": '" << it.key() << "' " << form << " is still in English";
            }
        }
    }
}

TEST_F(LocaleFilesTest, PluralCountsReadNaturally) {
    I18n::SetLocale("en");
    EXPECT_EQ(I18n::instance().__("hud.kills", {0}), "No kills");
    EXPECT_EQ(I18n::instance().__("hud.kills", {1}), "1 kill");
    EXPECT_EQ(I18n::instance().__("hud.kills", {12}), "12 kills");
    I18n::SetLocale("ru");
    EXPECT_EQ(I18n::instance().__("results.dollars_earned", {40}), "Заработано долларов: 40");
    EXPECT_EQ(I18n::instance().__("mission.level1.reach.Name"), "Доберитесь до точек маршрута");
}

}  // namespace
