#pragma once

namespace fps {
// Registers the reflected types of the render layer (cameras, mesh renderers, particle systems,
// trails).
void RegisterRenderTypes();
}  // namespace fps
