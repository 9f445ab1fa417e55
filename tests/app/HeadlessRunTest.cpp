#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Autopilot.h"
#include "app/AutopilotGunner.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputRecording.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/bullets/BulletTarget.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/missions/MissionManager.h"
#include "tests/app/GameRun.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::test::GameRun;
using fps::test::RunGame;

// What a run printed that tells its outcome apart.
struct RunFacts {
    std::vector<std::string> progressStates;
    std::string summaryState;
    std::string missions;
};

// The text after `key` on `line`, up to the next comma or the end.
std::string After(const std::string& line, const std::string& key) {
    auto at = line.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return line.substr(at, line.find(',', at) - at);
}

RunFacts Facts(const GameRun& r) {
    RunFacts f;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("progress: ")) f.progressStates.push_back(After(line, "state "));
        if (line.starts_with("summary: ")) f.summaryState = After(line, "state ");
        if (line.starts_with("missions: ")) f.missions = line.substr(10);
    }
    return f;
}

bool IsHash(const std::string& s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A copy of the game's content in a folder of the test's own, removed after.
class ContentCopy {
public:
    ContentCopy() : root_(fps::test::MakeTempDir()) {
        std::filesystem::copy(GAME_CONTENT_DIR, root_ + "/content",
                              std::filesystem::copy_options::recursive);
    }
    ~ContentCopy() { fps::test::RemoveTree(root_); }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

    std::string Dir() const { return root_ + "/content"; }
    bool Ok() const { return std::filesystem::exists(Dir() + "/scenes/Level1.json"); }
    nlohmann::json ReadScene(const std::string& name) const {
        std::ifstream in(Dir() + "/scenes/" + name + ".json");
        return nlohmann::json::parse(in);
    }
    void WriteScene(const std::string& name, const nlohmann::json& scene) const {
        std::ofstream(Dir() + "/scenes/" + name + ".json") << scene.dump(2);
    }

private:
    std::string root_;
};

TEST(HeadlessRunTest, OneSeedGivesTheSameStateHashes) {
    GameRun a = RunGame("--seed 7");
    GameRun b = RunGame("--seed 7");
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    RunFacts fa = Facts(a), fb = Facts(b);
    ASSERT_FALSE(fa.progressStates.empty()) << a.output;
    for (const std::string& h : fa.progressStates)
        EXPECT_TRUE(IsHash(h)) << h;
    EXPECT_TRUE(IsHash(fa.summaryState)) << a.output;
    EXPECT_EQ(fa.progressStates, fb.progressStates);
    EXPECT_EQ(fa.summaryState, fb.summaryState);
    EXPECT_EQ(fa.missions, fb.missions);
    // The states along the way are not all one value: the player moves.
    EXPECT_NE(fa.progressStates.front(), fa.summaryState);
    // A shorter run ends in another state.
    GameRun early = RunGame("--seed 7 --max-time 5");
    EXPECT_NE(Facts(early).summaryState, fa.summaryState);
}

// The scene file's order decides creation order (and so the hash), but not
// how the level plays out.
TEST(HeadlessRunTest, ReorderedSceneObjectsGiveTheSameOutcome) {
    ContentCopy content;
    ASSERT_TRUE(content.Ok()) << "no Level1 in the copy of " << GAME_CONTENT_DIR;
    GameRun plain = RunGame("--seed 3 --content " + content.Dir());
    ASSERT_EQ(plain.status, 0) << plain.output;

    nlohmann::json scene = content.ReadScene("Level1");
    auto& objects = scene["objects"];
    ASSERT_GT(objects.size(), 2u);
    std::reverse(objects.begin(), objects.end());
    content.WriteScene("Level1", scene);
    GameRun reordered = RunGame("--seed 3 --content " + content.Dir());
    EXPECT_EQ(reordered.status, 0) << reordered.output;
    RunFacts fp = Facts(plain), fr = Facts(reordered);
    EXPECT_EQ(fr.missions, fp.missions);
    EXPECT_EQ(fp.missions, "mission.level1.reach won, mission.level1.destroy won");
    EXPECT_NE(reordered.output.find("missions won 2"), std::string::npos) << reordered.output;
}

// A model that a level places on its own (no animation asset needs it, so
// the scene still loads) but that cannot be read: the run plays, says which
// model is missing, and ends with status 2.
TEST(HeadlessRunTest, AModelThatFailsToLoadIsNamedInTheSummaryAndFailsTheRun) {
    ContentCopy content;
    ASSERT_TRUE(content.Ok()) << "no Level1 in the copy of " << GAME_CONTENT_DIR;
    std::ofstream(content.Dir() + "/models/statue.gltf") << R"({"asset": {"version": "1.0"}})";
    nlohmann::json scene = content.ReadScene("Level1");
    scene["objects"].push_back(
        {{"name", "Statue"},
         {"components",
          {{{"type", "ModelInstance"}, {"fields", {{"model", "models/statue.gltf"}}}}}}});
    content.WriteScene("Level1", scene);
    GameRun r = RunGame("--seed 1 --max-time 3 --content " + content.Dir());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("model not loaded: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("statue.gltf"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", models not loaded 1, state "), std::string::npos) << r.output;
}

// Two seeds play differently: the weapon's spread draws from the seeded generator.
TEST(HeadlessRunTest, TwoSeedsGiveDifferentStateHashes) {
    RegisterAllTypes();
    {
        fps::test::TestWorld tw;
        fps::World& world = tw.world();
        fps::Random::Seed(11);
        ASSERT_TRUE(world.LoadScene("Level1"));
        auto* player = world.FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(player, nullptr);
        player->Owner().AddComponent<Autopilot>();
        auto* missions = world.FindObjectOfType<MissionManager>();
        ASSERT_NE(missions, nullptr);
        while (world.Clock().Time() < 120 && !missions->AllMissionsWon())
            world.Step();
        const std::uint32_t next = fps::Random::Next();
        fps::Random::Seed(11);
        ASSERT_NE(fps::Random::Next(), next)
            << "the run drew nothing from the seeded generator (the weapon's spread draws)";
    }
    GameRun a = RunGame("--seed 1");
    GameRun b = RunGame("--seed 2");
    RunFacts fa = Facts(a), fb = Facts(b);
    ASSERT_TRUE(IsHash(fa.summaryState)) << a.output;
    ASSERT_TRUE(IsHash(fb.summaryState)) << b.output;
    EXPECT_NE(fa.summaryState, fb.summaryState);
}

// The state hash follows what it documents: a move of at least its unit and a
// health value change it; a move below its unit does not.
TEST(StateHashTest, MovesAndHealthChangeTheHash) {
    RegisterAllTypes();
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene("Level1"));
    world.Step();
    std::vector<MissionManager*> found;
    world.FindObjectsOfType(found, true);
    std::vector<fps::Ref<MissionManager>> managers(found.begin(), found.end());
    const std::uint64_t start = LevelStateHash(world, managers);
    EXPECT_EQ(LevelStateHash(world, managers), start);
    EXPECT_EQ(FormatStateHash(start).size(), 16u);
    EXPECT_EQ(FormatStateHash(0x1234), "0000000000001234");

    auto* player = world.FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(player, nullptr);
    fps::Transform& t = player->Owner().GetTransform();
    const fps::Vector3 at = t.Position();
    t.SetPosition(at + fps::Vector3{0.001f, 0, 0});
    const std::uint64_t moved = LevelStateHash(world, managers);
    EXPECT_NE(moved, start);
    t.SetPosition(at + fps::Vector3{0.000001f, 0, 0});  // below the hash's unit
    EXPECT_EQ(LevelStateHash(world, managers), start);
    t.SetPosition(at);
    EXPECT_EQ(LevelStateHash(world, managers), start);

    auto* heart = player->Owner().AddComponent<PlayerHeartManager>();
    const std::uint64_t withHealth = LevelStateHash(world, managers);
    EXPECT_NE(withHealth, start);
    heart->health = 100.5f;  // the same read-out
    EXPECT_EQ(LevelStateHash(world, managers), withHealth);
    heart->health = 40;
    EXPECT_NE(LevelStateHash(world, managers), withHealth);
}

TEST(HeadlessRunTest, TheFirstLevelIsWonWithAnySeed) {
    for (const char* seed : {"1", "20261223"}) {
        GameRun r = RunGame(std::string("--seed ") + seed);
        EXPECT_EQ(r.status, 0) << r.output;
        auto reach = r.output.find("mission.level1.reach - Win");
        auto destroy = r.output.find("mission.level1.destroy - Win");
        ASSERT_NE(reach, std::string::npos) << r.output;
        ASSERT_NE(destroy, std::string::npos) << r.output;
        EXPECT_LT(reach, destroy);
        EXPECT_NE(r.output.find("summary: scene Level1"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("missions won 2"), std::string::npos) << r.output;
    }
}

// The first level's soldiers fight back: the autopilot wins by killing all
// four of them, and a player who stands still is found and shot dead.
TEST(HeadlessRunTest, TheEnemiesFallToTheAutopilotAndKillAPlayerWhoStandsStill) {
    for (const char* seed : {"1", "2"}) {
        GameRun won = RunGame(std::string("--seed ") + seed);
        EXPECT_EQ(won.status, 0) << won.output;
        // Each kill pays 20 dollars into the level's results counter, every third 10 experience.
        EXPECT_NE(won.output.find("kills 4, dollars 80, experience 10,"), std::string::npos)
            << won.output;
        GameRun still = RunGame(std::string("--stand-still --seed ") + seed);
        EXPECT_EQ(still.status, 1) << still.output;
        EXPECT_NE(still.output.find("the player died"), std::string::npos) << still.output;
        EXPECT_NE(still.output.find("kills 0, dollars 0, experience 0,"), std::string::npos)
            << still.output;
        EXPECT_NE(still.output.find("Player hit"), std::string::npos) << still.output;
    }
}

TEST(HeadlessRunTest, ExitStatusTellsTimeOutAndLoadErrors) {
    // No frame runs and nothing is won: that is not a won level.
    GameRun none = RunGame("--max-time 1e-300");
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("frames 0, missions won 0"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("missions: mission.level1.reach not started"), std::string::npos)
        << none.output;
    // A level without missions has nothing to win.
    GameRun demo = RunGame("--scene Demo --max-time 2");
    EXPECT_EQ(demo.status, 1) << demo.output;
    EXPECT_NE(demo.output.find("missions: none"), std::string::npos) << demo.output;
    // Nor a results counter to earn into.
    EXPECT_NE(demo.output.find("dollars n/a, experience n/a"), std::string::npos) << demo.output;
    GameRun late = RunGame("--max-time 3");
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("summary:"), std::string::npos);
    GameRun missing = RunGame("--scene NoSuchLevel");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("NoSuchLevel"), std::string::npos);
    GameRun bad = RunGame("--seed x");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--seed takes a whole number"), std::string::npos) << bad.output;
}

