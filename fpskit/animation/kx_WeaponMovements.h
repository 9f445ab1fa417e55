/*
 * Declares the component that holds the sprint and reload-while-sprinting poses, along with the
 * rest pose and links it captures at creation.
 */
#pragma once

#include "engine/core/Math.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

class kx_FirstPersonControllerBase;
class kx_WeaponAnimationGun;

// Moves a weapon into its carry pose while the player sprints, and back.
class kx_WeaponMovements : public kx_Behaviour {
    FPS_TYPE(kx_WeaponMovements, kx_Behaviour)

public:
    // Local-space targets that replace the rest pose outright; the rotations are Euler angles.
    fps::Vector3 moveTo, rotateTo;
    fps::Vector3 moveToReload, rotateToReload;
    // Blend rate per second: 15 covers about 0.3 of the remaining distance in a 0.02 second frame.
    float InSpeed = 15;
    float OutSpeed = 12;
    float rotationSpeedMultiplier = 1;
    fps::Ref<fps::Transform> myTransform;
    float vel = 0;
    fps::Quaternion DefaultRot;
    fps::Vector3 DefaultPos;
    kx_GunLink Gun;
    fps::Ref<kx_FirstPersonControllerBase> controller;

    void OnLateTick() override;

protected:
    void OnCreate() override;

private:
    kx_WeaponAnimationGun* GunFace();
};
