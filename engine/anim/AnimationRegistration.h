#pragma once

namespace fps {

// Registers the animation components and assets (animators, clip players,
// controllers, model instances). Call before loading content.
void RegisterAnimationTypes();

}  // namespace fps
