/*
 * Passes each animation asset and component type to Register, so that one call makes them all
 * known to the engine.
 */
#include "engine/anim/AnimationRegistration.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/ModelInstance.h"
#include "engine/core/SceneObject.h"

namespace fps {

void RegisterAnimationTypes() {
    Register<AnimatorController>();
    Register<HumanBoneMapping>();
    Register<Animator>();
    Register<ClipPlayer>();
    Register<ModelMesh>();
    Register<ModelInstance>();
}

}  // namespace fps
