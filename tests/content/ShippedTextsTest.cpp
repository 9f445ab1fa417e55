// Every text a player sees in the shipped scenes and templates comes from the
// locale table, in each of the thirteen languages, and every table holds
// every key the content and the code ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/core/StoredKeys.h"
#include "game/localization/I18n.h"
#include "game/localization/Localizator.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Texts that are not words: the pause button's bars and the selectors' arrows.
const std::set<std::string> kNotWords = {"II", "<", ">", "--", "∞"};
// Counts, money, percentages and screen sizes written by code ("+60", "100%",
// "1920 X 1080", "30 / 120").
const std::regex kNumbers(R"(^[+\-]?[0-9][0-9 .,:%$/xX×+\-∞]*$)");
// Key caps on the controls screen: a letter, a digit or a function key ("W", "F5").
const std::regex kKeyCaps(R"(^([A-Z0-9]|F[0-9]{1,2})$)");

// Keys the code asks for by name, beside the keys written in content.
const char* const kCodeKeys[] = {
    "settings.on",
    "settings.off",
    "hud.ammo_count",
    "hud.fire_auto",
    "hud.fire_semi",
    "hud.fire_single",
    "settings.display_mode.ExclusiveFullScreen",
    "settings.display_mode.FullScreenWindow",
    "settings.display_mode.MaximizedWindow",
    "settings.display_mode.Windowed",
    "ads.rewarded_video",
    "ads.advertisement",
    "ads.close",
    "ads.close_in",
    "ads.hint_double",
    "controls.press_key",
    "keys.none",
    "keys.space",
    "keys.tab",
    "keys.left_shift",
    "keys.right_shift",
    "keys.left_ctrl",
    "keys.right_ctrl",
    "keys.left_alt",
    "keys.right_alt",
    "keys.up",
    "keys.down",
    "keys.left",
    "keys.right",
    "keys.mouse_0",
    "keys.mouse_1",
    "keys.mouse_2",
    "keys.return",
    "keys.backspace",
    "keys.delete",
};

std::string ContentRoot() {
    const char* dir = std::getenv("FPS_CONTENT_DIR");
    return dir ? dir : "";
}

json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// What the player sees where: a scene of the build list or a template.
struct Source {
    std::string file;  // relative to the content folder
    std::string name;  // scene name or template name
    bool isScene;
};

std::vector<Source> ShippedSources() {
    std::vector<Source> out;
    const std::string root = ContentRoot();
    const json build = ReadJson(root + "/build.json");
    for (const auto& s : build["scenes"])
        out.push_back({"scenes/" + s.get<std::string>() + ".json", s.get<std::string>(), true});
    std::vector<std::string> templates;
    for (const auto& e : fs::recursive_directory_iterator(root + "/templates"))
        if (e.is_regular_file() && e.path().extension() == ".json")
            templates.push_back(fs::relative(e.path(), root + "/templates").string());
    std::sort(templates.begin(), templates.end());
    for (const std::string& t : templates)
        out.push_back({"templates/" + t, t.substr(0, t.size() - 5), false});
    return out;
}

// Every "key" of a LocalizedText in a content file, with the file.
void CollectContentKeys(const json& j, const std::string& file,
                        std::map<std::string, std::string>& keys) {
    if (j.is_object()) {
        const auto type = j.find("type");
        if (type != j.end() && *type == "LocalizedText" && j.contains("fields") &&
            j["fields"].contains("key"))
            keys.emplace(j["fields"]["key"].get<std::string>(), file);
        for (const auto& [k, v] : j.items())
            CollectContentKeys(v, file, keys);
    } else if (j.is_array()) {
        for (const auto& v : j)
            CollectContentKeys(v, file, keys);
    }
}

// A table text as a pattern: its placeholders stand for any value.
std::regex PatternOf(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    static const std::regex placeholder(R"(\\\{[0-9]+(:[^}]*)?\\\})");
    std::string escaped = std::regex_replace(text, special, R"(\$&)");
    return std::regex("^" + std::regex_replace(escaped, placeholder, ".+") + "$");
}

struct Table {
    std::set<std::string> texts;
    std::vector<std::regex> patterns;

