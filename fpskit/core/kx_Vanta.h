#pragma once

#include <vector>

#include "fpskit/core/kx_Enums.h"
#include "fpskit/core/kx_Tags.h"

struct kx_GunInfo;
struct kx_RuntimeSettingsProfile;
class kx_PlayerReferences;

// Static facade of the kit over its game data and its match manager.
class kx_Vanta {
public:
    // The game data's runtime settings copy; null without game data.
    static kx_RuntimeSettingsProfile* Settings();
    // The game data's weapon catalogue; empty without game data.
    static const std::vector<kx_GunInfo>& AllWeapons();
    // The local player's references, as the match manager holds them; null
    // without a match manager. Built in match/, beside the manager it asks.
    static kx_PlayerReferences* LocalPlayerReferences();

    static inline float MusicVolume = 1.0f;

    struct LocalPlayer {
        static inline ::Team Team = ::Team::None;
    };

    static constexpr const char* LOCAL_PLAYER_TAG = kPlayerTag;
    static constexpr const char* REMOTE_PLAYER_TAG = "Remote";
    static constexpr const char* AI_TAG = kEnemyTag;
    static constexpr const char* HITBOX_TAG = kBodyPartTag;
};