// A recorded autopilot run, played back without the autopilot, passes
// through the same states.
TEST(RecordedInputTest, AReplayReachesTheSameStateHashes) {
    const std::string dir = fps::test::MakeTempDir();
    const std::string file = dir + "/run.input";
    GameRun recorded = RunGame("--seed 11 --max-time 22 --record " + file);
    ASSERT_TRUE(std::filesystem::exists(file)) << recorded.output;
    // The replay takes the seed from the file, not from the command line.
    GameRun replayed = RunGame("--seed 99 --max-time 22 --replay " + file);
    RunFacts fr = Facts(recorded), fp = Facts(replayed);
    ASSERT_FALSE(fr.progressStates.empty()) << recorded.output;
    EXPECT_EQ(fr.progressStates, fp.progressStates) << replayed.output;
    EXPECT_EQ(fr.summaryState, fp.summaryState) << replayed.output;
    EXPECT_EQ(fr.missions, fp.missions);
    EXPECT_EQ(recorded.status, replayed.status);

    // Damaged, truncated or foreign files are refused with one error.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 64u);
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"damaged", flipped},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"foreign", "{\"type\": \"kx_GameData\"}"},
    };
    for (const Case& c : cases) {
        const std::string bad = dir + "/bad.input";
        std::ofstream(bad, std::ios::binary) << c.content;
        GameRun r = RunGame("--replay " + bad);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
        std::istringstream lines(r.output);
        int errors = 0;
        for (std::string line; std::getline(lines, line);)
            errors += line.find("refused") != std::string::npos ? 1 : 0;
        EXPECT_EQ(errors, 1) << c.what << ": " << r.output;
        EXPECT_EQ(r.output.find("summary:"), std::string::npos) << c.what;
    }
    GameRun missing = RunGame("--replay " + dir + "/none.input");
    EXPECT_EQ(missing.status, 2);
    GameRun both = RunGame("--record a --replay b");
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.output.find("cannot be used together"), std::string::npos) << both.output;
    fps::test::RemoveTree(dir);
}

