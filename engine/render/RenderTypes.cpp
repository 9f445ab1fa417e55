/*
 * Calls Register once for each reflected render type, so a new one needs its own line here.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace fps {
void RegisterRenderTypes() {
    Register<Camera>();
    Register<MeshRenderer>();
    Register<ParticleBurst>();
    Register<ParticleSystem>();
    Register<Trail>();
}
}  // namespace fps
