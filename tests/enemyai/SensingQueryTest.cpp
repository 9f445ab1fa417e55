// The sensing decisions ask the overlap about the aim target's colliders
// only. Their answers must be those of the sphere over the whole arena: the
// reference below is that arena-wide version, run beside the decisions on a
// table of enemy and target placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/machine/State.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "tests/enemyai/ArenaFixture.h"

namespace fps::test {
namespace {

// What a sensing decision answered and wrote into the controller.
struct Sensed {
    bool answer = false;
    bool inSight = false;
    Vector3 personalTarget;
    Vector3 coverSpot;
    Vector3 lastPos, currentPos;  // the hear decision's memory
    bool operator==(const Sensed&) const = default;
};

std::string Show(const Sensed& s) {
    auto v = [](Vector3 p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
               ")";
    };
    return std::string(s.answer ? "true" : "false") + " sight " + (s.inSight ? "1" : "0") + " pt " +
           v(s.personalTarget) + " cover " + v(s.coverSpot) + " heard " + v(s.lastPos) + " " +
           v(s.currentPos);
}

// The sphere over the whole arena, as the decisions asked before: every
// collider of the target layers within `radius`, in creation order.
std::vector<Collider*> ArenaSphere(StateController& c, float radius) {
    std::vector<Collider*> found;
    if (c.TargetIsDead()) return found;
    Physics::OverlapSphere(c.GetTransform().Position(), radius, found, c.generalStats->targetMask);
    return found;
}

bool ReferenceLook(StateController& c) {
    c.targetInSight = false;
    std::vector<Collider*> found = ArenaSphere(c, c.viewRadius);
    if (found.empty()) return false;
    Transform& t = c.GetTransform();
    float angle = EnemyAnimation::AngleBetween(
        t.Forward(), found.front()->GetTransform().Position() - t.Position());
    if (angle < c.viewAngle / 2 && !c.BlockedSight()) {
        c.targetInSight = true;
        c.personalTarget = c.aimTarget->Position();
        return true;
    }
    return false;
}

bool ReferenceFocus(StateController& c, FocusDecision& d) {
    if (d.sense != Sense::NEAR && c.variables.feelAlert && !c.BlockedSight()) return true;
    std::vector<Collider*> found = ArenaSphere(c, d.Radius(c));
    if (found.empty() || c.BlockedSight()) return false;
    if (d.invalidateCoverSpot) c.ClearCoverSpot();
    c.targetInSight = true;
    c.personalTarget = c.aimTarget->Position();
    return true;
}

bool ReferenceHear(StateController& c, AssetMemory& m) {
    if (c.variables.hearAlert) {
        c.variables.hearAlert = false;
        return true;
    }
    std::vector<Collider*> found = ArenaSphere(c, c.perceptionRadius);
    if (found.empty()) return false;
    m.second = found.front()->GetTransform().Position();
    if (IsNoTarget(m.first) || m.first == m.second) {
        m.first = m.second;
        return false;
    }
    c.personalTarget = m.second;
    return true;
}

class SensingQueryTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        BuildNav();
        Target({0, 0, 15});
        // A second collider of the target, on its layer: the head. Which of
        // the two the sphere finds first decides the look's angle.
        SceneObject& head = world().CreateObject("Head", &target->GetTransform());
        head.SetLayer(kPlayerLayer);
        head.GetTransform().SetLocalPosition({0.6f, 1.7f, 0});
        head.AddComponent<SphereCollider>()->SetRadius(0.25f);
        // Bystanders on the enemies' layer all around: never targets.
        for (int i = 0; i < 6; ++i)
            Box("Crate", {-9.0f + 3 * i, 0.5f, 12}, {1, 1, 1}, kEnemyLayer);
        enemy = &Bare("Enemy", {0, 0, 0}, &StateOf({}));
        enemy->viewRadius = 12;
        enemy->perceptionRadius = 8;
        enemy->nearRadius = 4;
        enemy->viewAngle = 90;
        world().Step();
    }

    // Places the enemy at `offset` from the target's feet, looking along
    // `facing`, and lets the physics see it.
    void Place(Vector3 offset, Vector3 facing) {
        enemy->GetTransform().SetPosition(target->GetTransform().Position() + offset);
        enemy->GetTransform().SetRotation(Quaternion::LookRotation(facing));
    }

    Sensed Snapshot(bool answer, const AssetMemory* m) {
        Sensed s;
        s.answer = answer;
        s.inSight = enemy->targetInSight;
        s.personalTarget = enemy->personalTarget;
        s.coverSpot = enemy->CoverSpot();
        if (m) {
            s.lastPos = m->first;
            s.currentPos = m->second;
        }
        return s;
    }

    // Runs `reference` and then `real` from the same controller state.
    template <class Ref, class Real>
    void Compare(const std::string& what, Ref reference, Real real, AssetMemory* memory = nullptr) {
        const Vector3 pt = enemy->personalTarget;
        const Vector3 spot = enemy->CoverSpot();
        const bool sight = enemy->targetInSight;
        AssetMemory before = memory ? *memory : AssetMemory{};
        AssetMemory refMemory = before;
        enemy->checkedOnLoop = false;
        Sensed expected = Snapshot(reference(refMemory), memory ? &refMemory : nullptr);
        enemy->personalTarget = pt;
        enemy->SetCoverSpot(spot);
        enemy->targetInSight = sight;
        if (memory) *memory = before;
        enemy->checkedOnLoop = false;
        Sensed got = Snapshot(real(), memory);
        EXPECT_EQ(got, expected) << what << "\n  got      " << Show(got) << "\n  expected "
                                 << Show(expected);
        ++compared;
        answeredTrue += expected.answer ? 1 : 0;
    }