    explicit Table(const json& j) {
        for (const auto& [key, value] : j.items()) {
            std::vector<std::string> forms;
            if (value.is_string()) forms.push_back(value.get<std::string>());
            if (value.is_object())
                for (const auto& form : value)
                    forms.push_back(form.get<std::string>());
            for (const std::string& f : forms) {
                texts.insert(f);
                if (f.find('{') != std::string::npos) patterns.push_back(PatternOf(f));
            }
        }
    }
    bool Produced(const std::string& shown) const {
        if (texts.count(shown)) return true;
        for (const std::regex& p : patterns)
            if (std::regex_match(shown, p)) return true;
        return false;
    }
};

std::string PathOf(const fps::SceneObject& o) {
    std::string path = o.Name();
    for (const fps::SceneObject* p = o.Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

bool Acceptable(const std::string& shown, const Table& table) {
    return shown.empty() || kNotWords.count(shown) || std::regex_match(shown, kNumbers) ||
           std::regex_match(shown, kKeyCaps) || table.Produced(shown);
}

class ShippedTextsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        I18n::Reset();
        ASSERT_FALSE(ContentRoot().empty());
    }
    void TearDown() override { I18n::Reset(); }

    // Chooses the language as a player does: the stored choice.
    void ChooseLanguage(const std::string& code) {
        const auto& list = Localizator::LocaleList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].localeName == code)
                fps::Preferences::Current().SetInt(Localizator::LOCALE_SAVE_KEY,
                                                   static_cast<int>(i));
    }

    // Every text of the loaded world that the table did not produce, and
    // every key the table lacked while the world was built and stepped.
    void CheckWorld(fps::test::TestWorld& tw, const Source& source, const std::string& code,
                    const Table& table) {
        std::vector<fps::Text*> texts;
        tw.world().FindObjectsOfType(texts, true);
        for (const fps::Text* t : texts)
            EXPECT_TRUE(Acceptable(t->GetText(), table))
                << source.file << " in " << code << ": " << PathOf(t->Owner()) << " shows \""
                << t->GetText() << "\", which is not a text of " << code << ".json";
        for (const std::string& line : tw.log().Texts())
            if (line.rfind("Missing translation for:", 0) == 0)
                ADD_FAILURE() << source.file << ": " << code << ".json has no key "
                              << line.substr(std::string("Missing translation for:").size());
    }
};

TEST_P(ShippedTextsTest, EveryShownTextComesFromTheTable) {
    const std::string code = GetParam();
    const Table table(ReadJson(ContentRoot() + "/resources/Locales/" + code + ".json"));
    for (const Source& source : ShippedSources()) {
        SCOPED_TRACE(source.file);
        fps::test::LevelTestEnvironment env;
        fps::test::TestWorld tw;
        ChooseLanguage(code);
        // The loading screen stays up for seconds when it has a level to load.
        fps::Preferences::Current().SetString(PrefsKeys::NameLoadingScene, "Level1");
        fps::World& world = tw.world();
        if (source.isScene) {
            ASSERT_TRUE(world.LoadScene(source.name)) << source.file;
        } else {
            fps::SceneObject* root = world.Templates().Get(source.name);
            ASSERT_NE(root, nullptr) << source.file;
            world.Instantiate(*root);
            // A level's Localizator writes the copy's texts when it starts.
            world.CreateObject("Texts").AddComponent<Localizator>();
        }
        world.StepFrames(2);
        ASSERT_EQ(I18n::GetLocale(), code) << source.file;
        if (source.isScene) {
            ASSERT_EQ(world.ActiveSceneName(), source.name);
        }
        CheckWorld(tw, source, code, table);
    }
}

TEST_P(ShippedTextsTest, TheTableHoldsEveryKeyTheContentAndTheCodeUse) {
    const std::string code = GetParam();
    const json table = ReadJson(ContentRoot() + "/resources/Locales/" + code + ".json");
    ASSERT_TRUE(table.is_object());
    std::map<std::string, std::string> keys;
    for (const Source& source : ShippedSources())
        CollectContentKeys(ReadJson(ContentRoot() + "/" + source.file), source.file, keys);
    ASSERT_FALSE(keys.empty());
    for (const char* key : kCodeKeys)
        keys.emplace(key, "the code");
    for (const auto& [key, user] : keys)
        EXPECT_TRUE(table.contains(key))
            << code << ".json has no key \"" << key << "\" (used by " << user << ")";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTextsTest, ::testing::ValuesIn(I18n::DefaultLocales()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
