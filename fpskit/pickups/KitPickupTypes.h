/*
 * Declares the call that registers the kit's pick-up types with reflection.
 */
#pragma once

void RegisterKitPickupTypes();
