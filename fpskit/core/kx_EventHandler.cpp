/*
 * Looks up or creates the event lists of the running world, and raises the notification event.
 */
#include "fpskit/core/kx_EventHandler.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

kx_EventLists* kx_EventLists::OfCurrentWorld() {
    fps::World* world = fps::World::CurrentOrNull();
    return world ? world->FindService<kx_EventLists>() : nullptr;
}

kx_EventLists* kx_EventLists::MakeForCurrentWorld() {
    fps::World* world = fps::World::CurrentOrNull();
    if (!world) {
        fps::Log::Error("kit event subscription without a running world: refused");
        return nullptr;
    }
    return &world->Service<kx_EventLists>();
}

// Message is filled before the body runs, so subscribers already see the text while the
// constructor executes.
kx_LocalNotification::kx_LocalNotification(std::string message) : Message(std::move(message)) {
    kx_EventHandler::onLocalNotification.Raise(*this);
}