// The summary line without its wall-clock time.
std::string SummaryOf(const GameRun& r) {
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("summary: ")) continue;
        const auto wall = line.find("wall seconds ");
        if (wall != std::string::npos) line.erase(wall, line.find(", ", wall) + 2 - wall);
        return line;
    }
    return {};
}

// Every story level, with five seeds, on mouse and keyboard and on the touch
// controls: the autopilot's run, replayed without it (and without --touch:
// the recording brings its mode), passes through the same states.
class ReplayPairTest : public ::testing::TestWithParam<std::tuple<const char*, int, bool>> {};

TEST_P(ReplayPairTest, TheReplayMatchesTheRecordedRun) {
    const auto [scene, seed, touch] = GetParam();
    const std::string dir = fps::test::MakeTempDir();
    const std::string file = dir + "/run.input";
    GameRun recorded = RunGame(std::string("--scene ") + scene + " --seed " + std::to_string(seed) +
                               (touch ? " --touch" : "") + " --record " + file);
    GameRun replayed = RunGame("--replay " + file);
    RunFacts fr = Facts(recorded), fp = Facts(replayed);
    ASSERT_FALSE(fr.progressStates.empty()) << recorded.output;
    EXPECT_EQ(fr.progressStates, fp.progressStates) << replayed.output;
    EXPECT_EQ(SummaryOf(recorded), SummaryOf(replayed)) << replayed.output;
    EXPECT_EQ(fr.missions, fp.missions);
    EXPECT_EQ(recorded.status, replayed.status);
    fps::test::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, ReplayPairTest,
                         ::testing::Combine(::testing::Values("Level1", "Level2", "Level3"),
                                            ::testing::Values(1, 2, 3, 7, 42), ::testing::Bool()));

