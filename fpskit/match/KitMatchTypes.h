/*
 * Declares the call that registers the match types with reflection.
 */
#pragma once

void RegisterKitMatchTypes();
