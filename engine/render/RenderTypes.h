#pragma once

namespace fps {
// Registers the reflected types of the render layer (cameras).
void RegisterRenderTypes();
}  // namespace fps