// How many lines of `r` carry `word`.
int LinesWith(const GameRun& r, const std::string& word) {
    std::istringstream lines(r.output);
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        n += line.find(word) != std::string::npos ? 1 : 0;
    return n;
}

// A replay on another scene, mode or content, or of a path that is no
// recording file, is refused in one line that says why; nothing is played.
TEST(RecordedInputTest, AReplayOfAnotherRunIsRefusedByWhatDiffers) {
    const std::string dir = fps::test::MakeTempDir();
    const std::string mouse = dir + "/mouse.input", touch = dir + "/touch.input";
    ASSERT_EQ(RunGame("--seed 4 --max-time 2 --record " + mouse).status, 1);
    ASSERT_EQ(RunGame("--seed 4 --max-time 2 --touch --record " + touch).status, 1);
    // The same run with other content: its fingerprint changed by hand.
    const std::string other = dir + "/other.input";
    {
        fps::InputRecording rec;
        std::string error;
        ASSERT_TRUE(fps::InputRecording::Load(mouse, rec, error)) << error;
        rec.contentFingerprint ^= 1;
        ASSERT_TRUE(rec.Save(other, error)) << error;
    }
    const std::string folder = dir + "/folder.input", fifo = dir + "/fifo.input";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string args;
        const char* why;
    } cases[] = {
        {"--touch --replay " + mouse, "recorded with mouse and keyboard"},
        {"--scene Level2 --replay " + touch, "recorded in scene 'Level1'"},
        {"--replay " + other, "recorded on other content"},
        {"--replay " + folder, "is a folder"},
        {"--replay " + fifo, "is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun r = RunGame(c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(LinesWith(r, "refused"), 1) << r.output;
        EXPECT_EQ(LinesWith(r, c.why), 1) << r.output;
        EXPECT_EQ(r.output.find("summary:"), std::string::npos) << r.output;
    }
    // The recorded mode and scene are what a bare replay plays.
    GameRun bare = RunGame("--replay " + touch);
    EXPECT_EQ(bare.status, 1) << bare.output;
    EXPECT_NE(SummaryOf(bare).find("scene Level1"), std::string::npos) << bare.output;
    EXPECT_EQ(Facts(bare).summaryState, Facts(RunGame("--touch --replay " + touch)).summaryState);
    fps::test::RemoveTree(dir);
}

