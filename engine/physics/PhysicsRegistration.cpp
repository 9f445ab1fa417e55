#include "engine/physics/PhysicsRegistration.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"

namespace fps {

void RegisterPhysicsTypes() {
    Register<LayerNames>();
    Register<Collider>();
    Register<BoxCollider>();
    Register<SphereCollider>();
    Register<CapsuleCollider>();
    Register<MeshCollider>();
    Register<CharacterMover>();
    Register<RigidBody>();
    Register<Joint>();
    Register<HingeJoint>();
    Register<ConeTwistJoint>();
}

}  // namespace fps
