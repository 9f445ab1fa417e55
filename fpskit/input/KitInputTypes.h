/*
 * Declares the single call that registers the input kit's types.
 */
#pragma once

void RegisterKitInputTypes();
