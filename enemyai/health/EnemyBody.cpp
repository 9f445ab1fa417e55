#include "enemyai/health/EnemyBody.h"

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/RigidBody.h"
#include "game/bullets/HitBox.h"
#include "game/explosion/ExplodeHandler.h"

void BodyPart::Reflect(fps::TypeBuilder<BodyPart>& b) {
    b.Field("bone", &BodyPart::bone)
        .Field("radius", &BodyPart::radius)
        .Field("height", &BodyPart::height)
        .Field("direction", &BodyPart::direction)
        .Field("center", &BodyPart::center)
        .Field("mass", &BodyPart::mass)
        .Field("damageMultiplier", &BodyPart::damageMultiplier)
        .Field("parentBone", &BodyPart::parentBone)
        .Validate([](BodyPart& p, fps::LoadContext& ctx) {
            const int count = static_cast<int>(fps::HumanBone::Count);
            if (p.bone < 0 || p.bone >= count) return ctx.FailAt("bone", "not a humanoid bone");
            if (p.parentBone < -1 || p.parentBone >= count)
                return ctx.FailAt("parentBone", "not a humanoid bone or -1");
            if (!(p.radius > 0)) return ctx.FailAt("radius", "radius must be above 0");
            if (p.height < 0) return ctx.FailAt("height", "height must not be negative");
            if (p.direction < 0 || p.direction > 2)
                return ctx.FailAt("direction", "an axis, 0 to 2");
            if (!(p.mass > 0)) return ctx.FailAt("mass", "mass must be above 0");
            if (p.damageMultiplier < 0)
                return ctx.FailAt("damageMultiplier", "damageMultiplier must not be negative");
            return true;
        });
}

void EnemyBody::Reflect(fps::TypeBuilder<EnemyBody>& b) {
    b.Field("parts", &EnemyBody::parts)
        .Field("layer", &EnemyBody::layer)
        .Validate([](EnemyBody& e, fps::LoadContext& ctx) {
            return (e.layer >= 0 && e.layer < 32) || ctx.FailAt("layer", "a layer, 0 to 31");
        });
}

void EnemyBody::OnCreate() {
    auto* anim = GetComponent<fps::Animator>();
    if (!anim) {
        fps::Log::Error("The body of " + Owner().Name() + " needs an animator on the same object");
        return;
    }
    for (const BodyPart& p : parts) {
        fps::Transform* bone = anim->GetBoneTransform(static_cast<fps::HumanBone>(p.bone));
        if (!bone) continue;
        fps::SceneObject& o = bone->Owner();
        o.SetLayer(layer);
        auto* body = o.AddComponent<fps::RigidBody>();
        if (!body) continue;
        body->SetKinematic(true);
        body->SetMass(p.mass);
        fps::Collider* collider = nullptr;
        if (p.height > 0) {
            auto* capsule = o.AddComponent<fps::CapsuleCollider>();
            capsule->SetRadius(p.radius);
            capsule->SetHeight(p.height);
            capsule->SetDirection(p.direction);
            collider = capsule;
        } else {
            auto* sphere = o.AddComponent<fps::SphereCollider>();
            sphere->SetRadius(p.radius);
            collider = sphere;
        }
        collider->SetCenter(p.center);
        auto* hitBox = o.AddComponent<AutoHitBox>();
        hitBox->hitBoxInfo.Bone = p.bone;
        hitBox->hitBoxInfo.DamageMultiplier = p.damageMultiplier;
        hitBox->hitBoxInfo.collider.Reset(collider);
        if (p.parentBone < 0) continue;
        fps::Transform* parent = anim->GetBoneTransform(static_cast<fps::HumanBone>(p.parentBone));
        auto* parentBody = parent ? parent->Owner().GetComponent<fps::RigidBody>() : nullptr;
        if (!parentBody) continue;
        auto* joint = o.AddComponent<fps::ConeTwistJoint>();
        joint->SetConnectedBody(parentBody);
        joint->SetSpans(40, 40, 20);
    }
    // Each body part reacts to blasts of explosive props. Added once every
    // part has its rigid body, as a handler collects those of its children
    // when enabled. They outlive the soldier's scripts, so later blasts
    // throw the ragdoll again.
    for (const BodyPart& p : parts) {
        fps::Transform* bone = anim->GetBoneTransform(static_cast<fps::HumanBone>(p.bone));
        if (!bone || !bone->Owner().GetComponent<fps::RigidBody>()) continue;
        if (bone->Owner().GetComponent<ExplodeHandler>()) continue;
        auto handler = std::make_unique<ExplodeHandler>();
        handler->_isEnemy = true;
        bone->Owner().AdoptComponent(std::move(handler), &fps::Register<ExplodeHandler>());
    }
}
