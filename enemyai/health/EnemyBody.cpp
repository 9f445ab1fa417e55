/*
 * Turns a list of part records into physics on the model's skeleton, and rejects bad records when
 * they load. On creation a first pass puts a kinematic rigid body, a collider and a hit box on
 * each listed bone the model has, then a joint to the parent bone's body. A second pass adds the
 * blast handlers. The animator on the same object supplies the bones, and the order of the parts
 * matters because a joint needs its parent's body to exist already.
 */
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
            // Count is one past the last bone, so a bone index runs from 0 to count - 1. The
            // parent may also be -1, which OnCreate takes as no joint.
            const int count = static_cast<int>(fps::HumanBone::Count);
            if (p.bone < 0 || p.bone >= count) return ctx.FailAt("bone", "not a humanoid bone");
            if (p.parentBone < -1 || p.parentBone >= count)
                return ctx.FailAt("parentBone", "not a humanoid bone or -1");
            // Written as a negated comparison so that NaN fails too; `radius <= 0` would let it
            // through. The mass check below works the same way.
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
        // A model without this bone loses just this part. Parts that name it as their parent are
        // still built, but get no joint, since the parent lookup further down finds nothing.
        if (!bone) continue;
        fps::SceneObject& o = bone->Owner();
        o.SetLayer(layer);
        // Each part is set up before it joins the object: a setter on a body
        // or collider already in the world rebuilds it in Bullet, a dozen
        // times a part otherwise.
        auto newBody = std::make_unique<fps::RigidBody>();
        newBody->SetKinematic(true);
        newBody->SetMass(p.mass);
        auto* body = static_cast<fps::RigidBody*>(
            o.AdoptComponent(std::move(newBody), &fps::Register<fps::RigidBody>()));
        // Without a rigid body the part gets no collider, hit box or joint, and the second pass
        // skips the bone for the same reason.
        if (!body) continue;
        fps::Collider* collider = nullptr;
        // A height of 0 selects the sphere, which uses the radius and centre and ignores the
        // direction. With radius 0.1, a height of 0.4 gives a capsule and a height of 0 a ball of
        // radius 0.1.
        if (p.height > 0) {
            auto capsule = std::make_unique<fps::CapsuleCollider>();
            capsule->SetRadius(p.radius);
            capsule->SetHeight(p.height);
            capsule->SetDirection(p.direction);
            capsule->SetCenter(p.center);
            collider = static_cast<fps::Collider*>(
                o.AdoptComponent(std::move(capsule), &fps::Register<fps::CapsuleCollider>()));
        } else {
            auto sphere = std::make_unique<fps::SphereCollider>();
            sphere->SetRadius(p.radius);
            sphere->SetCenter(p.center);
            collider = static_cast<fps::Collider*>(
                o.AdoptComponent(std::move(sphere), &fps::Register<fps::SphereCollider>()));
        }
        auto newHitBox = std::make_unique<AutoHitBox>();
        newHitBox->hitBoxInfo.Bone = p.bone;
        newHitBox->hitBoxInfo.DamageMultiplier = p.damageMultiplier;
        // The hit box refers to the collider made just above on the same bone, so the collider has
        // to come first.
        newHitBox->hitBoxInfo.collider.Reset(collider);
        o.AdoptComponent(std::move(newHitBox), &fps::Register<AutoHitBox>());
        if (p.parentBone < 0) continue;
        fps::Transform* parent = anim->GetBoneTransform(static_cast<fps::HumanBone>(p.parentBone));
        // Finds the parent's body only if it is already there, so a parent must stand before its
        // children in `parts`. With hips first and spine second, the spine is jointed to the hips;
        // in the reverse order the hips have no body yet and the spine is left without a joint.
        auto* parentBody = parent ? parent->Owner().GetComponent<fps::RigidBody>() : nullptr;
        if (!parentBody) continue;
        auto joint = std::make_unique<fps::ConeTwistJoint>();
        joint->SetConnectedBody(parentBody);
        joint->SetSpans(40, 40, 20);
        o.AdoptComponent(std::move(joint), &fps::Register<fps::ConeTwistJoint>());
    }
    // Each body part reacts to blasts of explosive props. Added once every
    // part has its rigid body, as a handler collects those of its children
    // when enabled. They outlive the soldier's scripts, so later blasts
    // throw the ragdoll again.
    for (const BodyPart& p : parts) {
        fps::Transform* bone = anim->GetBoneTransform(static_cast<fps::HumanBone>(p.bone));
        if (!bone || !bone->Owner().GetComponent<fps::RigidBody>()) continue;
        // Keeps one handler to a bone, even when two parts name the same bone or the model already
        // carries a handler there.
        if (bone->Owner().GetComponent<ExplodeHandler>()) continue;
        auto handler = std::make_unique<ExplodeHandler>();
        handler->_isEnemy = true;
        bone->Owner().AdoptComponent(std::move(handler), &fps::Register<ExplodeHandler>());
    }
}
