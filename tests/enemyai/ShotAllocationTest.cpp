// A fight of twelve shipped soldiers against a target that cannot die, with
// the level's shipped object pool: once every pooled copy has been out once,
// the frames of the fight allocate nothing, shots included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemyai/controller/StateController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TemplateLibrary.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "game/bullets/Bullet.h"
#include "tests/enemyai/ArenaFixture.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

class ShotAllocationTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        BuildNav();
        Target({0, 0, 0});
        SceneObject* shipped = world().Templates().Get("pool/ObjectPooling");
        ASSERT_NE(shipped, nullptr);
        pool = world().Instantiate(*shipped).GetComponent<kx_ObjectPooling>();
        ASSERT_NE(pool, nullptr);
        Random::Seed(5);
        for (int i = 0; i < 12; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / 12;
            Vector3 at{11 * std::cos(a), 0, 11 * std::sin(a)};
            soldiers.push_back(&Soldier(i % 3 ? "enemy/Rifleman" : "enemy/Sniper", at, -at));
        }
    }
    // Shots fired so far: the bullets the pool has handed out.
    int Shots() const { return handedOut; }
    void Frames(int n) {
        const auto& ring = pool->pools.at("enemyBullet");
        for (int i = 0; i < n; ++i) {
            int before = ring.CurrentPool;
            targetHealth->health = 100;
            world().Step();
            int after = ring.CurrentPool;
            handedOut += (after - before + static_cast<int>(ring.PoolList.size())) %
                         static_cast<int>(ring.PoolList.size());
        }
    }

    kx_ObjectPooling* pool = nullptr;
    std::vector<StateController*> soldiers;
    int handedOut = 0;
};

TEST_F(ShotAllocationTest, SixHundredFramesOfTwelveSoldiersFiringAllocateNothing) {
    // The test log keeps every line (a growing list): a sink that only counts.
    // Each hit or miss writes a line, longer ones included: the log builds
    // them in storage it keeps, so they cost nothing either.
    int lines = 0, longLines = 0;
    const std::size_t inline_ = std::string().capacity();
    Log::SetSink([&](const LogLine& l) {
        ++lines;
        longLines += l.text.size() > inline_ ? 1 : 0;
    });
    // Warm-up: every soldier engages and every pooled copy goes out once.
    const int ring = static_cast<int>(pool->pools.at("enemyBullet").PoolList.size());
    for (int i = 0; i < 100 && Shots() <= ring; ++i)
        Frames(100);
    ASSERT_GT(Shots(), static_cast<int>(pool->pools.at("enemyBullet").PoolList.size()))
        << "the ring has come round";
    const int before = Shots();
    long allocations = 0;
    lines = longLines = 0;
    {
        AllocationCounter count;
        Frames(600);
        allocations = count.Count();
    }
    Log::SetSink({});
    EXPECT_GT(Shots() - before, 20) << "the soldiers kept firing";
    EXPECT_GT(lines, 10) << "and their bullets met something";
    EXPECT_GT(longLines, 0) << "lines too long for a string's own buffer were logged";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fps::test
