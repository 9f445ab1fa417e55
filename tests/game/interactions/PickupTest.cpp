// Ammunition, medical kits with the item manager, and doors, with the
// player walking into their trigger volumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/pickups/kx_Ammo.h"
#include "fpskit/pickups/kx_GunPickUp.h"
#include "fpskit/pickups/kx_ItemManager.h"
#include "fpskit/pickups/kx_MedicalKit.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"
#include "game/GameTypes.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/interactions/Ammunition.h"
#include "game/interactions/OpenDoor.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::SceneObject;
using fps::Vector3;

// Holds a player carrying one rifle and starts it 20 units from the origin, where most tests place
// a volume. A test sets up its pick-up or door first, then calls WalkTo to go in and out, so that
// trigger entries and exits happen at known moments.
class PickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before the first object is created, because AddComponent below
        // relies on them.
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        kx_Input::Initialize();
        world().SetFrameTime(1.0f / 30);
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
        player = &world().CreateObject("Player");
        player->SetTag("Player");
        player->GetTransform().SetPosition({0, 0, -20});
        // The player stays inactive while its components, the rifle's numbers and the loadout are
        // put in place. It is switched on at the end, so the components start with the whole
        // hierarchy ready.
        player->SetActive(false);
        player->AddComponent<fps::CharacterMover>();
        player->AddComponent<kx_PlayerReferences>();
        heart = player->AddComponent<PlayerHeartManager>();
        door = player->AddComponent<OpenDoor>();
        SceneObject& holder = world().CreateObject("Holder", &player->GetTransform());
        SceneObject& r = world().CreateObject("Rifle", &holder.GetTransform());
        rifle = r.AddComponent<kx_Gun>();
        rifle->GunID = 0;
        rifle->bulletsPerClip = 30;
        // Set here in magazines, but the tests below treat numberOfClips as single rounds. A full
        // reserve in those terms is 3 * 30 = 90.
        rifle->numberOfClips = 2;
        rifle->maxNumberOfClips = 3;
        auto* loadout = static_cast<kx_PlayerClassLoadout*>(
            world().Assets().Adopt("test/loadout", std::make_unique<kx_PlayerClassLoadout>()));
        // Matches the rifle's GunID of 0, which ties the loadout's primary weapon to the rifle
        // under the holder.
        loadout->Primary = 0;
        manager = holder.AddComponent<kx_GunManager>();
        manager->m_AssaultClass.Reset(loadout);
        player->SetActive(true);
        // One frame runs before the test body, so start-up work is done and the rifle is already
        // the weapon in hand.
        world().Step();
    }
    void TearDown() override { fps::Input::Current()->Scripted(); }
    fps::World& world() { return tw.world(); }

    // A trigger volume at `at`, the player well away from it.
    SceneObject& Volume(const std::string& name, Vector3 at, Vector3 size = {1, 2, 1}) {
        SceneObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto* box = o.AddComponent<fps::BoxCollider>();
        box->SetSize(size);
        // A trigger reports the overlap instead of blocking, so the player can stand inside the
        // volume.
        box->SetTrigger(true);
        return o;
    }
    // Moves the player in one jump, then runs three physics steps so the entry or exit reaches the
    // components before the caller checks anything. Nothing between the two positions is touched.
    void WalkTo(Vector3 at) {
        player->GetTransform().SetPosition(at);
        tw.StepPhysics(3);
    }

    fps::test::TestWorld tw;
    // These pointers are borrowed: the objects and components belong to the world inside tw.
    SceneObject* player = nullptr;
    PlayerHeartManager* heart = nullptr;
    OpenDoor* door = nullptr;
    kx_Gun* rifle = nullptr;
    kx_GunManager* manager = nullptr;
};

TEST_F(PickupTest, AmmunitionRefusedByAFullReserveStaysForLater) {
    // Fills the reserve to its limit of 90 rounds, so not one round of the box fits.
    rifle->numberOfClips = rifle->maxNumberOfClips * rifle->BulletsPerMagazine();
    SceneObject& box = Volume("AmmoBox", {0, 1, 0});
    auto* ammo = box.AddComponent<Ammunition>();
    ammo->_gunType = 0;
    ammo->_bulletCount = 30;
    // The handle turns false once the object is destroyed. The plain reference could not be used
    // to check that after the box is taken.
    fps::Ref<SceneObject> handle(&box);
    WalkTo({0, 0, 0});
    EXPECT_TRUE(handle) << "the full rifle refused it: it stays";
    // The player has to leave first: the second visit must be a new entry for the box to be
    // offered again.
    WalkTo({0, 0, -20});
    // 90 - 40 leaves 50 rounds. The box's 30 then fit whole, giving 80, still under the limit.
    rifle->numberOfClips -= 40;
    const int before = rifle->numberOfClips;
    WalkTo({0, 0, 0});
    EXPECT_FALSE(handle) << "taken once there is room";
    EXPECT_EQ(rifle->numberOfClips, before + 30);
}

