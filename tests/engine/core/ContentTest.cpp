/*
 * Checks how JSON content becomes scenes, templates, data assets and the build list, and above all
 * how bad content is refused. Good input is judged by the live objects it makes; bad input must
 * leave nothing behind and give one log line with the file, the position and the reason.
 * ContentTest writes its files into a temporary content folder and loads them through the World,
 * while the corpus and syntax tests also call the JSON reader directly. Positions come in two
 * forms, line and column in the text, or a JSON pointer to the key or value.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/BuildList.h"
#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Data asset for these tests, with a plain value, a list, references to other assets of its own
// type and a reference to a template.
class Loadout : public Asset {
    FPS_TYPE(Loadout, Asset)

public:
    std::string title;
    std::vector<float> weights;
    Ref<Loadout> fallback;
    // Given in content as {"template": "Crate"}. It points at the library's own dormant object,
    // not at a copy.
    Ref<SceneObject> crate;
    // Like a mission stage's conditions: every entry must be there.
    std::vector<Ref<Loadout>> parts;
    // Not listed in Reflect, so content cannot set it and it counts nothing but OnLoaded calls.
    int loadedCalls = 0;
    void OnLoaded() override { ++loadedCalls; }
};
// The names given here are the keys accepted under "fields"; any other key there is an error.
void Loadout::Reflect(TypeBuilder<Loadout>& b) {
    b.Field("title", &Loadout::title)
        .Field("weights", &Loadout::weights)
        .Field("fallback", &Loadout::fallback)
        .Field("crate", &Loadout::crate)
        .Field("parts", &Loadout::parts);
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Register<Loadout>();
        tw = TestWorld::WithTempContent();
        tw->WriteContent("build.json", R"({"scenes": ["MainMenu"]})");
        // The Holder refers to "lid" and "crate" before either id appears in the text, so
        // references can be resolved only once the whole file has been read. The same id serves an
        // object field (target) and a Transform field (anchor).
        tw->WriteContent("templates/Crate.json", R"({
            "name": "Crate", "components": [
              {"type": "Holder", "fields": {"target": "lid", "anchor": "lid", "count": 1,
                                            "targets": ["lid", "crate"]}}],
            "id": "crate",
            "children": [{"name": "Lid", "id": "lid", "position": [0, 1, 0],
                          "components": [{"type": "Probe", "id": "lidProbe"}]}]})");
    }
    World& world() { return tw->world(); }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(ContentTest, EveryFieldKindLoadsFromAScene) {
    // The type of the field decides what an id means: "t" becomes the object for target, its Probe
    // for probe and its Transform for anchor. "tp" names the Probe component directly, as the
    // onUse entry does.
    tw->WriteContent("scenes/Kinds.json", R"({"objects": [
      {"name": "Target", "id": "t", "layer": 8, "tag": "Enemy",
       "components": [{"type": "Probe", "id": "tp", "fields": {"label": "tp"}}]},
      {"name": "H", "rotation": [0, 90, 0], "scale": [2, 2, 2], "components": [{"type": "Holder",
        "fields": {"flag": true, "count": -4, "speed": 2.5, "title": "héllo", "mood": 2,
                   "offset": [1, 2, 3], "turn": [0, 0, 0, 1], "tint": [1, 0, 0],
                   "target": "t", "probe": "t", "anchor": "t", "numbers": [1, 2, 3],
                   "targets": ["t", null], "route": [{"position": [1, 0, 0], "wait": 2,
                   "marker": "t"}], "onUse": [{"target": "tp", "operation": "Count",
                   "argument": 5}]}}]},
      {"template": "Crate", "name": "PlacedCrate", "position": [5, 0, 0]}]})");
    ASSERT_TRUE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Kinds.json", "Kinds"))
        << tw->log().Texts().back();
    // The scene holds two Holders, this one and the one inside PlacedCrate. The checks below need
    // the search to return H's, which comes first in the file.
    Holder* h = world().FindObjectOfType<Holder>();
    ASSERT_NE(h, nullptr);
    SceneObject* t = world().Find("Target");
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, -4);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->title, "héllo");
    EXPECT_EQ(h->mood, Mood::Angry);
    EXPECT_EQ(h->offset, (Vector3{1, 2, 3}));
    // Three numbers were given; alpha defaults to 1.
    EXPECT_EQ(h->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(h->target.Get(), t);
    EXPECT_EQ(h->probe.Get(), t->GetComponent<Probe>());
    EXPECT_EQ(h->anchor.Get(), &t->GetTransform());
    EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(h->targets.size(), 2u);
    // This list accepts null and keeps it as an empty slot, so the positions of the other entries
    // do not shift. The "probes" list in the bad cases below refuses it.
    EXPECT_FALSE(h->targets[1]);
    ASSERT_EQ(h->route.size(), 1u);
    EXPECT_EQ(h->route[0].marker.Get(), t);
    EXPECT_EQ(t->Layer(), 8);
    EXPECT_TRUE(t->CompareTag("Enemy"));
    // A 90 in the y place leaves forward along +x, which pins down both the unit, degrees, and the
    // sense of the turn.
    EXPECT_NEAR(h->GetTransform().Forward().x, 1, 1e-5);
    EXPECT_EQ(h->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    // Emptied first so that only what Raise causes is compared.
    Journal().clear();
    h->onUse.Raise();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"tp:Count 5"}));
    SceneObject* placed = world().Find("PlacedCrate");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTransform().Position(), (Vector3{5, 0, 0}));
    // The copy's reference must lead to its own Lid and not to the one inside the template.
    EXPECT_EQ(placed->GetComponent<Holder>()->target.Get(), placed->Find("Lid"));
}

TEST_F(ContentTest, TemplateCopiesRemapInnerReferencesAndCarryTemplateEdits) {
    SceneObject* root = world().Templates().Get("Crate");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Dormant());
    EXPECT_EQ(world().FindObjectOfType<Holder>(true), nullptr);  // templates are not searched

    SceneObject& a = world().Instantiate(*root, {1, 0, 0}, Quaternion::Identity());
    SceneObject& b = world().Instantiate(*root);
    for (SceneObject* copy : {&a, &b}) {
        Holder* h = copy->GetComponent<Holder>();
        EXPECT_EQ(h->target.Get(), copy->Find("Lid"));
        EXPECT_EQ(h->anchor.Get(), &copy->Find("Lid")->GetTransform());
        // Entry 1 was "crate", the template's root. Inside a copy it has to be that copy's root,
        // so remapping covers the root and list entries as well as children.
        EXPECT_EQ(h->targets[1].Get(), copy);
    }
    EXPECT_NE(a.Find("Lid"), b.Find("Lid"));
    // The copy stands at 1,0,0 and the Lid keeps its local 0,1,0, which adds up to 1,1,0.
    EXPECT_EQ(a.Find("Lid")->GetTransform().Position(), (Vector3{1, 1, 0}));

    // Copies take the template's values at the moment they are made: c gets the 7, while a, made
    // earlier, keeps its 1.
    root->GetComponent<Holder>()->count = 7;
    SceneObject& c = world().Instantiate(*root);
    EXPECT_EQ(c.GetComponent<Holder>()->count, 7);
    EXPECT_EQ(a.GetComponent<Holder>()->count, 1);
    // Copies get the lifecycle; the template does not.
    world().Step();
    EXPECT_TRUE(c.Find("Lid")->GetComponent<Probe>()->Started());
    EXPECT_FALSE(root->Find("Lid")->GetComponent<Probe>()->Started());
}

TEST_F(ContentTest, DataAssetsLoadOnceAndShare) {
    tw->WriteContent("assets/loadouts/Base.json",
                     R"({"type": "Loadout", "fields": {"title": "base", "weights": [0.5, 2],
                        "fallback": "loadouts/Heavy", "crate": {"template": "Crate"}}})");
    // Base and Heavy name each other as fallback. Loading Base leads to Heavy and back to Base, so
    // an asset must be findable by its path before its references are all resolved, or the two
    // would load each other without end.
    tw->WriteContent(
        "assets/loadouts/Heavy.json",
        R"({"type": "Loadout", "fields": {"title": "heavy", "fallback": "loadouts/Base"}})");
    auto* base = world().Assets().Load<Loadout>("loadouts/Base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->weights, (std::vector<float>{0.5f, 2}));
    ASSERT_TRUE(base->fallback);
    EXPECT_EQ(base->fallback->fallback.Get(), base);  // a cycle resolves to the shared one
    EXPECT_EQ(base->crate.Get(), world().Templates().Get("Crate"));
    // A second request returns the same object and does not run OnLoaded again, so the count below
    // stays at 1.
    EXPECT_EQ(world().Assets().Load<Loadout>("loadouts/Base"), base);
    EXPECT_EQ(base->loadedCalls, 1);
}

// One scene that must be refused. where and reason are searched for inside the message, so a case
// may give just the tail of a long pointer. A null file stands for the deep nest of brackets that
// the test builds itself.
struct BadCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    const char* file;    // written as scenes/Bad.json
    const char* where;   // expected in the error
    const char* reason;  // expected in the error
};

// GoogleTest finds this through the argument's namespace and uses it to print the parameter;
// otherwise it would show the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// ContentTest brings the world and the Crate template, WithParamInterface brings GetParam.
class BadSceneTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneTest, GivesOneErrorWithFileAndPosition) {
    const BadCase& c = GetParam();
    // 300 levels, to go past the limit of 256 that the TooDeep case expects in the message.
    tw->WriteContent("scenes/Bad.json",
                     c.file ? std::string(c.file) : std::string(300, '[') + std::string(300, ']'));
    EXPECT_FALSE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Bad.json", "Bad"));
    auto errors = tw->log().Texts(LogLevel::Error);
    // ASSERT, because errors[0] is read right after. It also rules out follow-up errors: the first
    // fault in a file ends the load.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/Bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    // One position, given once: nlohmann's own "at line ..., column ..." is not repeated.
    EXPECT_EQ(errors[0].find("line"), std::string::npos) << errors[0];
    EXPECT_EQ(world().ActiveSceneName(), "");  // the previous scene stays
    // Cases such as UnknownField fail in the middle of a Holder. The search includes inactive
    // objects, so a half-built one left in the world would be found.
    EXPECT_EQ(world().FindObjectOfType<Holder>(true), nullptr);
}

// The size of a number decides where it is refused. 1e400 fits no double and fails in the text,
// with a line; 1e300 fits a double but not the float field, and 1e20 not the int field, so those
// two get a pointer to the field. Pointers write ~ as ~0 and / as ~1, so the key a/b~c appears as
// a~1b~0c. The enum has gaps: mood takes 2 in the good scene above but not 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"objects\": [\n  {\"name\": }]}", ":2:", "not valid JSON"},
        BadCase{"UnknownType", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type", "unknown component type 'Nope'"},
        BadCase{"UnknownField",
                R"({"objects": [{"components": [{"type": "Holder", "fields": {"speeed": 1}}]}]})",
                "/objects/0/components/0/fields/speeed", "unknown field 'speeed'"},
        BadCase{"WrongValueType",
                R"({"objects": [{"components": [{"type": "Holder", "fields": {"count": "3"}}]}]})",
                "/objects/0/components/0/fields/count", "expected an integer"},
        BadCase{"FractionForInt",
                R"({"objects": [{"components": [{"type": "Holder", "fields": {"count": 1.5}}]}]})",
                "fields/count", "fractional"},
        BadCase{
            "DanglingReference",
            R"({"objects": [{"components": [{"type": "Holder", "fields": {"target": "ghost"}}]}]})",
            "/objects/0/components/0/fields/target", "no object or component with id 'ghost'"},
        BadCase{"WrongKindOfReference",
                R"({"objects": [{"id": "x"}, {"components": [{"type": "Holder",
                    "fields": {"probe": "x"}}]}]})",
                "fields/probe", "'x' is not a component"},
        BadCase{"UnknownOperation",
                R"({"objects": [{"id": "x", "components": [{"type": "Holder", "fields":
                    {"onUse": [{"target": "x", "operation": "Explode"}]}}]}]})",
                "fields/onUse/0/target", "not a target with that operation"},
        BadCase{"DuplicateId", R"({"objects": [{"id": "x"}, {"id": "x"}]})", "/objects/1/id",
                "used twice"},
        BadCase{"NotAScene", R"([1, 2, 3])", "/", "expected a scene"},
        BadCase{"MissingTemplate", R"({"objects": [{"template": "Nothing"}]})",
                "/objects/0/template", "template 'Nothing'"},
        BadCase{"BadLayer", R"({"objects": [{"layer": 40}]})", "/objects/0/layer", "0 to 31"},
        BadCase{"TooDeep", nullptr, ":1:", "nesting deeper than 256"},
        BadCase{"KeyGivenTwice", R"({"objects": [{"name": "a", "layer": 1, "name": "b"}]})",
                "/objects/0/name", "the key 'name' is given twice"},
        BadCase{"KeyGivenTwiceInFields",
                R"({"objects": [{"components": [{"type": "Holder",
                    "fields": {"count": 1, "count": 2}}]}]})",
                "/objects/0/components/0/fields/count", "given twice"},
        BadCase{"NumberTooLargeForADouble",
                "{\"objects\": [{\"components\": [{\"type\": \"Holder\",\n"
                "  \"fields\": {\"speed\": 1e400}}]}]}",
                ":2:", "a number too large: '1e400'"},
        BadCase{"NumberTooLargeForAnInt",
                R"({"objects": [{"components": [{"type": "Holder", "fields": {"count": 1e20}}]}]})",
                "/objects/0/components/0/fields/count", "integer out of range"},
        BadCase{
            "NumberTooLargeForAFloat",
            R"({"objects": [{"components": [{"type": "Holder", "fields": {"speed": 1e300}}]}]})",
            "/objects/0/components/0/fields/speed", "number out of range"},
        BadCase{"UnknownKeyWithPointerCharacters", R"({"objects": [{"a/b~c": 1}]})",
                "/objects/0/a~1b~0c", "unknown key 'a/b~c'"},
        BadCase{"NullInAListOfReferences",
                R"({"objects": [{"id": "p", "components": [{"type": "Probe"}]},
                    {"components": [{"type": "Holder", "fields": {"probes": ["p", null]}}]}]})",
                "/objects/1/components/0/fields/probes/1", "null is not allowed"},
        BadCase{"EnumValueOutOfRange",
                R"({"objects": [{"components": [{"type": "Holder", "fields": {"mood": 1}}]}]})",
                "/objects/0/components/0/fields/mood", "enum value 1 is not one"},
        BadCase{"BytesAfterTheScene", "{\"objects\": []}\n]", ":2:1", "not valid JSON"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST_F(ContentTest, SyntaxErrorsPointAtTheOffendingByte) {
    struct Case {
        std::string text;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"{\"objects\": [\n  {\"name\": }]}", "2:12"},
        {"{\"objects\": [1,\n\n    x]}", "3:5"},
        {"{\"objects\": [] \"name\": \"a\"}", "1:16"},
        {"{\"objects\": []} ]", "1:17"},
        {"{\"objects\": []}" + std::string(2, '\0'), "1:16"},
    };
    for (const Case& c : cases) {
        nlohmann::json j;
        LoadError e;
        EXPECT_FALSE(ParseJson(c.text, "f.json", j, e)) << c.text;
        EXPECT_EQ(e.where, c.where) << c.text << ": " << e.Message();
        EXPECT_EQ(e.Message().find("line"), std::string::npos) << e.Message();
    }
}

TEST_F(ContentTest, LongRunsOfInputAreCutInMessages) {
    const std::string run(100000, 'x');
    // The long run lands in turn in a key, in loose text, in a type name and in a number of 5001
    // digits, since each of these is quoted by a different message.
    const std::vector<std::string> texts = {
        R"({"objects": [{")" + run + R"(": 1}]})",
        R"({"objects": [)" + run + "]}",
        R"({"objects": [{"components": [{"type": ")" + run + R"("}]}]})",
        R"({"objects": [{"components": [{"type": "Holder", "fields": {"count": 1)" +
            std::string(5000, '0') + "}}]}]}",
    };
    for (const std::string& text : texts) {
        tw->WriteContent("scenes/Long.json", text);
        // Without this the errors of the earlier texts would still be there and the count of 1
        // would fail from the second pass on.
        tw->log().Clear();
        EXPECT_FALSE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Long.json", "Long"));
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The limit covers the whole message, path included, so the quoted input must be cut far
        // below its 100000 or 5001 characters.
        EXPECT_LT(errors[0].size(), 400u) << errors[0].substr(0, 400);
        EXPECT_NE(errors[0].find("scenes/Long.json"), std::string::npos) << errors[0];
    }
}

// Paths that are not regular files must neither hang (a FIFO with no writer),
// nor read without end (/dev/zero), nor fill memory (a huge file).
TEST_F(ContentTest, OnlyRegularFilesUnderTheCapAreRead) {
    namespace fs = std::filesystem;
    const std::string scenes = tw->contentRoot() + "/scenes";
    fs::create_directories(scenes);
    ASSERT_EQ(::mkfifo((scenes + "/Fifo.json").c_str(), 0644), 0);
    // The link has an ordinary name, so the reader must look at what a path leads to and not at
    // the link or its extension.
    fs::create_symlink("/dev/zero", scenes + "/Zero.json");
    fs::create_directories(scenes + "/Folder.json");
    {
        // Sparse: the size is there without the disk space.
        std::ofstream huge(scenes + "/Huge.json", std::ios::binary);
        // Seeking to the cap and writing one byte there makes the file one byte larger than
        // allowed, the smallest size that must be refused.
        huge.seekp(static_cast<std::streamoff>(kMaxContentFileBytes));
        huge.put(' ');
    }
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {{"Fifo", "is a FIFO"},
                 {"Zero", "is a device"},
                 {"Folder", "is a folder"},
                 {"Huge", "larger than the limit of 16 MiB"}};
    for (const Case& c : cases) {
        // Each path is judged on its own errors; the log would otherwise add up over the cases.
        tw->log().Clear();
        const std::string path = scenes + "/" + c.name + ".json";
        EXPECT_FALSE(world().LoadSceneFile(path, c.name));
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
    // Templates and assets go through the same reader.
    fs::create_directories(tw->contentRoot() + "/templates");
    ASSERT_EQ(::mkfifo((tw->contentRoot() + "/templates/Fifo.json").c_str(), 0644), 0);
    fs::create_directories(tw->contentRoot() + "/assets");
    fs::create_symlink("/dev/zero", tw->contentRoot() + "/assets/Zero.json");
    tw->log().Clear();
    EXPECT_EQ(world().Templates().Get("Fifo"), nullptr);
    EXPECT_EQ(world().Assets().Load<Loadout>("Zero"), nullptr);
    auto errors = tw->log().Texts(LogLevel::Error);
    // One error each and in the order of the two calls, so index 0 is the template and index 1 the
    // asset.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("is a FIFO"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("is a device"), std::string::npos) << errors[1];
}

// One build list that must be refused. where and reason are looked for anywhere in the single
// error line.
struct BuildListCase {
    const char* name;
    std::string text;  // written as build.json; empty: build.json is a folder
    const char* where;
    const char* reason;
};
// Prints the case by its name, as for BadCase, since the struct has no stream operator.
void PrintTo(const BuildListCase& c, std::ostream* os) {
    *os << c.name;
}

// Not based on ContentTest, whose SetUp already writes a valid build.json.
class BadBuildListTest : public ::testing::TestWithParam<BuildListCase> {};

// A refused build list is one line, with its position; a load then fails
// without a second line blaming the scene.
TEST_P(BadBuildListTest, IsRefusedWithOneLine) {
    const BuildListCase& c = GetParam();
    auto tw = TestWorld::WithTempContent();
    // Both scenes exist and are valid, so a load that fails can only have failed because of the
    // build list.
    tw->WriteContent("scenes/MainMenu.json", R"({"objects": []})");
    tw->WriteContent("scenes/Level1.json", R"({"objects": []})");
    if (c.text.empty())
        std::filesystem::create_directories(tw->contentRoot() + "/build.json");
    else
        tw->WriteContent("build.json", c.text);
    EXPECT_FALSE(tw->world().LoadScene("Level1"));
    // Loading by index must fail like loading by name, and must not add a second error to the one
    // already logged.
    EXPECT_FALSE(tw->world().LoadScene(0));
    auto errors = tw->log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    EXPECT_NE(errors[0].find("build.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    // A refused list leaves no entries at all, not even the good names that stood before the bad
    // one.
    EXPECT_TRUE(tw->world().BuildList().empty());
}

// A scene name is judged by its form, not by whether a file is there: "../scenes/Level1" would
// lead to a scene that exists and is still refused. The backslash case holds one backslash,
// written twice because JSON escapes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBuildListTest,
    ::testing::Values(
        BuildListCase{"UnknownKey", R"({"scenes": ["MainMenu", "Level1"], "levels": []})",
                      "at /levels", "unknown key 'levels'"},
        BuildListCase{"FirstIsNotMainMenu", R"({"scenes": ["Level1", "MainMenu"]})", "at /scenes/0",
                      "must be \"MainMenu\""},
        BuildListCase{"Empty", R"({"scenes": []})", "at /scenes", "\"MainMenu\" first"},
        BuildListCase{"NameTwice", R"({"scenes": ["MainMenu", "Level1", "Level1"]})",
                      "at /scenes/2", "listed twice"},
        BuildListCase{"ParentFolder", R"({"scenes": ["MainMenu", "../scenes/Level1"]})",
                      "at /scenes/1", "not a plain file name"},
        BuildListCase{"DotDot", R"({"scenes": ["MainMenu", ".."]})", "at /scenes/1",
                      "not a plain file name"},
        BuildListCase{"Subfolder", R"({"scenes": ["MainMenu", "levels/Level1"]})", "at /scenes/1",
                      "not a plain file name"},
        BuildListCase{"Backslash", R"({"scenes": ["MainMenu", "a\\Level1"]})", "at /scenes/1",
                      "not a plain file name"},
        BuildListCase{"Absolute", R"({"scenes": ["MainMenu", "/etc/passwd"]})", "at /scenes/1",
                      "not a plain file name"},
        BuildListCase{"NotAName", R"({"scenes": ["MainMenu", 3]})", "at /scenes/1",
                      "expected a scene name"},
        BuildListCase{"NoScenes", R"({})", "at /", "no \"scenes\""},
        BuildListCase{"KeyGivenTwice", R"({"scenes": ["MainMenu"], "scenes": ["MainMenu"]})",
                      "at /scenes", "given twice"},
        BuildListCase{"AFolder", "", "build.json", "is a folder"}),
    [](const ::testing::TestParamInfo<BuildListCase>& i) { return std::string(i.param.name); });

TEST(BuildListTest, TheShippedListIsSoundAndEverySceneInItLoads) {
    // Made without temporary content, so this world reads the content that ships with the project.
    TestWorld tw;
    std::vector<std::string> scenes;
    LoadError e;
    ASSERT_TRUE(ReadBuildList(tw.contentRoot() + "/build.json", scenes, e)) << e.Message();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0], "MainMenu");
    for (const std::string& name : scenes) {
        nlohmann::json j;
        // This only reads and parses each scene file. No objects are created, so an unknown
        // component type or field would pass here.
        EXPECT_TRUE(ReadJsonFile(tw.contentRoot() + "/scenes/" + name + ".json", j, e))
            << e.Message();
    }
}

TEST_F(ContentTest, AnAssetListOfReferencesRefusesANullEntry) {
    tw->WriteContent("assets/Part.json", R"({"type": "Loadout", "fields": {"title": "part"}})");
    tw->WriteContent("assets/Whole.json",
                     R"({"type": "Loadout", "fields": {"parts": ["Part", null, "Part"]}})");
    // One null spoils the whole asset: nothing is returned, not a list with the gap left out. The
    // good entry before it does not help.
    EXPECT_EQ(world().Assets().Load<Loadout>("Whole"), nullptr);
    auto errors = tw->log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Whole.json: at /fields/parts/1: null is not allowed"),
              std::string::npos)
        << errors[0];

    // The same list without the null loads, and naming one asset twice is allowed.
    tw->WriteContent("assets/Sound.json",
                     R"({"type": "Loadout", "fields": {"parts": ["Part", "Part"]}})");
    auto* sound = world().Assets().Load<Loadout>("Sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->parts.size(), 2u);
}

TEST_F(ContentTest, UnknownKeysOfAnAssetAreEscapedInThePointer) {
    // The odd key stands beside "type", not under "fields", so the pointer has a single step.
    // x~y/z becomes x~0y~1z there, while the reason quotes the key as it was written.
    tw->WriteContent("assets/Odd.json", R"({"type": "Loadout", "x~y/z": 1})");
    EXPECT_EQ(world().Assets().Load<Loadout>("Odd"), nullptr);
    auto errors = tw->log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Odd.json: at /x~0y~1z: unknown key 'x~y/z'"), std::string::npos)
        << errors[0];
}

TEST_F(ContentTest, BadAssetsAreReportedOncePerPath) {
    tw->WriteContent("assets/Broken.json",
                     R"({"type": "Loadout", "fields": {"weights": [1, "x"]}})");
    // Holder is registered, but as a component, and only types derived from Asset can be loaded
    // here.
    tw->WriteContent("assets/Stranger.json", R"({"type": "Holder"})");
    EXPECT_EQ(world().Assets().Load<Loadout>("Broken"), nullptr);
    // The second request fails as before but silently, which is why four loads give three errors.
    EXPECT_EQ(world().Assets().Load<Loadout>("Broken"), nullptr);
    EXPECT_EQ(world().Assets().Load<Loadout>("Stranger"), nullptr);
    EXPECT_EQ(world().Assets().Load<Loadout>("../escape"), nullptr);
    auto errors = tw->log().Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Broken.json: at /fields/weights/1: expected a number"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("unknown data asset type 'Holder'"), std::string::npos);
    EXPECT_NE(errors[2].find("not a valid asset path"), std::string::npos);
}

// JSON conformance corpus made elsewhere: n_ files must be refused with a
// positioned error, y_ files accepted (and then refused as scenes), except
// those with a key given twice.
TEST(JsonCorpusTest, RejectsEveryInvalidFileAndAcceptsEveryValidOne) {
    std::string dir = SharedDataPath("json/test_parsing");
    if (dir.empty()) GTEST_SKIP() << "../shared/data/json/test_parsing is not beside the project";
    int rejected = 0, accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        nlohmann::json j;
        LoadError e;
        bool ok = ReadJsonFile(entry.path().string(), j, e);
        // The order of the branches matters: files with a key given twice carry the y_ prefix as
        // well, so they have to be caught before the y_ branch expects them to be accepted.
        if (name.rfind("n_", 0) == 0) {
            EXPECT_FALSE(ok) << name << " was accepted";
            if (!ok) {
                // The path followed by a colon shows that a position comes right after it, and
                // where must hold that position too.
                EXPECT_NE(e.Message().find(entry.path().string() + ":"), std::string::npos) << name;
                EXPECT_FALSE(e.where.empty()) << name;
                ++rejected;
            }
        } else if (name.find("duplicated_key") != std::string::npos) {
            // Valid JSON, but content refuses a key given twice.
            EXPECT_FALSE(ok) << name;
            EXPECT_NE(e.reason.find("given twice"), std::string::npos) << name << ": " << e.reason;
            // This reason is located by a pointer to the repeated key, not by line and column as
            // for a syntax error.
            EXPECT_EQ(e.where, "/a") << name;
        } else if (name.rfind("y_", 0) == 0) {
            EXPECT_TRUE(ok) << name << ": " << e.Message();
            if (ok) {
                ++accepted;
                // A new world and log for each file, so the single error expected below belongs to
                // this file alone.
                World w;
                LogCapture log;
                // Being valid JSON does not make a file a scene, so the refusal must now come from
                // the scene loader and say so.
                EXPECT_FALSE(w.LoadSceneFile(entry.path().string(), "corpus"));
                ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << name;
                EXPECT_NE(log.Texts(LogLevel::Error)[0].find("expected a scene"), std::string::npos)
                    << name << ": " << log.Texts(LogLevel::Error)[0];
            }
        } else {
            // Implementation-defined files: either answer is fine, but never a crash.
            (void)ok;
        }
    }
    // Without these floors an empty or renamed folder would pass, since the loop would have
    // nothing to check.
    EXPECT_GT(rejected, 100);
    EXPECT_GT(accepted, 50);
}

}  // namespace
}  // namespace fps::test
