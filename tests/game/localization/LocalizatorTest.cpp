/*
 * Checks how Localizator picks a locale when a scene loads, how SetLanguage switches it, and how
 * texts and language buttons in the scene follow. The usual path is to write JSON tables and a
 * scene into a temporary content folder, load the scene, then compare the component, I18n, the
 * stored preference and the log. I18n and Preferences are shared between tests, so the fixture
 * clears the locale state around them. Tables and stored choices have to be in place before the
 * scene loads, because the start locale is settled there. A last group checks the offered language
 * list against the tables in the real content folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/core/StoredKeys.h"
#include "game/localization/I18n.h"
#include "game/localization/LocalizationTypes.h"
#include "game/localization/Localizator.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::LogLevel;
using fps::Preferences;
using fps::test::TestWorld;

class LocalizatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterUiTypes();
        RegisterLocalizationTypes();
        // A locale left in I18n, or a stored index left in Preferences, would decide the start
        // language of the next test. That is why both are cleared here and again in TearDown.
        I18n::Reset();
        Preferences::Current().DeleteKey(PrefsKeys::ForcedLocale);
        tw = TestWorld::WithTempContent();
        // "score" has four placeholders so that partly filled calls can be told apart. The Russian
        // table below holds only "title", which gives the tests a key that is missing in one
        // language but present in another.
        tw->WriteContent("resources/Locales/en.json", R"({
            "title": "Settings", "score": "{0} of {1}, {2} {3}", "hello": "Hello"})");
        tw->WriteContent("resources/Locales/ru.json", R"({"title": "Настройки"})");
        tw->WriteContent("resources/Locales/de.json", R"({"title": "Einstellungen"})");
    }
    void TearDown() override {
        Preferences::Current().DeleteKey(PrefsKeys::ForcedLocale);
        I18n::Reset();
    }

    // A scene with a UI canvas holding "Panel/Title" and "Panel/Icon", and a
    // Localizator with the given extra fields.
    Localizator* LoadScene(const std::string& name, const std::string& fields = "") {
        // Extra fields are joined with a comma only when there are some, since a trailing comma
        // would be invalid JSON. Passing "_locale": "de" gives "_uiCanvas": "canvas", "_locale":
        // "de".
        std::string f = R"("_uiCanvas": "canvas")";
        if (!fields.empty()) f += ", " + fields;
        // The file is named after the scene, so loading the same name again overwrites the earlier
        // content. "Icon" deliberately has no components, which makes it an object that exists but
        // cannot take a text.
        tw->WriteContent("scenes/" + name + ".json", R"({"objects": [
            {"name": "Canvas", "id": "canvas", "children": [
                {"name": "Panel", "children": [
                    {"name": "Title", "components": [{"type": "Text"}]},
                    {"name": "Icon"}]}]},
            {"name": "Texts", "components": [{"type": "Localizator", "fields": {)" +
                                                         f + R"(}}]}]})");
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot appear
        // in a function that returns a pointer. After a failed load the function still goes on to
        // the lookup.
        EXPECT_TRUE(
            tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/" + name + ".json", name));
        return tw->world().FindObjectOfType<Localizator>();
    }
    // Needs a scene from LoadScene to be loaded, because the result of Find is used unchecked.
    fps::Text* TitleText() {
        return tw->world().Find("Canvas/Panel/Title")->GetComponent<fps::Text>();
    }

    std::unique_ptr<TestWorld> tw;
};

TEST_F(LocalizatorTest, FreshInstallUsesTheDefaultAndStoresNothing) {
    Localizator* loc = LoadScene("Menu");
    ASSERT_EQ(Localizator::Instance(), loc);
    EXPECT_EQ(loc->Locale(), "en");
    EXPECT_EQ(I18n::GetLocale(), "en");
    EXPECT_EQ(loc->Localize("title"), "Settings");
    // Starting on the default does not count as a choice, so no key may appear in the store.
    EXPECT_FALSE(Preferences::Current().HasKey(PrefsKeys::ForcedLocale));
    EXPECT_TRUE(tw->log().Texts(LogLevel::Error).empty());
}

TEST_F(LocalizatorTest, ChosenLanguageIsStoredAndAppliedByTheNextScene) {
    Localizator* loc = LoadScene("Menu");
    loc->SetLanguage("ru");
    // The store keeps the position in LocaleList, not the code: "ru" is 1. The fallback of -1
    // keeps an absent key distinct from 0, which is "en".
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::ForcedLocale, -1), 1);
    EXPECT_EQ(loc->Localize("title"), "Настройки");

    I18n::Reset();  // as in a new run: only the stored choice remains
    Localizator* next = LoadScene("Level");
    EXPECT_NE(next, loc);
    EXPECT_EQ(Localizator::Instance(), next);
    EXPECT_EQ(next->Locale(), "ru");
    EXPECT_EQ(next->Localize("title"), "Настройки");
}

TEST_F(LocalizatorTest, LanguageOutsideTheChoiceListIsRefused) {
    Localizator* loc = LoadScene("Menu");
    loc->SetLanguage("ru");
    // Clearing here lets the exact comparison below see only what the refused call logs.
    tw->log().Clear();
    loc->SetLanguage("nl");  // not among the languages offered
    EXPECT_EQ(tw->log().Texts(LogLevel::Warning),
              (std::vector<std::string>{"SetLanguage error: localeCode nlis not found"}));
    // The test starts from "ru" rather than the default, so a refusal that fell back to "en" would
    // show up as a failure.
    EXPECT_EQ(loc->Locale(), "ru");
    EXPECT_EQ(I18n::GetLocale(), "ru");
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::ForcedLocale, -1), 1);
    EXPECT_EQ(loc->Localize("title"), "Настройки");
}

TEST_F(LocalizatorTest, ChoiceWhoseTableDoesNotLoadChangesNothing) {
    // The JSON is cut off after the key, so the Russian table cannot be parsed. It replaces the
    // good table before the scene loads, while English stays usable.
    tw->WriteContent("resources/Locales/ru.json", R"({"title": )");
    Localizator* loc = LoadScene("Menu");
    tw->log().Clear();
    loc->SetLanguage("ru");
    EXPECT_EQ(loc->Locale(), "en");
    EXPECT_EQ(I18n::GetLocale(), "en");
    EXPECT_EQ(loc->Localize("title"), "Settings");
    EXPECT_FALSE(Preferences::Current().HasKey(PrefsKeys::ForcedLocale));
    // Only the number of errors is fixed, which leaves the wording of the parse failure free to
    // change.
    EXPECT_EQ(tw->log().Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(
        tw->log().Texts(LogLevel::Warning),
        (std::vector<std::string>{"SetLanguage error: localeCode ru not loaded, staying with en"}));
}

TEST_F(LocalizatorTest, StoredChoiceWhoseTableDoesNotLoadIsKeptForLaterRuns) {
    // Unlike the cut-off table in the previous test, this is valid JSON but an array instead of an
    // object of texts.
    tw->WriteContent("resources/Locales/ru.json", "[]");
    Preferences::Current().SetInt(PrefsKeys::ForcedLocale, 1);
    Localizator* loc = LoadScene("Menu");
    EXPECT_EQ(loc->Locale(), "en");
    EXPECT_EQ(I18n::GetLocale(), "en");
    EXPECT_EQ(loc->Localize("title"), "Settings");
    EXPECT_TRUE(tw->log().Contains("Localization error: locale ru not loaded, staying with en"));
    // Falling back at load must not overwrite the player's choice: the index stays 1, so Russian
    // can apply again once its table loads.
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::ForcedLocale, -1), 1);
}

TEST_F(LocalizatorTest, StoredChoiceIsIgnoredWhenForcedOrOutOfRange) {
    struct Case {
        const char* what;
        int stored;
        std::string fields;
        const char* expected;
    };
    // The last row stores -1 as a real value, because the loop writes the key for every row. It
    // also sets _forceLocale without _useForceInEditor, and the default still wins.
    const Case cases[] = {
        {"stored Russian applies", 1, "", "ru"},
        {"forced in the editor: the stored choice is ignored", 1, R"("_useForceInEditor": true)",
         "en"},
        // Outside the editor the forced locale is not used either: _locale's value stays.
        {"forced, default de", 1, R"("_useForceInEditor": true, "_locale": "de")", "de"},
        {"index past the list", 2, "", "en"},
        {"negative index from a damaged store", -5, "", "en"},
        {"never chosen", -1, R"("_forceLocale": "ru")", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        I18n::Reset();
        // Must come before LoadScene, since the stored index is read while the scene loads.
        Preferences::Current().SetInt(PrefsKeys::ForcedLocale, c.stored);
        tw->world().ResetActiveScene("Empty");  // drops the previous instance
        Localizator* loc = LoadScene("Scene", c.fields);
        ASSERT_EQ(Localizator::Instance(), loc);
        EXPECT_EQ(loc->Locale(), c.expected);
        EXPECT_EQ(I18n::GetLocale(), c.expected);
    }
}

TEST_F(LocalizatorTest, SecondInstanceStaysButIsNotRegistered) {
    Localizator* first = LoadScene("Menu");
    fps::SceneObject& o = tw->world().CreateObject("Another");
    // The second component joins the same scene, so the first is still alive. The checks below
    // require that the newcomer neither takes over Instance nor destroys itself or its object.
    Localizator* second = o.AddComponent<Localizator>();
    EXPECT_EQ(Localizator::Instance(), first);
    EXPECT_TRUE(second->IsLive());
    EXPECT_TRUE(o.IsLive());
}

TEST_F(LocalizatorTest, MissingCanvasIsReported) {
    // Added from code, the component has no _uiCanvas value, and the error is expected by the time
    // AddComponent returns. It is still registered as Instance, which the lookup below relies on.
    tw->world().CreateObject("Texts").AddComponent<Localizator>();
    EXPECT_EQ(tw->log().Texts(LogLevel::Error),
              (std::vector<std::string>{"Localization error: uiCanvas not set in Localizator!"}));
    // Finding by path then reports the object as missing instead of failing.
    tw->log().Clear();
    EXPECT_EQ(Localizator::Instance()->GetObjectForLocalization("Panel/Title"), nullptr);
    EXPECT_TRUE(tw->log().Contains("Localization find error: no object Panel/Title"));
}

TEST_F(LocalizatorTest, LocalizeUITextPassesParametersUpToTheFirstMissing) {
    Localizator* loc = LoadScene("Menu");
    struct Case {
        const char* what;
        std::optional<std::string> p1, p2, p3, p4;
        const char* expected;
    };
    // Arguments stop at the first empty one and later ones do not move up. With "a", a gap, "c"
    // and "d", only {0} is filled, giving "a of {1}, {2} {3}".
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "{0} of {1}, {2} {3}"},
        {"one, then a gap", "a", std::nullopt, "c", "d", "a of {1}, {2} {3}"},
        {"two", "a", "b", std::nullopt, std::nullopt, "a of b, {2} {3}"},
        {"all four", "a", "b", "c", "d", "a of b, c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loc->LocalizeUIText("Panel/Title", "score", c.p1, c.p2, c.p3, c.p4);
        EXPECT_EQ(TitleText()->GetText(), c.expected);
    }
    loc->LocalizeUIText("Panel/Title", "hello");
    EXPECT_EQ(TitleText()->GetText(), "Hello");

    tw->log().Clear();
    // Two different failures: the first path names no object, the second names an object without a
    // Text. Each should log one warning, in call order.
    loc->LocalizeUIText("Panel/Nothing", "hello");
    loc->LocalizeUIText("Panel/Icon", "hello");
    auto warnings = tw->log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Localization find error: no object Panel/Nothing");
    // rfind with position 0 can match only at the start, so this is a prefix test. The type name
    // and path are then searched for separately, leaving the rest of the message open.
    EXPECT_EQ(warnings[1].rfind("LocalizeUIText error: no ", 0), 0u);
    EXPECT_NE(warnings[1].find("Text"), std::string::npos);
    EXPECT_NE(warnings[1].find("Panel/Icon"), std::string::npos);
    EXPECT_EQ(TitleText()->GetText(), "Hello");
}

TEST_F(LocalizatorTest, SetLanguageIsBindableFromContent) {
    Localizator* loc = LoadScene("Menu");
    // Calls the method by its name with a boxed value instead of directly, so it fails if the
    // operation is not registered under that name.
    EXPECT_TRUE(fps::InvokeOperation(*loc, "SetLanguage", fps::Value{std::string("ru")}));
    EXPECT_EQ(loc->Locale(), "ru");
}

}  // namespace

TEST(LocaleListTest, OffersEveryShippedTableWithEnglishAndRussianFirst) {
    const auto& list = Localizator::LocaleList();
    // Stops the test before the list is indexed below. The order matters because preferences store
    // positions: moving "ru" away from 1 would change the language of players who had already
    // chosen it.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].localeName, "en");
    EXPECT_EQ(list[1].localeName, "ru");
    std::set<std::string> offered;
    for (const auto& l : list)
        offered.insert(l.localeName);
    // A set drops duplicates, so equal sizes prove that no locale is listed twice.
    EXPECT_EQ(offered.size(), list.size());
    std::set<std::string> shipped;
    const char* content = std::getenv("FPS_CONTENT_DIR");
    // getenv returns null for an unset variable, and building a std::string from null is
    // undefined, so the test has to stop here.
    ASSERT_NE(content, nullptr);
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(content) + "/resources/Locales"))
        if (e.path().extension() == ".json") shipped.insert(e.path().stem().string());
    // Set equality works both ways: a table without a list entry fails, and so does an entry
    // without a table.
    EXPECT_EQ(offered, shipped);
}

namespace {

// Static texts and language buttons of a menu, shown and hidden, with the
// scene's Localizator.
class LocalizedMenuTest : public LocalizatorTest {
protected:
    // "Shown" starts with the text "x", so finding a translation there proves it was replaced.
    // "Score" sits under an inactive parent to cover texts that are not visible when the scene
    // loads. The ASSERTs leave only this function, not the test that called it.
    void LoadMenu() {
        tw->WriteContent("scenes/Menu.json", R"({"objects": [
            {"name": "Canvas", "id": "canvas", "children": [
                {"name": "Shown", "components": [{"type": "Text", "fields": {"text": "x"}},
                    {"type": "LocalizedText", "fields": {"key": "title"}}]},
                {"name": "Hidden", "active": false, "children": [
                    {"name": "Score", "components": [{"type": "Text"},
                        {"type": "LocalizedText", "fields": {"key": "score",
                                                             "args": ["1", "2", "a", "b"]}}]}]},
                {"name": "English", "components": [{"type": "Image"},
                    {"type": "LanguageButton", "fields": {"localeCode": "en"}}]},
                {"name": "Russian", "components": [{"type": "Image"},
                    {"type": "LanguageButton", "fields": {"localeCode": "ru"}}]}]},
            {"name": "Texts", "components": [{"type": "Localizator",
                                              "fields": {"_uiCanvas": "canvas"}}]}]})");
        ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Menu.json", "Menu"));
        loc = tw->world().FindObjectOfType<Localizator>();
        ASSERT_NE(loc, nullptr);
    }
    std::string Shown(const char* path) {
        return tw->world().Find(path)->GetComponent<fps::Text>()->GetText();
    }
    fps::Color ColourOf(const char* path) {
        return tw->world().Find(path)->GetComponent<fps::Image>()->GetColor();
    }
    // Null until LoadMenu has run, so a test must call that first.
    Localizator* loc = nullptr;
};

TEST_F(LocalizedMenuTest, EveryTextShownOrHiddenTakesTheTablesWordsAndFollowsTheLanguage) {
    LoadMenu();
    EXPECT_EQ(Shown("Canvas/Shown"), "Settings");
    // The arguments 1, 2, a and b fill "{0} of {1}, {2} {3}" in order, even though the object's
    // parent is inactive.
    EXPECT_EQ(Shown("Canvas/Hidden/Score"), "1 of 2, a b");
    loc->SetLanguage("ru");
    EXPECT_EQ(Shown("Canvas/Shown"), "Настройки");
    // Russian lacks the key: the key shows, as for every missing text.
    EXPECT_EQ(Shown("Canvas/Hidden/Score"), "score");
    tw->world().Find("Canvas/Hidden")->SetActive(true);
    EXPECT_EQ(Shown("Canvas/Hidden/Score"), "score");
}

TEST_F(LocalizedMenuTest, TheCurrentLanguagesButtonStandsOut) {
    LoadMenu();
    // Both colours are copied before the switch. The test then only requires that they differ and
    // trade places, so the actual highlight colours can change freely.
    const fps::Color english = ColourOf("Canvas/English");
    const fps::Color russian = ColourOf("Canvas/Russian");
    EXPECT_NE(english, russian);
    loc->SetLanguage("ru");
    EXPECT_EQ(ColourOf("Canvas/English"), russian);
    EXPECT_EQ(ColourOf("Canvas/Russian"), english);
}

TEST_F(LocalizedMenuTest, ContentNamingNoKeyOrAnUnofferedLanguageIsRefused) {
    const struct {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "LocalizedText", "fields": {"key": ""}})", "key"},
        {R"({"type": "LanguageButton", "fields": {"localeCode": "nl"}})", "localeCode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // The object carries both a Text and an Image, the partners these components have in the
        // menu scene, so the bad field is what remains to be refused.
        tw->WriteContent("scenes/Bad.json", std::string(R"({"objects": [{"name": "A",
            "components": [{"type": "Text"}, {"type": "Image"}, )") +
                                                c.component + "]}]}");
        EXPECT_FALSE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Bad.json", "Bad"));
        bool named = false;
        // One error line that mentions the field is enough. The log is cleared after each case so
        // that an earlier message cannot satisfy a later one.
        for (const std::string& line : tw->log().Texts(LogLevel::Error))
            named |= line.find(c.field) != std::string::npos;
        EXPECT_TRUE(named);
        tw->log().Clear();
    }
}

}  // namespace
