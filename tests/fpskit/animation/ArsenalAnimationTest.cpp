// The knife, grenade and launcher as the game ships them, with their
// first-person clips: the clips time draw, hide, strike and throw, the
// throw's clip releases the grenade, and the clips' head operations reach the
// weapon manager's head animator.
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "fpskit/animation/kx_WeaponAnimation.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

class ArsenalAnimationTest : public GunTest {
protected:
    // The weapon of template `name`, in the holder.
    kx_Gun* Hold(const char* name) {
        SceneObject* t = world().Templates().Get(name);
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // template gives null and the callers assert on it.
        EXPECT_NE(t, nullptr) << name;
        if (!t) return nullptr;
        // Each call adds another instance below the holder and leaves earlier ones there.
        return world().Instantiate(*t, &holder->GetTransform()).GetComponent<kx_Gun>();
    }
    static kx_WeaponAnimation* AnimationOf(kx_Gun& g) {
        return g.Owner().GetComponentInChildren<kx_WeaponAnimation>(true);
    }
};

TEST_F(ArsenalAnimationTest, KnifeGrenadeAndLauncherTakeTheirClipLengths) {
    using T = kx_WeaponAnimationBase::WeaponAnimationType;
    struct Case {
        const char* name;
        // A reloadClip of 0 means the weapon's reload is not checked.
        float draw, hide, fire, reloadClip;
    };
    // The clip lengths of the shipped models.
    const Case cases[] = {
        {"weapons/Knife", 0.5f, 0.4f, 0.6f, 0},
        {"weapons/HandGrenade", 0.6f, 0.4f, 1.0f, 0},
        {"weapons/GrenadeLauncher", 1.0f, 0.6f, 0.9f, 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun* g = Hold(c.name);
        ASSERT_NE(g, nullptr);
        kx_WeaponAnimation* a = AnimationOf(*g);
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(a->GetAnimationDuration(T::TakeIn, {}), c.draw, 1e-4f);
        EXPECT_NEAR(a->GetAnimationDuration(T::TakeOut, {}), c.hide, 1e-4f);
        EXPECT_NEAR(a->GetAnimationDuration(T::Fire, {}), c.fire, 1e-4f);
        if (c.reloadClip > 0) {
            // For a reload the result is a ratio, not a time: the clip's length over the weapon's
            // reload time. It is above 1 when the 2.6 s clip is longer than the reload.
            EXPECT_NEAR(a->GetAnimationDuration(T::Reload, {}),
                        c.reloadClip / g->AnimationReloadTime(), 1e-4f);
        }
        // Switched off before the next round, so the weapons of this loop are not active in the
        // holder together.
        g->Owner().SetActive(false);
    }
}

TEST_F(ArsenalAnimationTest, TheKnifesStrikesLastTheirClips) {
    kx_Gun* knife = Hold("weapons/Knife");
    ASSERT_NE(knife, nullptr);
    // Long enough for the 0.5 s draw to finish before the first strike.
    StepSeconds(1.5);
    // The call returns how long the strike lasts, here the knife's fire clip.
    EXPECT_NEAR(knife->KnifeFire(false), 0.6f, 1e-4f);
    // Outlasts the 0.6 s strike, so the second one does not start during the first.
    StepSeconds(1.5);
    EXPECT_NEAR(knife->KnifeFire(true), 0.35f, 1e-4f) << "the quick strike has its own clip";
}

TEST_F(ArsenalAnimationTest, AThrownGrenadeLeavesAtItsClipsReleaseEvent) {
    kx_Gun* g = Hold("weapons/HandGrenade");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->ThrowByAnimation);
    // At 2 s this delay is far longer than the clip's release time, so a throw timed by it would
    // fail the check at 0.65 s.
    g->DelayFire = 2;  // the built-in delay must play no part
    StepSeconds(1.5);  // drawn and past the fire rate
    g->GrenadeFire(false);
    // The flag stays set from the throw until the grenade leaves the hand.
    ASSERT_TRUE(g->grenadeFired);
    StepSeconds(0.45);
    EXPECT_EQ(g->ProjectilesThrown(), 0) << "the release event is at 0.55 s of the throw";
    // Brings the time since the throw to 0.65 s, just past the release.
    StepSeconds(0.2);
    EXPECT_EQ(g->ProjectilesThrown(), 1);
    EXPECT_FALSE(g->grenadeFired);
    // Runs to 3.15 s after the throw, beyond the 2 s delay as well, so a second grenade from that
    // timer would be counted.
    StepSeconds(2.5);
    EXPECT_EQ(g->ProjectilesThrown(), 1) << "one release per throw";
}

