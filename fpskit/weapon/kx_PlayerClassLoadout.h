#pragma once

#include "engine/core/Asset.h"

// The weapons a player class starts with, as catalogue ids; -1 leaves the
// slot empty.
class kx_PlayerClassLoadout : public fps::Asset {
    FPS_TYPE(kx_PlayerClassLoadout, fps::Asset)
public:
    int Primary = -1;
    int Secondary = -1;
    int Perks = -1;
    int Letal = -1;
};