TEST(RecordedInputTest, ACampaignIsNotRecorded) {
    const std::string dir = fps::test::MakeTempDir();
    GameRun r = RunGame("--campaign --record " + dir + "/campaign.input");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--campaign cannot be recorded"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/campaign.input"));
    fps::test::RemoveTree(dir);
}

// With the on-screen controls the autopilot plays with its fingers and still
// wins. With seed 12 a rifleman behind low cover is only beaten down the
// sights, which the touch controls toggle with their aim button.
TEST(HeadlessRunTest, TheFirstLevelIsWonWithTheTouchControls) {
    for (const char* seed : {"5", "12"}) {
        GameRun r = RunGame(std::string("--touch --seed ") + seed);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("missions: mission.level1.reach won, mission.level1.destroy won"),
                  std::string::npos)
            << r.output;
    }
}

// The scripted player walks through the input layer: no frame moves it
// further than walking allows in the physics time that frame ran.
TEST(AutopilotTest, WalksToEachTargetWithoutJumps) {
    RegisterAllTypes();
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene("Level1"));
    auto* player = world.FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(player, nullptr);
    auto* controller = player->Owner().GetComponent<kx_FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    auto* pilot = player->Owner().AddComponent<Autopilot>();
    // Its fighting half: the level's soldiers stand between it and the targets.
    player->Owner().AddComponent<AutopilotGunner>();
    auto* missions = world.FindObjectOfType<MissionManager>();
    ASSERT_NE(missions, nullptr);
    const float walking = controller->GetSpeedOnState(PlayerState::Walking, true);
    fps::Vector3 last = player->Position();
    float worst = 0;
    bool ran = false;
    while (world.Clock().Time() < 120 &&
           (missions->WonMissions() < 2 || missions->HasActiveMissions())) {
        const std::uint64_t steps = world.Clock().PhysicsStepCount();
        world.Step();
        const float moved = static_cast<float>(world.Clock().PhysicsStepCount() - steps) *
                            world.Clock().FixedStep();
        fps::Vector3 now = player->Position();
        const float d = fps::Vector3::Distance({now.x, 0, now.z}, {last.x, 0, last.z});
        if (moved > 0)
            worst = std::max(worst, d / moved);
        else
            EXPECT_LT(d, 1e-4f) << "no physics step, no motion";
        ran |= controller->State == PlayerState::Running;
        last = now;
    }
    EXPECT_EQ(missions->WonMissions(), 2);
    EXPECT_FALSE(missions->HasActiveMissions());
    EXPECT_LE(worst, walking * 1.01f) << "metres per second of physics time";
    EXPECT_FALSE(ran);
    EXPECT_GT(pilot->Walked(), 40.0f);  // it went round the yard, it was not carried
    EXPECT_GT(player->Position().y, -0.1f);
}

