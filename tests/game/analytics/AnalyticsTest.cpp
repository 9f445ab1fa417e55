/*
 * Checks which names and values analytics events are sent with. The fixture points the SDK's sink
 * at a file beside the preferences and loads a scene with the manager and an event component.
 * Tests fill in the component and call LogEvent, or call the manager directly, then read the file
 * back as JSON and look at the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/platform/AnalyticsSink.h"
#include "game/analytics/AnalyticsLogEvent.h"
#include "game/analytics/AnalyticsManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using E = AnalyticsManager::Events;
using P = AnalyticsManager::Parameters;

TEST(AnalyticsNames, StandardNamesAndTheirGaps) {
    // The value is a plain int, so numbers outside the enums can be tried as well: event 35 has a
    // name, while 36 and -1 give "none".
    struct Row {
        int value;
        const char* name;
    };
    // Events: both ends of the table, Custom and one past the end.
    for (Row r : {Row{1, "add_payment_info"}, Row{14, "level_up"}, Row{35, "view_search_results"},
                  Row{0, "none"}, Row{36, "none"}, Row{-1, "none"}})
        EXPECT_EQ(Extensions::ToName(static_cast<E>(r.value)), r.name) << r.value;
    // Parameters: 4 and 37 have no name of their own.
    for (Row r :
         {Row{1, "achievement_id"}, Row{4, "none"}, Row{9, "cp1"}, Row{37, "none"},
          Row{55, "score"}, Row{70, "virtual_currency_name"}, Row{0, "none"}, Row{71, "none"}})
        EXPECT_EQ(Extensions::ToName(static_cast<P>(r.value)), r.name) << r.value;
}

class AnalyticsLogEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.Write("build.json", R"({"scenes": ["MainMenu"]})");
        f.Write("scenes/MainMenu.json", R"({"objects": [
            {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
            {"name": "Event", "components": [{"type": "AnalyticsLogEvent"}]}]})");
        // The sink is in place before the scene loads, so the manager never runs without it.
        f.sdk().SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(Path()));
        ASSERT_TRUE(f.world().LoadScene("MainMenu"));
        ev = f.world().FindObjectOfType<AnalyticsLogEvent>();
    }
    std::string Path() const { return fps::AnalyticsSink::PathBesidePreferences(f.prefsPath()); }
    // Reads the whole file again on each call, one JSON object per line in the order sent. If
    // nothing was written and the file is missing, the result is simply empty.
    std::vector<nlohmann::json> Sent() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(Path());
        for (std::string l; std::getline(in, l);)
            out.push_back(nlohmann::json::parse(l));
        return out;
    }
    flowtest::FlowFixture f;
    // Owned by the world and valid only while the scene is loaded.
    AnalyticsLogEvent* ev = nullptr;
};

TEST_F(AnalyticsLogEventTest, AStandardEventWithoutParametersSendsNoMap) {
    ev->_event = E::LevelUp;
    ev->LogEvent();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["event"], "level_up");
    // The key is left out altogether, not sent as an empty object.
    EXPECT_FALSE(sent[0].contains("params"));
    EXPECT_TRUE(f.log().Contains("AnalyticsManager LogEvent level_up"));
}

TEST_F(AnalyticsLogEventTest, CustomNamesAndValuesAreSentAsTheyStand) {
    ev->_event = E::Custom;
    ev->_eventName = "boss_reached";
    ev->_parameters = {{P::Score, "", "12"}, {P::Custom, "checkpoint", "gate"}};
    ev->LogEvent();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["event"], "boss_reached");
    // The value was given as text and stays text: "12", not the number 12.
    EXPECT_EQ(sent[0]["params"]["score"], "12");
    EXPECT_EQ(sent[0]["params"]["checkpoint"], "gate");
}

TEST_F(AnalyticsLogEventTest, ARepeatedKeySendsNothingAndNamesTheKey) {
    ev->_event = E::PostScore;
    // Parameter 4 and a custom entry without a name both resolve to "none".
    ev->_parameters = {{P::AdNetworkClickId, "", "a"}, {P::Custom, "none", "b"}};
    // One repeated key drops the whole event, not just the second entry, and logs a single error.
    ev->LogEvent();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(f.log().Texts(fps::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(f.log().Contains("\"none\" is given twice"));
}

TEST_F(AnalyticsLogEventTest, ConvenienceEventsKeepNumbersAsNumbers) {
    AnalyticsManager::Instance()->LevelStart("Level2", 3);
    AnalyticsManager::Instance()->TutorialSkip("intro", 2);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["event"], "level_start");
    // Compared with a number: JSON text "3" would not be equal to 3.
    EXPECT_EQ(sent[0]["params"]["level_difficult"], 3);
    EXPECT_EQ(sent[1]["event"], "tutorial_complete");
    EXPECT_EQ(sent[1]["params"]["tutorial_step"], 2);
    // These methods send without the log line that LogEvent on the component writes.
    EXPECT_FALSE(f.log().Contains("AnalyticsManager LogEvent"));
}

}  // namespace
