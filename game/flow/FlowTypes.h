/*
 * Declares the function that registers the flow component types.
 */
#pragma once

void RegisterFlowTypes();
