#pragma once

namespace fps {
// Registers the engine core's own reflected types.
void RegisterCoreTypes();
}  // namespace fps
