/*
 * Declares the call that registers the kit's player types with reflection.
 */
#pragma once

void RegisterKitPlayerTypes();
