// The autopilot's kept lists answer what the world's search for active
// objects would, in the same order, through every kind of change a level
// goes through: objects made, switched off and on, destroyed, scenes loaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AutopilotRoster.h"
#include "app/GameSetup.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// Runs on temporary content and a freshly reset scene, so the only enemies are those the test
// makes and the expected names can be listed in full.
class AutopilotRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        tw = TestWorld::WithTempContent();
        world().ResetActiveScene("Arena");
    }

public:
    // The table's changes reach the world through these.
    World& world() { return tw->world(); }
    // The EnemyHealth component is what both the roster and the search look for; a parent lets an
    // enemy be switched off without touching the enemy itself.
    SceneObject& Enemy(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = world().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o.AddComponent<EnemyHealth>();
        return o;
    }
    // The reference answer, searched afresh on each call, with nothing kept between steps.
    std::vector<EnemyHealth*> Searched() const {
        std::vector<EnemyHealth*> out;
        tw->world().FindObjectsOfType(out);
        return out;
    }
    // Turns pointers into names, because the table is written before some of its enemies exist.
    static std::vector<std::string> Names(const std::vector<EnemyHealth*>& list) {
        std::vector<std::string> out;
        for (const EnemyHealth* e : list)
            out.push_back(e->Owner().Name());
        return out;
    }

    // Switched off and on (the search by name finds active objects only).
    SceneObject* squad = nullptr;

protected:
    std::unique_ptr<TestWorld> tw;
};

TEST_F(AutopilotRosterTest, TheKeptListAnswersAsTheSearchWouldThroughEveryChange) {
    // One roster serves all the steps, so anything stale it kept from an earlier change would show
    // in a later one.
    AutopilotRoster<EnemyHealth> roster;
    squad = &world().CreateObject("Squad");
    Enemy("A");
    // B sits between A and C in creation order, so when its parent comes back on it must return to
    // the middle of the list, not to its end.
    Enemy("B", squad);
    Enemy("C");
    world().Step();

    // Each change, then the names both should give.
    const struct {
        const char* what;
        // Takes the fixture by reference. The test body belongs to a class derived from the
        // fixture, which cannot reach protected members through a base reference, so the members
        // used here are public.
        std::function<void(AutopilotRosterTest&)> change;
        std::vector<std::string> names;
    } steps[] = {
        {"as made", [](AutopilotRosterTest&) {}, {"A", "B", "C"}},
        {"a parent switched off",
         [](AutopilotRosterTest& t) { t.squad->SetActive(false); },
         {"A", "C"}},
        {"one made while another is off",
         [](AutopilotRosterTest& t) { t.Enemy("D"); },
         {"A", "C", "D"}},
        {"the parent on again",
         [](AutopilotRosterTest& t) { t.squad->SetActive(true); },
         {"A", "B", "C", "D"}},
        {"one destroyed, seen within its frame",
         [](AutopilotRosterTest& t) { t.world().Destroy(*t.world().Find("C")); },
         {"A", "B", "D"}},
        {"the frame over", [](AutopilotRosterTest& t) { t.world().Step(); }, {"A", "B", "D"}},
        {"the newest destroyed and one made in the same frame",
         [](AutopilotRosterTest& t) {
             // One goes and one comes before the roster is asked again, so the count stays at
             // three; comparing counts alone would miss the change from D to E.
             t.world().Destroy(*t.world().Find("D"));
             t.Enemy("E");
             t.world().Step();
         },
         {"A", "B", "E"}},
        {"a component off its object (the object stays)",
         [](AutopilotRosterTest& t) {
             // Only the component is destroyed, so A must leave the list although its object lives
             // on.
             t.world().Destroy(*t.world().Find("A")->GetComponent<EnemyHealth>());
             t.world().Step();
         },
         {"B", "E"}},
        {"a new scene",
         [](AutopilotRosterTest& t) {
             // B and E go with the old scene, so the roster must drop both and pick up F. The
             // squad pointer is not used from here on.
             t.world().ResetActiveScene("Next");
             t.Enemy("F");
         },
         {"F"}},
        {"a scene with none",
         [](AutopilotRosterTest& t) { t.world().ResetActiveScene("Empty"); },
         {}},
    };
    // The steps build on one another: each change starts from the world the previous one left, so
    // their order matters.
    for (const auto& step : steps) {
        step.change(*this);
        const std::vector<EnemyHealth*> searched = Searched();
        // Checks the search against the table first, so a wrong expectation is told apart from a
        // wrong roster.
        EXPECT_EQ(Names(searched), step.names) << step.what;
        // Compares pointers, not names, so the same components must come back in the same order.
        EXPECT_EQ(roster.Active(world()), searched) << step.what;
        // First must agree with the front of the search, and give null once the last scene holds
        // no enemies.
        EXPECT_EQ(roster.First(world()), searched.empty() ? nullptr : searched.front())
            << step.what;
    }
}

}  // namespace
}  // namespace fps::test
