/*
 * Declares the single call that registers the ads types.
 */
#pragma once

void RegisterAdsTypes();