// The equipped-weapon display, as the weapon and the pick-up tell it.
class ShownAmmo : public kx_EquippedWeaponUIBase {
    FPS_TYPE(ShownAmmo, kx_EquippedWeaponUIBase)
public:
    // Keeps the last gun the display was told about, and stays null until the first call.
    kx_GunBase* shown = nullptr;
    void SetAmmoOf(kx_GunBase* gun) override { shown = gun; }
};
void ShownAmmo::Reflect(fps::TypeBuilder<ShownAmmo>&) {}

TEST_F(PickupTest, AmmunitionForAHiddenWeaponLeavesTheDisplayOnTheOneInHand) {
    // The fixture's registrations do not include this local type, so it is registered before
    // AddComponent uses it.
    fps::Register<ShownAmmo>();
    auto* display = world().CreateObject("Hud").AddComponent<ShownAmmo>();
    // A pistol in the second slot, put away; the rifle in hand.
    SceneObject& p = world().CreateObject("Pistol", &manager->GetTransform());
    p.SetActive(false);
    auto* pistol = p.AddComponent<kx_Gun>();
    pistol->GunID = 1;
    pistol->bulletsPerClip = 12;
    pistol->numberOfClips = 1;
    // The pistol's object is inactive, so the test makes this call itself rather than counting on
    // activation to do it.
    pistol->Initialized();
    // Fills the second slot directly, without equipping, so the current index stays 0 and the
    // rifle stays in hand.
    manager->PlayerEquip[1].Reset(pistol);
    ASSERT_EQ(manager->GetCurrentWeapon(), rifle);
    // The order matters: the pass with a switch leaves the pistol in hand, so the pass that
    // expects the rifle to stay has to come first.
    for (bool needSwitch : {false, true}) {
        SCOPED_TRACE(needSwitch);
        SceneObject& box = Volume("AmmoBox", {0, 1, 0});
        auto* ammo = box.AddComponent<Ammunition>();
        ammo->_gunType = 1;
        ammo->_bulletCount = 12;
        ammo->_isNeedSwitch = needSwitch;
        const int before = pistol->numberOfClips;
        WalkTo({0, 0, 0});
        EXPECT_EQ(pistol->numberOfClips, before + 12);
        EXPECT_EQ(manager->currentWeaponIndex, needSwitch ? 1 : 0);
        EXPECT_EQ(display->shown, needSwitch ? static_cast<kx_GunBase*>(pistol) : rifle);
        // The next box appears at the same spot, so the player must be clear of it to make a new
        // entry.
        WalkTo({0, 0, -20});
    }
}

TEST_F(PickupTest, AmmunitionForAWeaponNotCarriedStays) {
    SceneObject& box = Volume("AmmoBox", {0, 1, 0});
    auto* ammo = box.AddComponent<Ammunition>();
    // The rifle has GunID 0 and is the one weapon carried, so type 4 finds no match and the box
    // must remain.
    ammo->_gunType = 4;
    ammo->_bulletCount = 10;
    fps::Ref<SceneObject> handle(&box);
    WalkTo({0, 0, 0});
    EXPECT_TRUE(handle);
}

TEST_F(PickupTest, TheKitAmmoBoxComesBackThroughTheItemManager) {
    SceneObject& keeper = world().CreateObject("Items");
    keeper.AddComponent<kx_ItemManager>();
    // With an empty reserve, the 30 checked below come entirely from the box.
    rifle->numberOfClips = 0;
    SceneObject& box = Volume("Crate", {0, 1, 0});
    auto* ammo = box.AddComponent<kx_Ammo>();
    ammo->autoRespawn = true;
    // The manager gives the item its bracketed name during this frame, so the name is checked
    // after it.
    world().Step();
    EXPECT_NE(box.Name().find("Crate ["), std::string::npos) << box.Name();
    WalkTo({0, 0, 0});
    EXPECT_FALSE(box.ActiveSelf()) << "taken and hidden";
    EXPECT_EQ(rifle->numberOfClips, 30);
    // The player stands clear, otherwise the returning box could be taken again before the check.
    WalkTo({0, 0, -20});
    world().StepSeconds(11);
    EXPECT_FALSE(box.ActiveSelf()) << "not yet";
    // 11 + 1.6 = 12.6 s, which leaves about 0.6 s after the 12 s wait for the slow tick to arrive.
    world().StepSeconds(1.6);
    EXPECT_TRUE(box.ActiveSelf()) << "back on the first slow tick after 12 s";
}