    StateController* enemy = nullptr;
    int compared = 0;
    int answeredTrue = 0;
};

TEST_F(SensingQueryTest, SeenHeardAndFocusedAnswerAsTheArenaWideSphere) {
    auto& look = Make<LookDecision>();
    auto& hear = Make<HearDecision>();
    std::vector<FocusDecision*> focus;
    for (Sense sense : {Sense::NEAR, Sense::PERCEPTION, Sense::VIEW})
        for (bool invalidate : {false, true}) {
            auto& f = Make<FocusDecision>();
            f.sense = sense;
            f.invalidateCoverSpot = invalidate;
            focus.push_back(&f);
        }

    // Distances from the target's feet, chosen around each radius (12, 8, 4)
    // so that the sphere reaches the capsule (radius 0.3) or the head only
    // from beyond the radius, or just misses both.
    const std::vector<float> distances = {1,     3.8f, 4.2f,  4.29f, 4.35f,  7.5f,  8.25f,
                                          8.31f, 8.9f, 11.5f, 12.1f, 12.29f, 12.7f, 14};
    const std::vector<float> headings = {0, 40, 44.9f, 45.1f, 90, 135, 180, 225, 270, 315};
    const std::vector<float> heights = {0, 2.2f, -1.1f};
    for (float height : heights)
        for (float d : distances)
            for (float heading : headings)
                for (bool towards : {true, false}) {
                    const float a = heading * 3.14159265f / 180;
                    Vector3 offset{d * std::sin(a), height, -d * std::cos(a)};
                    // Facing the target, or 50 degrees off it: on the cone's edge.
                    Vector3 toTarget{-offset.x, 0, -offset.z};
                    Vector3 facing = towards ? toTarget : Quaternion::Euler(0, 50, 0) * toTarget;
                    if (facing.SqrMagnitude() < 1e-6f) facing = {0, 0, 1};
                    Place(offset, facing);
                    const std::string where =
                        "d " + std::to_string(d) + " heading " + std::to_string(heading) +
                        " height " + std::to_string(height) + (towards ? " facing" : " turned");
                    enemy->SetCoverSpot({1, 2, 3});
                    enemy->variables.feelAlert = d < 5;
                    Compare(
                        "look " + where, [&](AssetMemory&) { return ReferenceLook(*enemy); },
                        [&] { return look.Decide(*enemy); });
                    for (FocusDecision* f : focus) {
                        f->OnEnableDecision(*enemy);
                        Compare(
                            "focus " + std::to_string(static_cast<int>(f->sense)) +
                                (f->invalidateCoverSpot ? " clearing " : " ") + where,
                            [&](AssetMemory&) { return ReferenceFocus(*enemy, *f); },
                            [&] { return f->Decide(*enemy); });
                    }
                    // Hearing: a first sample, then the target standing still,
                    // then moved by 10 cm.
                    AssetMemory& m = enemy->Memory(hear);
                    hear.OnEnableDecision(*enemy);
                    for (int step = 0; step < 3; ++step) {
                        if (step == 2) {
                            target->GetTransform().SetPosition(target->GetTransform().Position() +
                                                               Vector3{0.1f, 0, 0});
                        }
                        Compare(
                            "hear " + std::to_string(step) + " " + where,
                            [&](AssetMemory& mem) { return ReferenceHear(*enemy, mem); },
                            [&] { return hear.Decide(*enemy); }, &m);
                    }
                    target->GetTransform().SetPosition({0, 0, 15});
                }
    // The table reaches both answers often.
    EXPECT_GT(answeredTrue, compared / 10);
    EXPECT_LT(answeredTrue, compared - compared / 10);

    // A dead target is sensed by neither.
    targetHealth->dead = true;
    Place({0, 0, -3}, {0, 0, 1});
    Compare(
        "look at the dead", [&](AssetMemory&) { return ReferenceLook(*enemy); },
        [&] { return look.Decide(*enemy); });
    Compare(
        "focus on the dead", [&](AssetMemory&) { return ReferenceFocus(*enemy, *focus[0]); },
        [&] { return focus[0]->Decide(*enemy); });
}

TEST_F(SensingQueryTest, TheTargetsCollidersAreFoundAgainWhenOneGoesOrTheTargetChanges) {
    const std::vector<Collider*>& first = enemy->TargetColliders();
    ASSERT_EQ(first.size(), 2u);
    world().Destroy(target->GetTransform().Find("Head")->Owner());
    world().Step();
    EXPECT_EQ(enemy->TargetColliders().size(), 1u);
    SceneObject& other = world().CreateObject("Other");
    other.AddComponent<SphereCollider>();
    other.AddComponent<BoxCollider>();
    enemy->aimTarget.Reset(&other.GetTransform());
    const std::vector<Collider*>& now = enemy->TargetColliders();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(&now[0]->Owner(), &other);
}

}  // namespace
}  // namespace fps::test