// Adds a head with its own animator and a weapon manager that points to it, then holds a grenade
// whose animation component is called directly by the test.
class HeadAnimationTest : public ArsenalAnimationTest {
protected:
    void SetUp() override {
        ArsenalAnimationTest::SetUp();
        // The states reuse the grenade model's clips under other names, so the test can tell them
        // apart by state name without needing a head model.
        const auto graph = nlohmann::json::parse(R"({"model": "models/grenade.gltf",
            "parameters": [{"name": "Reload", "type": "int", "default": 0}],
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [
                {"name": "Idle", "clip": "Idle", "loop": true},
                {"name": "shake-small", "clip": "Hide"},
                {"name": "Throw", "clip": "Fire"},
                {"name": "Look", "clip": "Draw"}]}]})");
        auto ctl = std::make_unique<AnimatorController>();
        LoadContext ctx("head.json");
        ASSERT_TRUE(FieldCodec<ControllerGraph>::Read(graph, ctl->graph, ctx));
        auto* controller =
            static_cast<AnimatorController*>(world().Assets().Adopt("test/head", std::move(ctl)));
        SceneObject& h = world().CreateObject("Head", &player->GetTransform());
        head = h.AddComponent<Animator>();
        head->SetController(controller);
        auto* loadout = static_cast<kx_PlayerClassLoadout*>(
            world().Assets().Adopt("test/assault", std::make_unique<kx_PlayerClassLoadout>()));
        loadout->Letal = kGrenade;
        // The holder is inactive while the manager is added and given its loadout and head, so the
        // manager does not become active with those still unset.
        holder->SetActive(false);
        manager = holder->AddComponent<kx_GunManager>();
        manager->m_AssaultClass.Reset(loadout);
        manager->headAnimator.Reset(head);
        holder->SetActive(true);
        // Held only once the manager is active on the holder above it.
        grenade = Hold("weapons/HandGrenade");
        ASSERT_NE(grenade, nullptr);
        animation = AnimationOf(*grenade);
        ASSERT_NE(animation, nullptr);
        world().Step();
    }
    // The state graph has a single layer, so index 0 is the one to ask.
    bool HeadIn(const char* state) { return head->GetCurrentAnimatorStateInfo(0).IsName(state); }

    Animator* head = nullptr;
    kx_GunManager* manager = nullptr;
    kx_Gun* grenade = nullptr;
    kx_WeaponAnimation* animation = nullptr;
};

TEST_F(HeadAnimationTest, TheClipsHeadOperationsPlayOnTheManagersHeadAnimator) {
    ASSERT_TRUE(HeadIn("Idle"));
    animation->PlayHeadShake();
    // The state changes within the call, with no step needed, and the throw below cuts in just as
    // directly.
    EXPECT_TRUE(HeadIn("shake-small"));
    animation->PlayThrow();
    EXPECT_TRUE(HeadIn("Throw"));
    world().Step();
    animation->PlayHeadAnimation("Look");
    // During the fade "Look" is only the next state, which is why it is read through a different
    // call here than after the fade.
    EXPECT_TRUE(head->IsInTransition(0)) << "a playing head cross-fades";
    EXPECT_TRUE(head->GetNextAnimatorStateInfo(0).IsName("Look"));
    // A quarter of a second is enough for the fade to end and "Look" to become the current state.
    world().StepSeconds(0.25);
    EXPECT_TRUE(HeadIn("Look"));
    EXPECT_FALSE(head->IsInTransition(0));
}

}  // namespace
}  // namespace fps::test
