/*
 * Declares the call that registers the pooling types with reflection.
 */
#pragma once

void RegisterKitMiscTypes();
