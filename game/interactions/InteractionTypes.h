/*
 * Declares the one call that registers the pick-up and door components.
 */
#pragma once

void RegisterInteractionTypes();
