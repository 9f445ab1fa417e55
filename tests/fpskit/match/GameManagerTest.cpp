/*
 * Checks how the game manager sets itself up, announces the match, keeps its registry of other
 * actors and decides on spawns. A test either loads the fixture level, which holds a manager and a
 * standing player, or makes a bare manager in code. Creation already spawns the local player,
 * while the hub events and the warning about a missing game mode wait for the first frame, so the
 * place of each Step matters. Lookups hand out handles, which the manager turns into records
 * through Resolve. The local player's team and the cursor state are static and are read without
 * going through the manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/match/kx_GameModeBase.h"
#include "fpskit/misc/kx_UtilityHelper.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "tests/harness/TestWorld.h"

namespace {

// Compared with the log as a whole text, so it has to match the manager's message character for
// character.
constexpr const char* kNoGameMode = "No Game Mode has been assigned yet!";

// Records the calls it receives in order, so one comparison checks both what the manager forwarded
// and when. The answer to isLocalPlayerWinner can be switched by a test.
class TestGameMode : public kx_GameModeBase {
    FPS_TYPE(TestGameMode, kx_GameModeBase)

public:
    std::vector<std::string> calls;
    bool winner = true;
    void OnMatchStart() override { calls.push_back("start"); }
    void OnFinishTime(bool gameOver) override {
        calls.push_back(gameOver ? "finish over" : "finish");
    }
    void OnOtherPlayerKill() override { calls.push_back("other kill"); }
    void OnLocalPlayerKill() override { calls.push_back("local kill"); }
    bool isLocalPlayerWinner() override { return winner; }
};
void TestGameMode::Reflect(fps::TypeBuilder<TestGameMode>&) {}

// Leaves isRealPlayer at its default, which matters for the team lookup: these actors are listed
// there only when its second argument is true.
VantaPlayer Actor(const char* name, int viewID, Team team = Team::None) {
    VantaPlayer p;
    p.Name = name;
    p.m_viewID = viewID;
    p.Team = team;
    return p;
}

class GameManagerTest : public ::testing::Test {
protected:
    // Types have to be registered before a level is loaded or a component is added. This runs
    // before every test, so registering again must do no harm.
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        fps::Register<TestGameMode>();
    }
    fps::World& world() { return tw.world(); }
    bool LoadLevel() {
        return world().LoadSceneFile(
            fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "match/Level.json"), "Level");
    }
    // A manager made in code, after the hub has listeners.
    kx_GameManager* MakeManager() {
        return world().CreateObject("Manager").AddComponent<kx_GameManager>();
    }

    fps::test::TestWorld tw;
};

TEST_F(GameManagerTest, CreationRecordsTheLocalActorAndTheStandingPlayer) {
    // The cursor, its block and the team are first set to the wrong values, so the checks below
    // prove that creating the manager changes them.
    kx_UtilityHelper::LockCursor(false);
    kx_UtilityHelper::BlockCursorForUser = true;  // left over from an earlier level
    kx_Vanta::LocalPlayer::Team = Team::Team2;
    ASSERT_TRUE(LoadLevel());
    kx_GameManager* manager = kx_GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->LocalActor.Name, "NickName");
    EXPECT_TRUE(manager->LocalActor.isRealPlayer);
    EXPECT_TRUE(manager->FirstSpawnDone());
    EXPECT_TRUE(kx_GameManager::Joined);
    EXPECT_EQ(kx_GameManager::SuicideCount, 0);
    EXPECT_EQ(kx_Vanta::LocalPlayer::Team, Team::None);
    EXPECT_FALSE(kx_UtilityHelper::BlockCursorForUser);
    EXPECT_FALSE(kx_UtilityHelper::CursorVisible()) << "the spawn locks the cursor";

    // The player standing in the level survives its own spawn.
    fps::SceneObject* player = world().Find("PlayerRoot");
    ASSERT_NE(player, nullptr);
    // Destroyed objects go away with a frame, so the player is looked at again after one. A spawn
    // that replaced it would show here.
    world().Step();
    EXPECT_TRUE(manager->LocalPlayer);
    EXPECT_EQ(manager->LocalPlayer.Get(), player);
    auto* refs = player->GetComponent<kx_PlayerReferences>();
    EXPECT_EQ(kx_Vanta::LocalPlayerReferences(), refs);
    EXPECT_EQ(kx_PlayerReferences::LocalPlayer(), refs);
}

TEST_F(GameManagerTest, BeforeTheFirstFrameItAnnouncesSpawnThenMatchStart) {
    std::vector<std::string> events;
    kx_EventHandler::onLocalPlayerSpawn.Subscribe([&] { events.push_back("spawn"); });
    kx_EventHandler::onMatchStart.Subscribe([&] { events.push_back("match start"); });
    MakeManager();
    EXPECT_TRUE(events.empty()) << "not on creation";
    EXPECT_EQ(tw.log().Count(kNoGameMode), 0);
    world().Step();
    EXPECT_EQ(events, (std::vector<std::string>{"spawn", "match start"}));
    // Half a second more must add neither an event nor a warning; both belong to the first frame
    // alone.
    world().StepFrames(30);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(tw.log().Count(kNoGameMode), 1);
    EXPECT_EQ(tw.log().Texts(fps::LogLevel::Warning), std::vector<std::string>{kNoGameMode});
}

TEST_F(GameManagerTest, TheGameModeWarningComesOncePerLevelStart) {
    ASSERT_TRUE(LoadLevel());
    world().StepFrames(10);
    EXPECT_EQ(tw.log().Count(kNoGameMode), 1);
    // Loading again brings a new manager, which warns once for itself. The count is for the whole
    // log, hence 2.
    ASSERT_TRUE(LoadLevel());  // the level again
    world().StepFrames(10);
    EXPECT_EQ(tw.log().Count(kNoGameMode), 2);
}

TEST_F(GameManagerTest, RegisteringActorsWithAndWithoutForce) {
    kx_GameManager* m = MakeManager();
    m->RegisterVantaPlayer(Actor("Bot1", 10, Team::Team1), false);
    m->RegisterVantaPlayer(Actor("Bot2", 11, Team::Team2), false);
    // The name is the key, not the id: id 12 is new, yet the entry is refused because Bot1 is
    // taken.
    m->RegisterVantaPlayer(Actor("Bot1", 12, Team::Team2), false);
    ASSERT_EQ(m->OthersActorsInScene.size(), 2u) << "a taken name without force: nothing";
    EXPECT_EQ(m->OthersActorsInScene[0].ActorViewID(), 10);

    // Replacing keeps index 0 for Bot1. Handles rely on this, since they must still lead to the
    // actor after a forced registration.
    m->RegisterVantaPlayer(Actor("Bot1", 13, Team::Team2), true);
    ASSERT_EQ(m->OthersActorsInScene.size(), 2u) << "force replaces in place";
    EXPECT_EQ(m->OthersActorsInScene[0].ActorViewID(), 13);
    EXPECT_EQ(m->OthersActorsInScene[0].Team, Team::Team2);
    EXPECT_EQ(m->OthersActorsInScene[1].Name, "Bot2");

    m->RegisterVantaPlayer(Actor("Bot3", 14), true);
    ASSERT_EQ(m->OthersActorsInScene.size(), 3u) << "force with a new name appends";
    EXPECT_EQ(m->OthersActorsInScene[2].Name, "Bot3");
}

TEST_F(GameManagerTest, LookingUpActors) {
    kx_GameManager* m = MakeManager();
    // Gives the local actor the id that Bot gets below, so the lookup has to choose between the
    // two.
    m->LocalActor.m_viewID = 7;
    m->RegisterVantaPlayer(Actor("Bot", 7, Team::Team1), false);  // the same id as the local one
    m->RegisterVantaPlayer(Actor("Sniper", 8, Team::Team2), false);
    m->RegisterVantaPlayer(Actor("Rifleman", 8, Team::Team1), false);

    EXPECT_EQ(m->Resolve(m->GetVantaActor(7)), &m->LocalActor) << "the local actor comes first";
    EXPECT_EQ(m->Resolve(m->GetVantaActor(8)), &m->OthersActorsInScene[1])
        << "then the first registered";
    EXPECT_FALSE(m->GetVantaActor(99));
    EXPECT_EQ(m->Resolve(m->GetVantaActor(99)), nullptr);

    EXPECT_EQ(m->Resolve(m->GetVantaPlayer("Sniper")), &m->OthersActorsInScene[1]);
    EXPECT_FALSE(m->GetVantaPlayer("sniper")) << "exact names";
    EXPECT_FALSE(m->GetVantaPlayer("NickName")) << "only registered actors";

    auto team1 = m->GetVantaPlayerInTeam(Team::Team1, true);
    ASSERT_EQ(team1.size(), 2u);
    EXPECT_EQ(team1[0].Name, "Bot");
    EXPECT_EQ(team1[1].Name, "Rifleman");
    // The flag alone makes the difference: the same team gives two actors with true and none with
    // false.
    EXPECT_TRUE(m->GetVantaPlayerInTeam(Team::Team1, false).empty());
    // Team::All is compared like any other value and does not match actors of every team.
    EXPECT_TRUE(m->GetVantaPlayerInTeam(Team::All, true).empty());
}

// The registry grows as actors register: what a lookup handed out must still
// name the same actor afterwards, not memory the registry has moved away from.
TEST_F(GameManagerTest, LookupsStayValidWhileTheRegistryGrows) {
    kx_GameManager* m = MakeManager();
    m->LocalActor.m_viewID = 1;
    m->RegisterVantaPlayer(Actor("Sniper", 8, Team::Team2), false);
    VantaActorHandle byName = m->GetVantaPlayer("Sniper");
    VantaActorHandle byId = m->GetVantaActor(8);
    VantaActorHandle local = m->GetVantaActor(1);
    ASSERT_TRUE(byName);
    ASSERT_TRUE(local.IsLocal());
    // A thousand entries make the vector reallocate many times, which would leave a raw pointer to
    // Sniper dangling. The ids start at 100 to stay clear of 1 and 8.
    for (int i = 0; i < 1000; ++i)
        m->RegisterVantaPlayer(Actor(("Bot" + std::to_string(i)).c_str(), 100 + i), false);
    ASSERT_NE(m->Resolve(byName), nullptr);
    EXPECT_EQ(m->Resolve(byName)->Name, "Sniper");
    EXPECT_EQ(m->Resolve(byId)->ActorViewID(), 8);
    EXPECT_EQ(m->Resolve(byName), &m->OthersActorsInScene[0]);
    EXPECT_EQ(m->Resolve(local), &m->LocalActor);

    // A forced registration replaces in place: the handle names the new record.
    m->RegisterVantaPlayer(Actor("Sniper", 9, Team::Team1), true);
    EXPECT_EQ(m->Resolve(byName)->ActorViewID(), 9);

    // A slot the registry no longer has resolves to nothing.
    m->OthersActorsInScene.clear();
    EXPECT_EQ(m->Resolve(byName), nullptr);
    EXPECT_EQ(m->Resolve(VantaActorHandle{}), nullptr);
}

TEST_F(GameManagerTest, SpawnsAndPlayedTime) {
    world().StepFrames(30);  // the level starts half a second into the run
    kx_GameManager* m = MakeManager();
    // Creation counts as the first spawn, so play time starts here, after 30 frames of 1/60
    // second.
    EXPECT_NEAR(m->StartPlayTime, 0.5, 1e-3);
    world().StepSeconds(1.0);
    EXPECT_NEAR(m->PlayedTime(), 1.0, 1e-3);

    // Once joined, later spawns keep the start time.
    EXPECT_TRUE(m->SpawnPlayer(Team::Team1));
    EXPECT_EQ(kx_Vanta::LocalPlayer::Team, Team::Team1);
    EXPECT_NEAR(m->StartPlayTime, 0.5, 1e-3);

    // A refused spawn returns false and must leave the team as it was, so the team is checked
    // after each refusal.
    m->IsLocalWaitingForSpawn = true;
    EXPECT_FALSE(m->SpawnPlayer(Team::Team2));
    EXPECT_EQ(kx_Vanta::LocalPlayer::Team, Team::Team1);
    m->IsLocalWaitingForSpawn = false;
    m->OnGameTimeFinish(true);
    EXPECT_TRUE(m->GameFinish);
    EXPECT_FALSE(m->SpawnPlayer(Team::Team2)) << "no spawn after the match finished";
    EXPECT_EQ(kx_Vanta::LocalPlayer::Team, Team::Team1);

    // Setting the team directly is not a spawn and works even after the match has finished.
    m->SetLocalPlayerToTeam(Team::Team2);
    EXPECT_EQ(kx_Vanta::LocalPlayer::Team, Team::Team2);
}

TEST_F(GameManagerTest, WithAGameModeTheManagerForwardsAndDoesNotWarn) {
    fps::SceneObject& o = world().CreateObject("Manager");
    // The object is inactive while it is put together, so the manager finds its game mode in place
    // when it comes up.
    o.SetActive(false);
    auto* mode = o.AddComponent<TestGameMode>();
    auto* m = o.AddComponent<kx_GameManager>();
    m->GameModeLogic.Reset(mode);
    o.SetActive(true);
    // The token is stored in the mode because the manager uses it later to take this hook off the
    // hub.
    mode->matchStartToken =
        kx_EventHandler::onMatchStart.Subscribe([mode] { mode->OnMatchStart(); });

    EXPECT_TRUE(m->isLocalPlayerWinner());
    mode->winner = false;
    EXPECT_FALSE(m->isLocalPlayerWinner());
    m->OnGameTimeFinish(true);
    m->OnLocalPlayerKill();
    world().Step();
    // The finish and the kill are forwarded at once, while the start waits for the first frame and
    // so comes last, although it was subscribed first.
    EXPECT_EQ(mode->calls, (std::vector<std::string>{"finish over", "local kill", "start"}));
    EXPECT_EQ(tw.log().Count(kNoGameMode), 0);

    // Disabling the manager takes the mode's match-start hook off the hub.
    m->SetEnabled(false);
    kx_EventHandler::CallOnMatchStart();
    EXPECT_EQ(mode->calls.size(), 3u);

    MakeManager()->OnGameTimeFinish(false);  // without a mode: nothing to forward, no crash
    // Each MakeManager call makes another manager. Without a mode to ask, the answer is false.
    EXPECT_FALSE(MakeManager()->isLocalPlayerWinner());
}

}  // namespace
