/*
 * Declares the call that registers the kit's phone components with reflection.
 */
#pragma once

void RegisterKitMobileTypes();