// The autopilot's fighting step on the first level's radio mast, with the
// autopilot itself switched off so only the test decides when it engages.
class AutopilotEngageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        ASSERT_TRUE(world().LoadScene("Level1"));
        auto* refs = world().FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(refs, nullptr);
        player = &refs->Owner();
        pilot = player->AddComponent<Autopilot>();
        world().Step();
        pilot->SetEnabled(false);
        gun = player->GetComponentInChildren<kx_Gun>();
        ASSERT_NE(gun, nullptr);
        mast.Reset(world().Find("RadioMast"));
        ASSERT_TRUE(mast);
        ASSERT_NE(mast->GetComponent<BulletTarget>(), nullptr);
        aim = mast->GetTransform().Position() + fps::Vector3{0, 1.5f, 0};
    }
    // Puts the player `metres` west of the mast, facing north (a quarter turn off).
    void StandWestOfMast(float metres) {
        const fps::Vector3 at = mast->GetTransform().Position();
        player->GetTransform().SetPosition({at.x - metres, 0.05f, at.z});
        world().StepSeconds(0.3);
    }
    // Engages the mast each frame for at most `seconds`; the frames it engaged.
    int EngageFor(double seconds) {
        int engaged = 0;
        const double end = world().Clock().Time() + seconds;
        while (mast && world().Clock().Time() < end) {
            engaged += pilot->Engage(mast->GetTransform(), aim, 0.5f) ? 1 : 0;
            world().Step();
        }
        return engaged;
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    fps::SceneObject* player = nullptr;
    Autopilot* pilot = nullptr;
    kx_Gun* gun = nullptr;
    fps::Ref<fps::SceneObject> mast;
    fps::Vector3 aim;
};

// With an empty magazine and no automatic reload, only its R press reloads.
TEST_F(AutopilotEngageTest, TurnsReloadsWithRAndShootsTheTargetDown) {
    gun->AutoReload = false;
    gun->SetBulletsLeft(0);
    const int reserve = gun->numberOfClips;
    StandWestOfMast(10);
    EXPECT_GT(EngageFor(10), 0);
    EXPECT_FALSE(mast) << "the mast stands after 10 s of fire";
    EXPECT_EQ(gun->numberOfClips, reserve - gun->BulletsPerMagazine()) << "one magazine reloaded";
    EXPECT_LT(gun->bulletsLeft(), gun->BulletsPerMagazine());
}

// Out of range or out of sight it does not fire and lets the caller walk on.
TEST_F(AutopilotEngageTest, HoldsFireOutOfRangeOrSight) {
    struct Case {
        const char* what;
        float metres;
        bool screened;
    } cases[] = {{"beyond its range", 24, false}, {"behind a screen", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandWestOfMast(c.metres);
        fps::SceneObject& screen = world().CreateObject("Screen");
        if (c.screened) {
            screen.GetTransform().SetPosition(mast->GetTransform().Position() +
                                              fps::Vector3{-5, 1.5f, 0});
            screen.AddComponent<fps::BoxCollider>()->SetSize({0.3f, 4, 4});
        }
        const int rounds = gun->bulletsLeft();
        EXPECT_EQ(EngageFor(2), 0);
        EXPECT_TRUE(mast);
        EXPECT_EQ(gun->bulletsLeft(), rounds);
        EXPECT_FALSE(gun->isFiring);
        world().Destroy(screen);
        world().Step();
    }
}

}  // namespace
