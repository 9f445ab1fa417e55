#pragma once

namespace fps {
// Registers the reflected types of the UI layer (canvases, widgets, sprites).
void RegisterUiTypes();
}  // namespace fps
