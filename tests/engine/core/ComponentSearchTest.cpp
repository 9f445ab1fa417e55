/*
 * Looks up components by type on one object, up through its parents and down through its children,
 * and compares the answers with probes planted beforehand. The fixture registers the component
 * types and resets the active scene, and the tests build their objects through Make. One test
 * mixes types on a single object to check the casts; the other switches off parts of a four-object
 * chain and searches it with and without the inactive ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// A second base after Component, so a cast to it moves the pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int mark = 0;
};

// Probe comes first and Tagged second, so the Tagged part lies at an offset inside the object.
// FPS_TYPE names only Probe as the base, and Tagged itself is no Component, yet a search for
// Tagged must still find this type.
class TaggedProbe : public Probe, public Tagged {
    FPS_TYPE(TaggedProbe, Probe)
};

void TaggedProbe::Reflect(TypeBuilder<TaggedProbe>&) {}

namespace {

class ComponentSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Register<TaggedProbe>();
        tw = TestWorld::WithTempContent();
        world().ResetActiveScene("Search");
    }
    World& world() { return tw->world(); }
    SceneObject& Make(const char* name, SceneObject* parent = nullptr) {
        return world().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    }
    std::unique_ptr<TestWorld> tw;
};

// Repeated searches over mixed types give each cast's own answer, however
// the types come in turn.
TEST_F(ComponentSearchTest, CastsAnswerPerTypeAcrossRepeatedSearches) {
    SceneObject& o = Make("Mixed");
    auto* plain = o.AddComponent<Probe>();
    auto* holder = o.AddComponent<Holder>();
    auto* tagged = o.AddComponent<TaggedProbe>();
    // Read back below through the Tagged pointer: a pointer that was not moved to the Tagged part
    // would not show the 7.
    tagged->mark = 7;
    for (int round = 0; round < 3; ++round) {
        std::vector<Probe*> probes;
        o.GetComponents(probes);
        EXPECT_EQ(probes, (std::vector<Probe*>{plain, tagged}));
        EXPECT_EQ(o.GetComponent<Holder>(), holder);
        EXPECT_EQ(o.GetComponent<TaggedProbe>(), tagged);
        Tagged* side = o.GetComponent<Tagged>();
        ASSERT_EQ(side, static_cast<Tagged*>(tagged));
        EXPECT_EQ(side->mark, 7);
        std::vector<Tagged*> sides;
        o.GetComponents(sides);
        // The braces convert tagged to Tagged* implicitly, so the comparison is with the moved
        // address.
        EXPECT_EQ(sides, (std::vector<Tagged*>{tagged}));
    }
    // A Holder is neither a Probe nor a Tagged, so an object that has only a Holder must answer
    // null, even after the hits on the other object.
    SceneObject& other = Make("Plain");
    other.AddComponent<Holder>();
    EXPECT_EQ(other.GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(other.GetComponent<Probe>(), nullptr);
}

// Root > Mid > Leaf > Tip, each with a probe labelled by its name.
struct Chain {
    SceneObject *root, *mid, *leaf, *tip;
};

TEST_F(ComponentSearchTest, HierarchySearchesSkipWhatIsInactiveInTheHierarchy) {
    struct Case {
        const char* inactive;  // objects switched off, by name
        const char* inParentFromTip;
        const char* inParentFromTipAll;  // including inactive
        std::vector<std::string> inChildrenOfRoot;
        const char* firstInChildrenOfMid;
    };
    // With "leaf" off, tip is still switched on itself but has an inactive parent. The upward
    // search from tip therefore passes over tip and leaf and answers "mid", and the downward one
    // from root stops after root and mid.
    const std::vector<Case> cases = {
        {"", "tip", "tip", {"root", "mid", "leaf", "tip"}, "mid"},
        {"tip", "leaf", "tip", {"root", "mid", "leaf"}, "mid"},
        {"leaf", "mid", "tip", {"root", "mid"}, "mid"},
        {"mid", "root", "tip", {"root"}, ""},
        {"mid leaf", "root", "tip", {"root"}, ""},
        {"leaf tip", "mid", "tip", {"root", "mid"}, "mid"},
        {"root", "", "tip", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("inactive: ") + c.inactive);
        Chain ch;
        ch.root = &Make("root");
        ch.mid = &Make("mid", ch.root);
        ch.leaf = &Make("leaf", ch.mid);
        ch.tip = &Make("tip", ch.leaf);
        for (SceneObject* o : {ch.root, ch.mid, ch.leaf, ch.tip})
            o->AddComponent<Probe>()->label = o->Name();
        // Spaces on both sides make the search match whole names: " mid leaf " contains " mid "
        // and " leaf ". An empty list becomes two spaces, which match no name.
        const std::string off = std::string(" ") + c.inactive + " ";
        for (SceneObject* o : {ch.root, ch.mid, ch.leaf, ch.tip})
            if (off.find(" " + o->Name() + " ") != std::string::npos) o->SetActive(false);

        auto label = [](Probe* p) { return std::string(p ? p->label : ""); };
        EXPECT_EQ(label(ch.tip->GetComponentInParent<Probe>()), c.inParentFromTip);
        EXPECT_EQ(label(ch.tip->GetComponentInParent<Probe>(true)), c.inParentFromTipAll);
        std::vector<Probe*> below;
        ch.root->GetComponentsInChildren(below);
        std::vector<std::string> names;
        for (Probe* p : below)
            names.push_back(p->label);
        EXPECT_EQ(names, c.inChildrenOfRoot);
        below.clear();
        ch.root->GetComponentsInChildren(below, true);
        EXPECT_EQ(below.size(), 4u);
        EXPECT_EQ(label(ch.mid->GetComponentInChildren<Probe>()), c.firstInChildrenOfMid);
        // With inactive objects included, the search starts at mid itself and finds its probe in
        // each case, even when root is off.
        EXPECT_EQ(label(ch.mid->GetComponentInChildren<Probe>(true)), "mid");
        // Destroy only marks the chain and Step carries it out, so the next case can build objects
        // of the same names.
        world().Destroy(*ch.root);
        world().Step();
    }
}

}  // namespace
}  // namespace fps::test
