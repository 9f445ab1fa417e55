/*
 * Declares the single call that registers the campaign types.
 */
#pragma once

void RegisterCampaignTypes();
