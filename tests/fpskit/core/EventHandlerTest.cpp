/*
 * Subscribes callbacks to the hub's static event lists, raises the events through the hub's
 * functions and compares what the callbacks recorded in strings, numbers or counters. The lists
 * answer for whichever fps::World is running, so a subscription needs a live world first and ends
 * with it. The fixture gives each of its tests one world for checks of order, answers and changes
 * during a raise. The EventHandlerWorldTest cases make their own worlds, one after another, nested
 * or none at all, to pin down whose subscribers a raise reaches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "fpskit/core/kx_EventHandler.h"

namespace {

class EventHandlerTest : public ::testing::Test {
protected:
    // The hub's lists belong to the running world: each test starts clean.
    fps::World world;
    std::vector<std::string> calls;
};

TEST_F(EventHandlerTest, RaiseCallsSubscribersInSubscriptionOrderWithThePayload) {
    // The later comparison also covers this raise: a queued or replayed event would add entries
    // with id 3 to the two expected for id 4.
    kx_EventHandler::ChangeWeaponEvent(3);  // nobody listens yet: nothing happens
    kx_EventHandler::onChangeWeapon.Subscribe(
        [&](int id) { calls.push_back("first " + std::to_string(id)); });
    kx_EventHandler::onChangeWeapon.Subscribe(
        [&](int id) { calls.push_back("second " + std::to_string(id)); });
    kx_EventHandler::ChangeWeaponEvent(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 4", "second 4"}));

    calls.clear();
    kx_EventHandler::onLocalPlayerStateChanged.Subscribe([&](PlayerState from, PlayerState to) {
        // Writing both states as numbers checks the argument order too: from Walking (1) to
        // Running (2) gives "1>2", swapped arguments would give "2>1".
        calls.push_back(std::to_string(int(from)) + ">" + std::to_string(int(to)));
    });
    kx_EventHandler::DispatchLocalPlayerStateChange(PlayerState::Walking, PlayerState::Running);
    EXPECT_EQ(calls, (std::vector<std::string>{"1>2"}));
}

TEST_F(EventHandlerTest, OnAmmoAnswersWithTheLastSubscriberCalled) {
    EXPECT_FALSE(kx_EventHandler::OnAmmo(30, 0, 2)) << "no subscriber: false";

    // One row: what each subscriber returns, in subscription order, and what the raise must
    // return. {true, false} giving false rules out an "or" of the answers, {false, true} giving
    // true rules out an "and".
    struct Case {
        std::vector<bool> answers;
        bool expected;
    };
    // The answer of the last subscriber wins, whatever the earlier ones said.
    const Case cases[] = {
        {{true}, true},
        {{true, false}, false},
        {{false, true}, true},
        {{false, false, true}, true},
    };
    for (const Case& c : cases) {
        // The rows share one world, so the previous row's subscribers have to go. They also hold a
        // reference to a vector that ended with that row.
        kx_EventHandler::onAmmoPickUp.Clear();
        std::vector<int> seen;
        for (bool answer : c.answers)
            kx_EventHandler::onAmmoPickUp.Subscribe([&seen, answer](int b, int p, int g) {
                // Packs the three arguments into one number so that a swap shows: (3, 1, 2)
                // becomes 300 + 10 + 2 = 312.
                seen.push_back(b * 100 + p * 10 + g);
                return answer;
            });
        EXPECT_EQ(kx_EventHandler::OnAmmo(3, 1, 2), c.expected);
        // Parentheses matter here: they build as many copies of 312 as there are answers, while
        // braces would make a two-element list.
        EXPECT_EQ(seen, std::vector<int>(c.answers.size(), 312)) << "every subscriber is called";
    }
}

TEST_F(EventHandlerTest, ChangesDuringARaiseLeaveTheRaiseToTheSubscribersItBeganWith) {
    auto& list = kx_EventHandler::onMatchStart;
    // Declared ahead of the callback that captures it by reference; the token is filled in by the
    // last Subscribe, before the first raise reads it.
    fps::CallbackToken third = 0;
    list.Subscribe([&] {
        calls.push_back("a");
        // Added now: waits for the next raise.
        list.Subscribe([&] { calls.push_back("late"); });
    });
    fps::CallbackToken second = 0;
    second = list.Subscribe([&] {
        calls.push_back("b");
        list.Unsubscribe(second);  // removing itself does not disturb the others
    });
    list.Subscribe([&] {
        calls.push_back("c");
        list.Unsubscribe(third);  // a later one: still called by this raise, not the next
    });
    third = list.Subscribe([&] { calls.push_back("d"); });

    kx_EventHandler::CallOnMatchStart();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));
    calls.clear();
    // This raise runs "a" again, which adds another "late". That one has to wait as well, so the
    // expected list holds "late" once, not twice.
    kx_EventHandler::CallOnMatchStart();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "late"}));
}

TEST_F(EventHandlerTest, MakingANotificationRaisesItsText) {
    std::vector<std::string> texts;
    kx_EventHandler::onLocalNotification.Subscribe(
        [&](const kx_LocalNotification& n) { texts.push_back(n.Message); });
    // The constructor itself raises the event, so the subscriber has to be in place before this
    // line and no dispatch call follows.
    kx_LocalNotification note("+10 M4A1 Bullets");
    EXPECT_EQ(texts, (std::vector<std::string>{"+10 M4A1 Bullets"}));
    EXPECT_EQ(note.Message, "+10 M4A1 Bullets");
}

// Subscribers of one world are not called by the next one, on any list.
TEST(EventHandlerWorldTest, ANewWorldStartsWithEveryListEmpty) {
    int hits = 0;
    {
        fps::World first;
        kx_EventHandler::onPickUpHealth.Subscribe([&](int) { ++hits; });
        // Answers true whenever it runs, so a subscriber left over in the next world would turn
        // OnAmmo's expected false into true besides raising the count.
        kx_EventHandler::onAmmoPickUp.Subscribe([&](int, int, int) { return ++hits > 0; });
        kx_EventHandler::onLocalPlayerSpawn.Subscribe([&] { ++hits; });
        kx_EventHandler::onLocalNotification.Subscribe(
            [&](const kx_LocalNotification&) { ++hits; });
        // Shows that the subscriptions were live in their own world; without it the zero at the
        // end would prove nothing.
        kx_EventHandler::DispatchPickUpHealth(10);
        ASSERT_EQ(hits, 1) << "subscribed in the running world";
        ASSERT_EQ(kx_EventHandler::onAmmoPickUp.Count(), 1u);
    }
    hits = 0;
    fps::World second;
    EXPECT_EQ(kx_EventHandler::onPickUpHealth.Count(), 0u);
    EXPECT_TRUE(kx_EventHandler::onAmmoPickUp.Empty());
    kx_EventHandler::DispatchPickUpHealth(10);
    EXPECT_FALSE(kx_EventHandler::OnAmmo(1, 1, 1));
    kx_EventHandler::DispatchPlayerLocalSpawnEvent();
    kx_LocalNotification note("+1 Grenade");
    EXPECT_EQ(hits, 0);
}

// A world made while another runs has lists of its own; the first world's
// subscribers are back once it runs again.
TEST(EventHandlerWorldTest, EachRunningWorldRaisesOnlyItsOwnSubscribers) {
    std::vector<std::string> calls;
    fps::World outer;
    kx_EventHandler::onChangeWeapon.Subscribe(
        [&](int id) { calls.push_back("outer " + std::to_string(id)); });
    {
        fps::World inner;
        const fps::CallbackToken token = kx_EventHandler::onChangeWeapon.Subscribe(
            [&](int id) { calls.push_back("inner " + std::to_string(id)); });
        kx_EventHandler::ChangeWeaponEvent(1);
        // Reaches nobody: the inner subscriber left, the outer world is not the running one.
        kx_EventHandler::onChangeWeapon.Unsubscribe(token);
        kx_EventHandler::ChangeWeaponEvent(2);
    }
    kx_EventHandler::ChangeWeaponEvent(3);
    // The entries that are absent count too: "outer 1" or "outer 2" would mean that a raise in the
    // inner world had leaked to the outer one.
    EXPECT_EQ(calls, (std::vector<std::string>{"inner 1", "outer 3"}));
}

TEST(EventHandlerWorldTest, WithoutAWorldNobodyIsCalledAndSubscribingIsRefused) {
    // A world still running from elsewhere would accept the subscription and make the rest of the
    // test meaningless.
    ASSERT_EQ(fps::World::CurrentOrNull(), nullptr);
    fps::LogCapture log;
    int hits = 0;
    // Token 0 is the answer for a refused subscription.
    EXPECT_EQ(kx_EventHandler::onMatchStart.Subscribe([&] { ++hits; }), 0u);
    kx_EventHandler::CallOnMatchStart();
    EXPECT_FALSE(kx_EventHandler::OnAmmo(1, 1, 1));
    EXPECT_EQ(kx_EventHandler::onMatchStart.Count(), 0u);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(log.Contains("without a running world"));
    fps::World world;
    kx_EventHandler::CallOnMatchStart();
    EXPECT_EQ(hits, 0) << "the refused subscription does not wait for a world";
}

}  // namespace
