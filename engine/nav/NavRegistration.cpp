/*
 * Puts NavAgent, the one component type handled here, through Register.
 */
#include "engine/nav/NavRegistration.h"

#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"

namespace fps {

void RegisterNavTypes() {
    Register<NavAgent>();
}

}  // namespace fps
