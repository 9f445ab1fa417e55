#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace fps {
void RegisterRenderTypes() {
    Register<Camera>();
    Register<MeshRenderer>();
}
}  // namespace fps
