/*
 * Gathers alert requests into one pending position and, on a repeating call, passes it outward
 * through the physics colliders around it. RootAlertNearby only stores the position and raises a
 * flag; PingAlert consumes both and starts AlertNearby, which recurses once for each collider
 * found.
 */
#include "enemyai/level/AlertManagement.h"
#include "enemyai/controller/AiQueries.h"

#include "enemyai/controller/StateControllerMessages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_GameControllerContract.h"

void AlertManagement::Reflect(fps::TypeBuilder<AlertManagement>& b) {
    b.Field("alertRadius", &AlertManagement::alertRadius)
        .Field("extraWaves", &AlertManagement::extraWaves)
        .Field("alertMask", &AlertManagement::alertMask)
        .Operation(kRootAlertNearbyMessage, &AlertManagement::RootAlertNearby)
        .Operation("PingAlert", &AlertManagement::PingAlert)
        .Validate([](AlertManagement& a, fps::LoadContext& ctx) {
            if (a.alertRadius < 0)
                return ctx.FailAt("alertRadius", "alertRadius must not be negative");
            if (a.extraWaves < 0)
                return ctx.FailAt("extraWaves", "extraWaves must not be negative");
            return true;
        });
}

void AlertManagement::OnStart() {
    CallRepeating("PingAlert", 1, 1);
}

void AlertManagement::RootAlertNearby(fps::Vector3 origin) {
    current = origin;
    alert = true;
}

void AlertManagement::PingAlert() {
    if (!alert) return;
    // Cleared before the spread, so a request raised by a receiver during it stays pending for the
    // next ping.
    alert = false;
    AlertNearby(current, current, 0);
}

void AlertManagement::AlertNearby(fps::Vector3 origin, fps::Vector3 target, int wave) {
    // With extraWaves at 1, waves 0 and 1 run and wave 2 returns here. Nothing marks colliders
    // already alerted, so this limit is what ends the recursion.
    if (wave > extraWaves) return;
    if (static_cast<int>(found_.size()) <= wave) found_.resize(wave + 1);
    std::vector<fps::Collider*>& found = found_[wave];
    found.clear();
    AiQueries::OverlapSphere(origin, alertRadius, found, alertMask);
    // Indexes found_ afresh on every pass, because the recursive call may resize it and leave
    // `found` dangling.
    for (std::size_t i = 0; i < found_[wave].size(); ++i) {
        fps::Collider* c = found_[wave][i];
        fps::Vector3 at = c->GetTransform().Position();
        c->Owner().SendUpwards(kAlertCallbackMessage, target, fps::SendMode::DontRequireReceiver);
        AlertNearby(at, target, wave + 1);
    }
}
