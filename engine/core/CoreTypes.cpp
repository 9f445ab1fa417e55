/*
 * Enters Transform, the core's own reflected type, in the registry.
 */
#include "engine/core/CoreTypes.h"

#include "engine/core/Transform.h"

namespace fps {
void RegisterCoreTypes() {
    Register<Transform>();
}
}  // namespace fps
