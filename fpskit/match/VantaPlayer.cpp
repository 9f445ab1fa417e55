/*
 * Publishes all seven data members of the actor record to reflection, each under its own name. The
 * default values come from the header's initializers.
 */
#include "fpskit/match/VantaPlayer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void VantaPlayer::Reflect(fps::TypeBuilder<VantaPlayer>& b) {
    b.Field("Name", &VantaPlayer::Name);
    b.Field("Actor", &VantaPlayer::Actor);
    b.Field("isRealPlayer", &VantaPlayer::isRealPlayer);
    b.Field("isAlive", &VantaPlayer::isAlive);
    b.Field("Team", &VantaPlayer::Team);
    b.Field("AimPosition", &VantaPlayer::AimPosition);
    b.Field("m_viewID", &VantaPlayer::m_viewID);
}
