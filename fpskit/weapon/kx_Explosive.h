#pragma once

// A level prop that a bullet sets off (the game's explosive barrels).
class kx_Explosive {
public:
    virtual void Explode() = 0;

protected:
    ~kx_Explosive() = default;
};
