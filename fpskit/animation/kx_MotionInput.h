#pragma once

// The look and move input the camera and weapon motion read each frame.
struct kx_MotionInput {
    float mouseX = 0, mouseY = 0;
    float horizontal = 0, vertical = 0;
    // The raw strafe axis (kx_Input), which the camera tilt follows.
    float horizontalAxis = 0;
    bool aim = false;

    // This frame's input from the kit's input layer.
    static kx_MotionInput Read();
};