TEST_F(PickupTest, AMedicalKitHealsAndRespawnsThroughTheItemManager) {
    SceneObject& keeper = world().CreateObject("Items");
    auto* items = keeper.AddComponent<kx_ItemManager>();
    items->respawnItemsAfter = 5;
    SceneObject& kitObject = Volume("MedKit", {0, 1, 0});
    auto* kit = kitObject.AddComponent<kx_MedicalKit>();
    kit->autoRespawn = true;
    world().Step();
    // Ten points short of full, so the kit has something to heal and is used up.
    heart->health = 90;
    WalkTo({0, 0, 0});
    EXPECT_EQ(heart->GetHealth(), 100);
    EXPECT_FALSE(kitObject.ActiveSelf());
    ASSERT_EQ(items->respawnItems.size(), 1u);
    // 4.5 s is short of the 5 s set above; the further 1.2 s make 5.7 s. The player stays inside
    // at full health meanwhile, so the returning kit is not used.
    world().StepSeconds(4.5);
    EXPECT_FALSE(kitObject.ActiveSelf());
    world().StepSeconds(1.2);
    EXPECT_TRUE(kitObject.ActiveSelf());
    EXPECT_TRUE(items->respawnItems.empty());
    // Going out and in again gives the kit a new entry, which a player at 100 health must not use
    // up.
    WalkTo({0, 0, -20});
    WalkTo({0, 0, 0});
    EXPECT_TRUE(kitObject.ActiveSelf()) << "a full player does not use it";
}

TEST_F(PickupTest, TwoItemsNamedAlikeGetDifferentNamesAndTheFirstKeepsItsName) {
    SceneObject& keeper = world().CreateObject("Items");
    auto* items = keeper.AddComponent<kx_ItemManager>();
    // The "(Clone)" suffix is dropped, so both items start from the same base name "Kit" and have
    // to be told apart by the bracketed part.
    auto* a = Volume("Kit (Clone)", {5, 1, 5}).AddComponent<kx_MedicalKit>();
    auto* b = Volume("Kit", {8, 1, 5}).AddComponent<kx_MedicalKit>();
    world().Step();
    EXPECT_NE(a->ItemName(), b->ItemName());
    EXPECT_EQ(a->ItemName().rfind("Kit [", 0), 0u) << a->ItemName();
    // Compares the length alone: seven characters are expected between the brackets, whatever they
    // are.
    EXPECT_EQ(a->ItemName().size(), std::string("Kit [1234567]").size());
    // Offers the second kit under a name already in the pool. The existing entry must win, so the
    // lookup still gives the first kit.
    items->PoolItem(a->ItemName(), b);
    EXPECT_EQ(items->networkItemsPool[a->ItemName()].Get(), a);
}

TEST_F(PickupTest, ClosedMeansWithinADegreeOfZero) {
    // Yaws in degrees, measured around the full circle: 359.2 is 0.8 from zero and closed, 358.5
    // is 1.5 away and open, and 720 is two whole turns, so closed.
    struct Case {
        float yaw;
        bool closed;
    } cases[] = {{0, true},     {0.5f, true}, {359.99f, true}, {359.2f, true},  {-0.3f, true},
                 {1.5f, false}, {90, false},  {270, false},    {358.5f, false}, {720, true}};
    for (const Case& c : cases)
        EXPECT_EQ(OpenDoor::IsClosed(c.yaw), c.closed) << c.yaw;
}

