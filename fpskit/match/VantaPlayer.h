#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class Transform;
}

// How the kit sees one actor: the player or an enemy.
struct VantaPlayer {
    FPS_RECORD(VantaPlayer)

    VantaPlayer() = default;
    VantaPlayer(bool realPlayer, bool alive) : isRealPlayer(realPlayer), isAlive(alive) {}

    std::string Name;
    fps::Ref<fps::Transform> Actor;
    bool isRealPlayer = true;
    bool isAlive = true;
    ::Team Team = ::Team::None;
    // Where others aim at it.
    fps::Ref<fps::Transform> AimPosition;
    std::int32_t m_viewID = 0;

    std::int32_t ActorViewID() const { return m_viewID; }
    void SetActorViewID(std::int32_t id) { m_viewID = id; }
};
