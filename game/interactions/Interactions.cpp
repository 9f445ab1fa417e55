/*
 * Two trigger-driven interactions. An ammunition pick-up acts at the moment of contact: it finds
 * the matching weapon under the entering object and is used up only if that weapon accepts the
 * rounds. A door takes two steps: entering its trigger records the door and the side, and a later
 * key or button press turns the leaves until leaving the trigger forgets both.
 */
#include <cmath>

#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "game/interactions/Ammunition.h"
#include "game/interactions/OpenDoor.h"

void Ammunition::Reflect(fps::TypeBuilder<Ammunition>& b) {
    b.Field("_gunType", &Ammunition::_gunType)
        .Field("_bulletCount", &Ammunition::_bulletCount)
        .Field("_isNeedSwitch", &Ammunition::_isNeedSwitch)
        .Field("OnPickUp", &Ammunition::OnPickUp)
        .Validate([](Ammunition& a, fps::LoadContext& ctx) {
            if (a._bulletCount < 0)
                return ctx.FailAt("_bulletCount", "a pick-up gives 0 rounds or more");
            return true;
        });
}

void Ammunition::OnTriggerEnter(fps::Collider& other) {
    auto* manager = other.Owner().GetComponentInChildren<kx_GunManager>(true);
    if (!manager) return;
    int slot = -1;
    for (std::size_t i = 0; i < manager->PlayerEquip.size(); ++i) {
        kx_Gun* g = manager->PlayerEquip[i].Get();
        // Empty slots are skipped and the first weapon with the id wins. With no match `slot`
        // stays -1 and the pick-up remains in the level.
        if (g && g->GunID == _gunType) {
            slot = static_cast<int>(i);
            break;
        }
    }
    if (slot < 0) return;
    kx_Gun* weapon = manager->PlayerEquip[static_cast<std::size_t>(slot)].Get();
    // A refused pick-up (reserve full) stays for later instead of being lost.
    if (!weapon->OnPickUpAmmo(_bulletCount, 1, _gunType)) return;
    // The lines below still use this component's fields, so they rely on the object staying alive
    // until the method returns.
    GetWorld().Destroy(Owner());
    if (_isNeedSwitch) {
        manager->ChangeCurrentWeaponTo(slot);
    } else if (auto* readout = kx_EquippedWeaponUIBase::Instance()) {
        // The refill showed the refilled weapon; the display goes back to the one in hand.
        const int current = manager->currentWeaponIndex;
        // An index outside the list, such as -1, leaves the readout as it is.
        if (current >= 0 && current < static_cast<int>(manager->PlayerEquip.size()))
            readout->SetAmmoOf(manager->PlayerEquip[static_cast<std::size_t>(current)].Get());
    }
    OnPickUp.Raise();
}

void OpenDoor::Reflect(fps::TypeBuilder<OpenDoor>& b) {
    b.Field("buttonDoor", &OpenDoor::buttonDoor)
        .Field("doorTransform", &OpenDoor::doorTransform)
        .Field("openRotation", &OpenDoor::openRotation)
        .Operation("OpenTheDoor", &OpenDoor::OpenTheDoor);
}

// `fmod` keeps the sign, so negative yaws are shifted into 0 to 360 first. A yaw of -0.5 becomes
// 359.5 and counts as closed, while -270 becomes 90 and counts as open.
bool OpenDoor::IsClosed(float yaw) {
    float y = std::fmod(yaw, 360.0f);
    if (y < 0) y += 360;
    return y <= kClosedTolerance || y >= 360 - kClosedTolerance;
}

void OpenDoor::OnTriggerEnter(fps::Collider& other) {
    fps::SceneObject& o = other.Owner();
    bool out = o.CompareTag("DoorOut");
    if (!out && !o.CompareTag("DoorIn")) return;
    door.Reset(&o);
    if (out)
        isDoorOut = true;
    else
        isDoorIn = true;
    if (auto* b = buttonDoor.Get()) b->SetActive(true);
}

void OpenDoor::OnTriggerExit(fps::Collider& other) {
    fps::SceneObject& o = other.Owner();
    if (!o.CompareTag("DoorOut") && !o.CompareTag("DoorIn")) return;
    // Without a door OpenTheDoor returns at once, so the key does nothing outside a trigger.
    door.Reset(nullptr);
    isDoorIn = isDoorOut = false;
    if (auto* b = buttonDoor.Get()) b->SetActive(false);
}

void OpenDoor::OnFrame() {
    fps::Input* input = fps::Input::Current();
    if (input && input->GetKeyUp(static_cast<fps::KeyCode>('f'))) OpenTheDoor();
}

void OpenDoor::OpenTheDoor() {
    fps::SceneObject* d = door.Get();
    if (!d) return;
    // Layer 2 is skipped by ray queries: an open door no longer blocks them.
    d->SetLayer(d->Layer() == 0 ? 2 : 0);
    // Hidden until a door trigger is entered again, though F keeps working while the player stays
    // inside.
    if (auto* b = buttonDoor.Get()) b->SetActive(false);
    // Cleared first so that a door with fewer leaves does not keep one from the door used before.
    firstPartDoor.Reset(nullptr);
    secondPartDoor.Reset(nullptr);
    if (!isDoorOut && !isDoorIn) return;
    fps::Transform& t = d->GetTransform();
    if (t.ChildCount() < 1) return;
    firstPartDoor.Reset(t.Child(0));
    if (t.ChildCount() > 1) secondPartDoor.Reset(t.Child(1));
    fps::Transform* first = firstPartDoor.Get();
    bool closed = IsClosed(first->EulerAngles().y);
    // From the out side a leaf at 0 is closed and turns by 90; used again from there it reads 90,
    // counts as open and turns back by -90. The in side uses the opposite signs.
    float turn = isDoorOut ? (closed ? 90.0f : -90.0f) : (closed ? -90.0f : 90.0f);
    first->Rotate({0, turn, 0});
    if (fps::Transform* second = secondPartDoor.Get()) {
        // The second leaf is judged by its own yaw and turns opposite to the first, so a pair
        // swings to the same side.
        closed = IsClosed(second->EulerAngles().y);
        turn = isDoorOut ? (closed ? -90.0f : 90.0f) : (closed ? 90.0f : -90.0f);
        second->Rotate({0, turn, 0});
    }
}