TEST_F(PickupTest, ADoorOpensAwayFromThePlayerBothWaysAfterTenCycles) {
    for (const char* side : {"DoorOut", "DoorIn"}) {
        SceneObject& frame = Volume(std::string("Door") + side, {0, 1, 0}, {3, 2, 2});
        frame.SetTag(side);
        // The leaves inherit this small yaw, so a closed leaf reads about 0.004 rather than
        // exactly 0. The door has to recognise it as closed within a tolerance.
        frame.GetTransform().SetRotation(fps::Quaternion::Euler({0, 0.004f, 0}));
        SceneObject& left = world().CreateObject("Left", &frame.GetTransform());
        SceneObject& right = world().CreateObject("Right", &frame.GetTransform());
        left.GetTransform().SetLocalPosition({-0.75f, 0, 0});
        right.GetTransform().SetLocalPosition({0.75f, 0, 0});
        WalkTo({0, 0, 0});
        // Stops here if entering the volume did not select this frame, since the key presses below
        // act on the selected door.
        ASSERT_EQ(door->door.Get(), &frame) << side;
        // The tag decides the direction. The second leaf mirrors the first at 360 - opened: 90 and
        // 270 for "DoorOut", 270 and 90 for "DoorIn".
        const float opened = std::string(side) == "DoorOut" ? 90.0f : 270.0f;
        for (int cycle = 0; cycle < 10; ++cycle) {
            for (bool opening : {true, false}) {
                auto& input = fps::Input::Current()->Scripted();
                // Pressed for one frame and released for the next, so each pass of the loop is a
                // separate key press that toggles the door once.
                input.PressKey(static_cast<fps::KeyCode>('f'));
                world().Step();
                input.ReleaseKey(static_cast<fps::KeyCode>('f'));
                world().Step();
                float y1 = left.GetTransform().EulerAngles().y;
                float y2 = right.GetTransform().EulerAngles().y;
                float want1 = opening ? opened : 0;
                float want2 = opening ? 360 - opened : 0;
                // Gives the shortest way round between two angles. A yaw of 359.996 against 0
                // differs by 359.996, and the smaller of that and 360 - 359.996 is 0.004.
                auto off = [](float y, float want) {
                    float d = std::fmod(std::fabs(y - want), 360.0f);
                    return std::min(d, 360 - d);
                };
                EXPECT_LT(off(y1, want1), 0.5f) << side << " cycle " << cycle << " leaf 1 " << y1;
                EXPECT_LT(off(y2, want2), 0.5f) << side << " cycle " << cycle << " leaf 2 " << y2;
            }
        }
        WalkTo({0, 0, -20});
        EXPECT_FALSE(door->door) << side;
        EXPECT_FALSE(door->isDoorIn || door->isDoorOut) << side;
        // Destroyed and stepped through a frame before the other side builds its door at the same
        // place.
        world().Destroy(frame);
        world().Step();
    }
}

TEST_F(PickupTest, AWeaponPickUpRaisesItsListAndStaysUntilItsTimeIsUp) {
    world().CreateObject("Guns").AddComponent<kx_GunPickUpManager>();
    SceneObject& lying = Volume("Shotgun", {0, 1, 0});
    // Inactive while the component is set up, so it starts with the detect mode and lifetime
    // chosen below.
    lying.SetActive(false);
    auto* pick = lying.AddComponent<kx_GunPickUp>();
    pick->m_DetectMode = kx_GunPickUp::DetectMode::Trigger;
    pick->DestroyIn = 6;
    int taken = 0;
    pick->onPickUp.AddListener([&] { ++taken; });
    lying.SetActive(true);
    fps::Ref<SceneObject> handle(&lying);
    WalkTo({0, 0, 0});
    EXPECT_TRUE(pick->localInsideTrigger);
    EXPECT_EQ(kx_GunPickUpManager::Instance()->LastTrigger.Get(), pick);
    auto& input = fps::Input::Current()->Scripted();
    // Pressed while the player is inside the trigger; the listener must then run exactly once.
    input.PressKey(fps::KeyCode::E);
    world().Step();
    input.ReleaseKey(fps::KeyCode::E);
    world().Step();
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(handle) << "no weapon is handed over; the pick-up stays";
    EXPECT_EQ(manager->PlayerEquip[1].Get(), nullptr);
    WalkTo({0, 0, -20});
    EXPECT_FALSE(pick->localInsideTrigger);
    // 6.2 s is longer than DestroyIn by itself, so the pick-up's time is up however many frames
    // ran before.
    world().StepSeconds(6.2);
    EXPECT_FALSE(handle) << "gone after DestroyIn";
}

TEST_F(PickupTest, PressingFWithNoDoorInReachDoesNothing) {
    // The player remains at its starting place 20 units away, so this frame is tagged as a door
    // but has not been entered.
    SceneObject& frame = Volume("Door", {0, 1, 0}, {3, 2, 2});
    frame.SetTag("DoorOut");
    SceneObject& leaf = world().CreateObject("Leaf", &frame.GetTransform());
    auto& input = fps::Input::Current()->Scripted();
    input.PressKey(static_cast<fps::KeyCode>('f'));
    world().Step();
    input.ReleaseKey(static_cast<fps::KeyCode>('f'));
    world().Step();
    EXPECT_NEAR(leaf.GetTransform().EulerAngles().y, 0, 1e-3f);
    // Checks the frame as well as the leaf: the key press must not have moved it to another layer.
    EXPECT_EQ(frame.Layer(), 0);
}

}  // namespace
