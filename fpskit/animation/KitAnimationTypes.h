/*
 * Declares the registration of the kit's camera and weapon animation types.
 */
#pragma once

void RegisterKitAnimationTypes();
