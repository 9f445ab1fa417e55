#pragma once

namespace fps {

// Registers the physics components and assets (colliders, rigid bodies,
// joints, the character mover, layer names). Call before loading content.
void RegisterPhysicsTypes();

}  // namespace fps
