#pragma once

// Registers every reflected type of the kit, so content can name them.
// Each kit subsystem folder lists its own types in its registration function.
void RegisterFpskitTypes();
