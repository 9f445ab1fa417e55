/*
 * Declares the single call that registers the analytics types.
 */
#pragma once

void RegisterAnalyticsTypes();
