#pragma once

// The players' name plates. This game draws none; the match manager still
// clears the drawing block when a level starts.
class kx_NamePlateBase {
public:
    static inline bool BlockDraw = false;
};
