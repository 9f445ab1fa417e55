#pragma once

namespace fps {
// Registers the reflected types of the render layer (cameras, mesh renderers).
void RegisterRenderTypes();
}  // namespace fps
