#pragma once

// What a medical kit reads of the player's health.
class kx_HealthReadout {
public:
    virtual int GetHealth() = 0;
    virtual int GetMaxHealth() = 0;

protected:
    ~kx_HealthReadout() = default;
};
