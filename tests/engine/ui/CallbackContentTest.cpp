/*
 * Checks that callbacks written in content reach C++ operations with the right arguments. The
 * fixture registers a test asset and a receiver component, then copies the callback fixtures into
 * a temporary content folder. The tests load a scene or copy a template from there, click a button
 * or toggle, and compare what the receivers recorded. The last test writes faulty scenes instead
 * and checks the position and reason in the logged error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTypes.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// A minimal asset type whose title lets a recorded call show which asset was passed.
class Briefing : public Asset {
    FPS_TYPE(Briefing, Asset)

public:
    std::string title;
};
// Content can set only what is listed here, under the name given as a string.
void Briefing::Reflect(TypeBuilder<Briefing>& b) {
    b.Field("title", &Briefing::title);
}

// Records what its operations were given.
class CallbackReceiver : public Component {
    FPS_TYPE(CallbackReceiver, Component)

public:
    std::vector<std::string> calls;
    // Kept beside the text because two copies of a template share a name; the pointer tells them
    // apart.
    Object* lastObject = nullptr;

    // A null argument is recorded as "null" rather than followed, so a lost reference shows up as
    // a mismatch in the list.
    void StartBriefing(Briefing* b) { calls.push_back("start " + (b ? b->title : "null")); }
    void Place(SceneObject* o) {
        lastObject = o;
        calls.push_back("place " + (o ? o->Name() : "null"));
    }
    void Follow(CallbackReceiver* r) { calls.push_back("follow " + (r ? r->Name() : "null")); }
    void SetFlag(bool on) { calls.push_back(on ? "flag on" : "flag off"); }
};
// Content names operations by these strings, and the parameter type decides which kind of argument
// fits: an asset, a scene object, a component or a boolean.
void CallbackReceiver::Reflect(TypeBuilder<CallbackReceiver>& b) {
    b.Operation("StartBriefing", &CallbackReceiver::StartBriefing)
        .Operation("Place", &CallbackReceiver::Place)
        .Operation("Follow", &CallbackReceiver::Follow)
        .Operation("SetFlag", &CallbackReceiver::SetFlag);
}

// Binary mode copies the bytes unchanged, without line-ending conversion.
std::string ReadFixture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CallbackContentTest : public ::testing::Test {
protected:
    // The types are registered before a scene is loaded, since content refers to them by name.
    void SetUp() override {
        RegisterUiTypes();
        Register<Briefing>();
        Register<CallbackReceiver>();
        tw = TestWorld::WithTempContent();
        const std::filesystem::path fixture =
            std::filesystem::path(FPS_TEST_SOURCE_DIR) / "fixtures" / "callbacks";
        // Paths are taken relative to the fixture folder, so subfolders such as scenes keep their
        // place under the content root. Tests can then write further files without touching the
        // source tree.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture))
            if (entry.is_regular_file())
                tw->WriteContent(std::filesystem::relative(entry.path(), fixture).string(),
                                 ReadFixture(entry.path()));
    }
    World& world() { return tw->world(); }
    // Gives null both when the object is absent and when it has no receiver.
    CallbackReceiver* Receiver(const char* object) {
        SceneObject* o = world().Find(object);
        return o ? o->GetComponent<CallbackReceiver>() : nullptr;
    }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(CallbackContentTest, CallsPassAssetsTemplatesObjectsAndComponents) {
    ASSERT_TRUE(world().LoadScene("Callbacks"));
    // The streamed message is evaluated only on failure, when the log holds at least one line, so
    // back() has something to return.
    ASSERT_TRUE(tw->log().Texts(LogLevel::Error).empty()) << tw->log().Texts().back();
    CallbackReceiver* hub = Receiver("Hub");
    ASSERT_NE(hub, nullptr);
    world().Find("StartButton")->GetComponent<Button>()->Click();
    // One click runs the button's whole list in order, so the vector checks the sequence as well
    // as the arguments.
    EXPECT_EQ(hub->calls, (std::vector<std::string>{"start First", "place Crate", "place Other",
                                                    "follow Other"}));
    EXPECT_TRUE(tw->log().Texts(LogLevel::Error).empty());
}

TEST_F(CallbackContentTest, ADynamicCallReceivesTheTogglesNewState) {
    ASSERT_TRUE(world().LoadScene("Callbacks"));
    Toggle* toggle = world().Find("SoundToggle")->GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    // The toggle starts off: the first click passes true and the second false.
    toggle->Click();
    toggle->Click();
    EXPECT_EQ(Receiver("Hub")->calls, (std::vector<std::string>{"flag on", "flag off"}));
    // A constant argument stays the constant whatever the state.
    EXPECT_EQ(Receiver("Other")->calls, (std::vector<std::string>{"flag on", "flag on"}));
}

TEST_F(CallbackContentTest, ACopiedTemplatePassesItsOwnObjects) {
    SceneObject* root = world().Templates().Get("Crate");
    ASSERT_NE(root, nullptr);
    SceneObject& a = world().Instantiate(*root);
    SceneObject& b = world().Instantiate(*root);
    a.GetComponent<Button>()->Click();
    b.GetComponent<Button>()->Click();
    // Each copy's Lid must receive the root of its own copy. A reference still aimed at the
    // template, or at the other copy, would fail here.
    EXPECT_EQ(a.Find("Lid")->GetComponent<CallbackReceiver>()->lastObject, &a);
    EXPECT_EQ(b.Find("Lid")->GetComponent<CallbackReceiver>()->lastObject, &b);
}

// Each case is a single callback entry spliced into the same small scene, where "o" is the
// object's id and "r" the id of its receiver. Using one where the other belongs gives the first
// two errors.
TEST_F(CallbackContentTest, BadArgumentsAreLoadErrorsAtTheirPosition) {
    struct Case {
        const char* call;
        const char* where;
        const char* reason;
    } cases[] = {
        {R"({"target": "r", "operation": "Place", "argument": {"object": "r"}})",
         "/onClick/0/argument/object", "'r' is not a scene object"},
        {R"({"target": "r", "operation": "Follow", "argument": {"component": "o"}})",
         "/onClick/0/argument/component", "'o' is not a component"},
        {R"({"target": "r", "operation": "StartBriefing", "argument": {"asset": "briefings/None"}})",
         "/onClick/0/argument/asset", "asset 'briefings/None'"},
        {R"({"target": "r", "operation": "Place", "argument": {"template": "Nothing"}})",
         "/onClick/0/argument/template", "template 'Nothing'"},
        {R"({"target": "r", "operation": "Place", "argument": {"thing": "o"}})",
         "/onClick/0/argument/thing", "unknown kind of reference 'thing'"},
        {R"({"target": "r", "operation": "Place", "argument": {"object": "o", "asset": "a"}})",
         "/onClick/0/argument", "a reference argument is"},
        {R"({"target": "r", "operation": "SetFlag", "dynamic": true, "argument": true})",
         "/onClick/0/dynamic", "not an argument"},
        {R"({"target": "r", "operation": "SetFlag", "dynamic": 1})", "/onClick/0/dynamic",
         "expected a boolean"},
    };
    for (const Case& c : cases) {
        // The log and the world are shared by the cases, so without clearing, earlier errors would
        // break the count of one.
        tw->log().Clear();
        tw->WriteContent("scenes/Bad.json",
                         R"({"objects": [{"id": "o", "components": [{"type": "CallbackReceiver",
                              "id": "r"}, {"type": "Button", "fields": {"onClick": [)" +
                             std::string(c.call) + "]}}]}]}");
        EXPECT_FALSE(world().LoadSceneFile(tw->contentRoot() + "/scenes/Bad.json", "Bad"))
            << c.call;
        auto errors = tw->log().Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.call;
        // The button is the second component, hence components/1. The closing colon pins the exact
        // position: an error at /onClick/0/argument/object does not satisfy a case that expects
        // /onClick/0/argument.
        EXPECT_NE(errors[0].find("at /objects/0/components/1/fields" + std::string(c.where) + ":"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace fps::test
