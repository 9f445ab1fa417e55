/*
 * Checks the objects that a world keeps by type: services, made on first use, and the component
 * remembered by SceneInstance. The service tests give their types destructors that write to a
 * shared list, so the order of a world's teardown can be read after the world is gone. The
 * SceneInstance tests work on two probes, one on an inactive object, and change the scene between
 * lookups. Nested worlds show that neither kind of state passes from one world to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"

namespace fps::test {
namespace {

// A static outside the worlds, so the destructors of services can still write to it while their
// world is torn down.
std::vector<std::string>& Gone() {
    static std::vector<std::string> gone;
    return gone;
}

// Its last line reports how many destroy handlers had reached it by then, so a service destroyed
// too early would show a count below 2.
struct Tally {
    int destroyHandlers = 0;
    ~Tally() { Gone().push_back("Tally after " + std::to_string(destroyHandlers) + " handlers"); }
};
struct Later {
    int value = 0;
    ~Later() { Gone().push_back("Later"); }
};

// Reaches its world's Tally while the world destroys its objects.
class TallyOnDestroy : public Component {
    FPS_TYPE(TallyOnDestroy, Component)
protected:
    void OnDestroyed() override { ++GetWorld().Service<Tally>().destroyHandlers; }
};
void TallyOnDestroy::Reflect(TypeBuilder<TallyOnDestroy>&) {}

TEST(WorldServiceTest, EachWorldMakesItsOwnOnFirstUseAndANewWorldHasNone) {
    World first;
    EXPECT_EQ(first.FindService<Later>(), nullptr) << "looking does not make one";
    first.Service<Later>().value = 3;
    EXPECT_EQ(&first.Service<Later>(), first.FindService<Later>());
    {
        World second;
        EXPECT_EQ(second.FindService<Later>(), nullptr);
        EXPECT_EQ(second.Service<Later>().value, 0);
        second.Service<Later>().value = 5;
    }
    EXPECT_EQ(first.Service<Later>().value, 3);
}

TEST(WorldServiceTest, ServicesOutliveTheDestroyHandlersAndGoInReverseOrderOfCreation) {
    Register<TallyOnDestroy>();
    // The worlds of other tests also write here when their Later services go.
    Gone().clear();
    {
        // The inner block ends the world's life before the list is compared.
        World world;
        world.CreateObject("A").AddComponent<TallyOnDestroy>();
        world.CreateObject("B").AddComponent<TallyOnDestroy>();
        // Tally is made before Later, so in reverse order Later goes first and Tally last.
        world.Service<Tally>();
        world.Service<Later>();
    }
    EXPECT_EQ(Gone(), (std::vector<std::string>{"Later", "Tally after 2 handlers"}));
}

// Two probes, the first one switched off: what each kind of lookup answers
// as the scene changes.
class SceneInstanceTest : public ::testing::Test {
protected:
    // Off is created first, so a search that includes inactive objects meets offProbe before
    // onProbe, while one that skips them finds only onProbe.
    void SetUp() override {
        RegisterTestTypes();
        off = &world.CreateObject("Off");
        off->SetActive(false);
        offProbe = off->AddComponent<Probe>();
        onProbe = world.CreateObject("On").AddComponent<Probe>();
    }
    World world;
    SceneObject* off = nullptr;
    Probe* offProbe = nullptr;
    Probe* onProbe = nullptr;
};

TEST_F(SceneInstanceTest, FindsTheFirstSearchableObjectAndRemembersItUntilItIsDestroyed) {
    using Active = SceneInstance<Probe>;
    using Any = SceneInstance<Probe, {.includeInactive = true}>;
    EXPECT_EQ(Active::Cached(), nullptr) << "nothing remembered before the first call";
    EXPECT_EQ(Active::Get(), onProbe);
    // Another option makes another SceneInstance type with its own memory, so this answer does not
    // replace the one Active holds.
    EXPECT_EQ(Any::Get(), offProbe);
    // Remembered: switching the other one on does not change the answer.
    off->SetActive(true);
    EXPECT_EQ(Active::Get(), onProbe);
    world.Destroy(onProbe->Owner());
    // No Step is needed: the remembered probe reads as gone as soon as Destroy is called.
    EXPECT_EQ(Active::Cached(), nullptr);
    EXPECT_EQ(Active::Get(), offProbe) << "searched again once the object is gone";
    EXPECT_EQ(Any::Get(), offProbe);
}

TEST_F(SceneInstanceTest, AMissIsSearchedAgainByTheNextCall) {
    using Active = SceneInstance<Probe>;
    world.Destroy(onProbe->Owner());
    // Frees the probe before the miss, so that switching Off on is the only change between the two
    // lookups.
    world.Step();
    EXPECT_EQ(Active::Get(), nullptr);
    // Switched on with no component made or freed since the miss.
    off->SetActive(true);
    EXPECT_EQ(Active::Get(), offProbe);
}

TEST_F(SceneInstanceTest, EachWorldRemembersItsOwnAndNoWorldAnswersNull) {
    EXPECT_EQ(SceneInstance<Probe>::Get(), onProbe);
    {
        World other;
        // The newest world is now the running one, and its lookup must not fall back on the probe
        // remembered for the fixture's world.
        EXPECT_EQ(SceneInstance<Probe>::Get(), nullptr) << "the running world has no probe";
        Probe* there = other.CreateObject("There").AddComponent<Probe>();
        EXPECT_EQ(SceneInstance<Probe>::Get(), there);
    }
    // Once the inner world is gone the fixture's world is current again, with its memory intact
    // and no new search.
    EXPECT_EQ(SceneInstance<Probe>::Cached(), onProbe);
}

TEST(SceneInstanceNoWorldTest, WithoutARunningWorldEveryCallAnswersNull) {
    // The test means something only without a world, so one left over from elsewhere stops it
    // here.
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    bool searched = false;
    // The finder takes a World&, and there is none to give it, so Get must answer before calling
    // it.
    EXPECT_EQ(SceneInstance<Probe>::Get([&](World&) -> Probe* {
                  searched = true;
                  return nullptr;
              }),
              nullptr);
    EXPECT_FALSE(searched);
    EXPECT_EQ(SceneInstance<Probe>::Cached(), nullptr);
    EXPECT_FALSE(SceneInstance<Probe>::Holds(nullptr));
}

TEST_F(SceneInstanceTest, AFinderOrASetReplacesTheSearch) {
    using Found = SceneInstance<Probe>;
    int searches = 0;
    auto second = [&](World&) {
        ++searches;
        return offProbe;
    };
    EXPECT_EQ(Found::Get(second), offProbe);
    EXPECT_EQ(Found::Get(second), offProbe);
    EXPECT_EQ(searches, 1) << "a hit does not call the finder";
    // Replaces the probe the finder gave, without a search.
    Found::Set(onProbe);
    EXPECT_EQ(Found::Cached(), onProbe);
    EXPECT_TRUE(Found::Holds(onProbe));
    world.Destroy(onProbe->Owner());
    EXPECT_EQ(Found::Cached(), nullptr);
    // Cached asks whether the probe is still live, while Holds only compares it with what was set.
    // That is why the two differ here until Set(nullptr) clears the memory.
    EXPECT_TRUE(Found::Holds(onProbe)) << "identity stays after the object is gone";
    Found::Set(nullptr);
    EXPECT_FALSE(Found::Holds(onProbe));
}

}  // namespace
}  // namespace fps::test
