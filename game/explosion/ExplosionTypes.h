/*
 * Declares the function that registers the explosion component types.
 */
#pragma once

void RegisterExplosionTypes();
