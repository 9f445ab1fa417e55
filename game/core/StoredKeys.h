#pragma once

// The keys the game keeps in the stored preferences, with the defaults every
// read passes, and the scenes it loads by name or index.

namespace PrefsKeys {
// int, default 0: the player's dollar balance.
inline constexpr const char* AmountDollars = "AmountDollars";
// int, default 0: the player's experience points.
inline constexpr const char* AmountEXP = "AmountEXP";
// int, default 0: the last game-mode panel opened in the main menu.
inline constexpr const char* IndexMode = "IndexMode";
// string, default empty: the scene the loading scene loads next.
inline constexpr const char* NameLoadingScene = "NameLoadingScene";
// int, 1 on / 0 off; written by the settings toggles, read by nothing.
inline constexpr const char* Vibration = "Vibration";
inline constexpr const char* AutoShooting = "AutoShooting";
inline constexpr const char* Sounds = "Sounds";
// string, default "Normal": the soldiers' difficulty, "Easy", "Normal" or "Hard".
inline constexpr const char* Difficulty = "Difficulty";
// int, default -1 (never chosen): index in the UI locale list of the chosen language.
inline constexpr const char* ForcedLocale = "ForcedLocale";

inline constexpr int AmountDollarsDefault = 0;
inline constexpr int AmountEXPDefault = 0;
inline constexpr int IndexModeDefault = 0;
inline constexpr const char* NameLoadingSceneDefault = "";
inline constexpr int ForcedLocaleDefault = -1;
}  // namespace PrefsKeys

namespace SceneNames {
inline constexpr const char* MainMenu = "MainMenu";
// The main menu must sit at this build index.
inline constexpr int MainMenuBuildIndex = 0;
inline constexpr const char* Loading = "Loading";
// Marks a level slot of the main menu that has no level yet.
inline constexpr const char* ComingSoon = "Comming Soon";
}  // namespace SceneNames
