#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"

namespace fps {
void RegisterRenderTypes() {
    Register<Camera>();
}
}  // namespace fps
